// Stored preferences: text and integer values by key, kept in one JSON object
// file (prefs.json) in the data directory. Values live in memory until Save(),
// which writes atomically (temporary file, sync, rename, sync of the directory). A file that does not
// parse is moved aside (kept, never overwritten) with a clear message, and the
// run goes on with empty preferences.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// Syncs a directory, so that the files created, renamed or removed in it are
// on the disk. False with `error` when it cannot (a file system that cannot
// sync directories at all counts as done).
bool SyncDirectory(const std::filesystem::path& dir, std::string* error);

class Prefs {
public:
    // The preferences the game uses (set by the engine when it opens its data directory).
    static Prefs* Current();
    static void SetCurrent(Prefs* prefs);

    Prefs() = default;
    // Reads dataDir/prefs.json (a missing file is an empty set). Creates the
    // directory. Answers false with `error` set when the directory cannot be
    // made or written, or prefs.json is not a regular file (a FIFO would hang
    // the read); a damaged file is moved aside and reading goes on.
    bool Open(const std::filesystem::path& dataDir, std::string* error = nullptr);
    const std::filesystem::path& File() const { return m_file; }
    const std::filesystem::path& DataDir() const { return m_dir; }
    // Where a damaged file was moved to by the last Open (empty if none).
    const std::filesystem::path& MovedAside() const { return m_movedAside; }

    bool HasKey(const std::string& key) const;
    // True when the key holds a text (not a number).
    bool HasString(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the values to prefs.json. False (with a message on standard error)
    // when it cannot. Writes nothing when the file already holds these values
    // (as read by Open or written by the last Save).
    bool Save(std::string* error = nullptr);
    // Removes the temporary files (prefs.json.tmp-*) that saves cut short by a
    // crash left behind. Only for the holder of the data directory's lock, so
    // that no other writer's file is taken away mid-save.
    void RemoveLeftoverTemporaries();

    // All values as one JSON object (strings as strings, integers as numbers).
    nlohmann::json ToJson() const;

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_file;
    std::filesystem::path m_movedAside;
    std::map<std::string, std::variant<std::string, int>> m_values;
    std::string m_savedText;  // the text of the file as last read or written ("" = not known)

    std::string SavedText() const;
};

}  // namespace engine
