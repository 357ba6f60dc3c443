// The replays of the player's games in the data directory (replays/): each
// finished game is written as NNNNNN-classic.qvreplay or NNNNNN-challenge.qvreplay
// (NNNNNN counting up), and the folder keeps the last 20 and the best of each
// mode (classic: the highest score; challenge: the furthest stage, then the
// score). A file is written whole (temporary file, sync, rename) or not at all;
// a file that does not read is never removed.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/replay/Replay.h"

namespace quorvane {

class ReplayStore {
public:
    static constexpr size_t kKeepLast = 20;

    explicit ReplayStore(std::filesystem::path dataDir) : m_dir(std::move(dataDir) / "replays") {}
    const std::filesystem::path& Folder() const { return m_dir; }

    // Writes the replay and then trims the folder; the new file's path, or
    // none with `error` (the folder or the file could not be written).
    std::optional<std::filesystem::path> Save(const Replay& replay, std::string* error);

    struct Entry {
        std::filesystem::path path;
        int sequence = 0;
        std::optional<Replay> replay;  // none when the file does not read
        std::string problem;           // why, then
    };
    // Every replay file of the folder, oldest first.
    std::vector<Entry> List() const;

    // Reads and checks a replay file anywhere: none with `error` naming the file and what is wrong.
    static std::optional<Replay> Load(const std::filesystem::path& file, std::string* error);

private:
    void Trim();
    std::filesystem::path m_dir;
};

}  // namespace quorvane
