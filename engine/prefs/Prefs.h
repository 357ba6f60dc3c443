// Stored preferences: text and integer values by key, kept in one JSON object
// file (prefs.json) in the data directory. Values live in memory until Save(),
// which writes atomically (temporary file, sync, rename, sync of the directory). A file that does not
// parse is moved aside (kept, never overwritten) with a clear message, and the
// run goes on with empty preferences.
#pragma once
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// A problem with the player's saved data that the player must be told of in
// the game (standard error alone reaches nobody playing in a window).
struct SaveProblem {
    enum class Kind {
        NotWritten,   // a save could not be written (a full disk, an unwritable data directory, the browser's storage)
        DamagedKept,  // saved data found damaged at start: a new profile is played, the old data was kept aside
        DamagedLeft,  // saved data found damaged and not copyable: it is left as it is, and this run is not saved
    };
    Kind kind = Kind::NotWritten;
    std::string save;    // what was not written or read: a file, or "the browser's storage"
    std::string kept;    // DamagedKept: where the old data is kept
    std::string reason;  // why, in the system's words ("No space left on device")
};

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

    // The save problems of this run that the game tells the player of, oldest
    // first. Save and Open add theirs; so does whoever else finds one (the
    // profile's reader, a web build's storage writes). Each kind is told once a
    // run: a problem of a kind already queued or told is not queued again.
    void TellPlayer(SaveProblem problem);
    // The oldest problem not yet told, or nullptr.
    const SaveProblem* NextToTell() const { return m_toTell.empty() ? nullptr : &m_toTell.front(); }
    // The oldest problem has been told.
    void Told();
    // While saves are held, Save writes nothing and answers true: a replay being
    // watched plays another player's values, and none of them may reach the file.
    // Values() and Restore put the values of before back when it is over.
    void SetSavesHeld(bool held) { m_savesHeld = held; }
    bool SavesHeld() const { return m_savesHeld; }
    using Values = std::map<std::string, std::variant<std::string, int>>;
    const Values& AllValues() const { return m_values; }
    void Restore(Values values) { m_values = std::move(values); }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_file;
    std::filesystem::path m_movedAside;
    std::map<std::string, std::variant<std::string, int>> m_values;
    std::string m_savedText;  // the text of the file as last read or written ("" = not known)
    std::deque<SaveProblem> m_toTell;
    std::set<SaveProblem::Kind> m_kindsQueued;
    bool m_savesHeld = false;

    std::string SavedText() const;
};

}  // namespace engine
