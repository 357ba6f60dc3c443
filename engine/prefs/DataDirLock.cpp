/*
 * Takes and drops an flock that lives as long as the descriptor in m_fd, where -1 means no lock is
 * held.
 */
#include "engine/prefs/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

bool DataDirLock::Acquire(const fs::path& dataDir, std::string* error) {
    // A second open of the file would conflict with a lock this object already holds, so that one
    // is let go first.
    Release();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir)) {
        if (error) *error = "cannot create the data directory " + dataDir.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    const fs::path file = dataDir / kFileName;
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would hold
    // the lock on after this process ends.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Copied before close, which can change errno.
        const int err = errno;
        ::close(fd);
        if (error) {
            *error = err == EWOULDBLOCK
                         ? "the data directory " + dataDir.string() + " is in use by another copy of the game (" +
                               file.string() + " is locked); close it or use another --data-dir"
                         : "cannot lock " + file.string() + ": " + std::strerror(err);
        }
        return false;
    }
    m_fd = fd;
    return true;
}

void DataDirLock::Release() {
    if (m_fd < 0) return;
    ::close(m_fd);  // closing the only descriptor lets the lock go
    m_fd = -1;
}

}  // namespace engine
