// An exclusive lock on a data directory for the length of a run, so that two
// copies of the game never write one set of stored preferences at once. It is
// an flock on the file "quorvane.lock" in the directory; the system lets it go
// when the process ends, however it ends.
#pragma once
#include <filesystem>
#include <string>

namespace engine {

class DataDirLock {
public:
    static constexpr const char* kFileName = "quorvane.lock";

    DataDirLock() = default;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock() { Release(); }

    // Creates the directory when needed and takes the lock. False with `error`
    // when the directory cannot be used or another process holds the lock.
    bool Acquire(const std::filesystem::path& dataDir, std::string* error);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace engine
