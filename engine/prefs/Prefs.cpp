#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
Prefs* g_current = nullptr;

std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return std::to_string(secs);
}

// prefs.json.damaged-<time>, with -2, -3 ... added so that an earlier kept file is never replaced.
fs::path AsideName(const fs::path& file) {
    fs::path base = file;
    base += ".damaged-" + Stamp();
    fs::path candidate = base;
    for (int n = 2; fs::exists(candidate); ++n) {
        candidate = base;
        candidate += "-" + std::to_string(n);
    }
    return candidate;
}
// Flushes a file's data to the disk; false (errno set) when it cannot.
bool SyncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return synced;
}
}  // namespace

Prefs* Prefs::Current() { return g_current; }
void Prefs::SetCurrent(Prefs* prefs) { g_current = prefs; }

bool Prefs::Open(const fs::path& dataDir, std::string* error) {
    m_dir = dataDir;
    m_file = dataDir / "prefs.json";
    m_movedAside.clear();
    m_values.clear();
    m_savedText.clear();
    m_toTell.clear();
    m_kindsQueued.clear();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir)) {
        if (error) *error = "cannot create the data directory " + dataDir.string() + ": " + ec.message();
        return false;
    }
    if (access(dataDir.c_str(), W_OK) != 0) {
        if (error) *error = "the data directory " + dataDir.string() + " is not writable";
        return false;
    }
    const fs::file_status status = fs::status(m_file, ec);
    if (!fs::exists(status)) return true;
    // A FIFO, a device or a folder under that name would hang or fail the read:
    // it is nothing the game wrote, so it is left alone and the run stops.
    if (!fs::is_regular_file(status)) {
        if (error) *error = "stored preferences " + m_file.string() + " is not a regular file; move it away to start";
        return false;
    }

    std::ifstream in(m_file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read stored preferences " + m_file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) problem = "it is not valid JSON";
    else if (!doc.is_object()) problem = "it is not a JSON object";
    if (problem.empty()) {
        std::vector<std::string> unreadable;
        for (auto& [key, value] : doc.items()) {
            if (value.is_string()) {
                m_values[key] = value.get<std::string>();
            } else if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
                       value.get<int64_t>() <= INT32_MAX &&
                       !(value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))) {
                m_values[key] = static_cast<int>(value.get<int64_t>());
            } else {
                unreadable.push_back(key);
            }
        }
        if (unreadable.empty()) {
            m_savedText = SavedText();
            return true;
        }
        // The next save would drop what we cannot hold, so keep a copy of the file as it was.
        std::string keys;
        for (const auto& k : unreadable) keys += (keys.empty() ? "\"" : ", \"") + k + "\"";
        m_movedAside = AsideName(m_file);
        fs::copy_file(m_file, m_movedAside, fs::copy_options::none, ec);
        // The copy is on the disk before the next save replaces the file it was made from.
        if (!ec && !SyncFile(m_movedAside)) ec = std::error_code(errno, std::generic_category());
        if (!ec) SyncDirectory(m_dir, nullptr);
        if (ec) m_movedAside.clear();
        ReportProblem("stored preferences " + m_file.string() + ": " + keys +
                      (unreadable.size() == 1 ? " holds neither text nor a whole number and is left out"
                                              : " hold neither text nor a whole number and are left out") +
                      (ec ? std::string(" (a copy of the file could not be made: ") + ec.message() + ")"
                          : "; the file as it was is kept as " + m_movedAside.string()));
        return true;
    }
    // Keep the damaged file for the player (or a developer) to look at.
    m_movedAside = AsideName(m_file);
    fs::rename(m_file, m_movedAside, ec);
    if (ec) {
        ReportProblem("stored preferences " + m_file.string() + ": " + problem + ", and it could not be moved aside (" +
                      ec.message() + ")");
        if (error) *error = "cannot move the damaged preferences file aside";
        m_movedAside.clear();
        return false;
    }
    ReportProblem("stored preferences " + m_file.string() + ": " + problem + "; kept as " + m_movedAside.string() +
                  ", starting with empty preferences");
    TellPlayer({SaveProblem::Kind::DamagedKept, m_file.string(), m_movedAside.string(), problem});
    return true;
}

bool Prefs::HasKey(const std::string& key) const { return m_values.count(key) != 0; }

bool Prefs::HasString(const std::string& key) const {
    auto it = m_values.find(key);
    return it != m_values.end() && std::holds_alternative<std::string>(it->second);
}

// Types are not converted: a key set to 5 with SetInt gives defaultValue here, not "5".
std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

void Prefs::SetString(const std::string& key, const std::string& value) { m_values[key] = value; }
void Prefs::SetInt(const std::string& key, int value) { m_values[key] = value; }
void Prefs::DeleteKey(const std::string& key) { m_values.erase(key); }
void Prefs::DeleteAll() { m_values.clear(); }

nlohmann::json Prefs::ToJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [key, value] : m_values) {
        if (auto* s = std::get_if<std::string>(&value)) out[key] = *s;
        else out[key] = std::get<int>(value);
    }
    return out;
}

// Even an empty map gives "{}" and a newline, so an empty m_savedText is free to mean "not known".
std::string Prefs::SavedText() const { return ToJson().dump(2) + "\n"; }

bool Prefs::Save(std::string* error) {
    auto fail = [&](const fs::path& file, const std::string& what) {
        const std::string message = "cannot write stored preferences " + m_file.string() +
                                    (file == m_file ? "" : " (through " + file.string() + ")") + ": " + what;
        ReportProblem(message);
        if (error) *error = message;
        m_savedText.clear();  // what the file holds is no longer known for sure: the next save writes
        if (!m_file.empty()) TellPlayer({SaveProblem::Kind::NotWritten, m_file.string(), "", what});
        return false;
    };
    if (m_file.empty()) return fail(m_file, "no data directory is open");
    if (m_savesHeld) return true;
    const std::string text = SavedText();
    // The file already holds these values: nothing to write (a start and quit
    // without play leaves the file as it was, and no sync is paid for).
    std::error_code ec;
    if (!m_savedText.empty() && text == m_savedText && fs::is_regular_file(m_file, ec)) return true;
    // A temporary file of its own for every save (two writers never share one),
    // synced, then renamed over the file: a reader sees the old or the new file.
    std::string pattern = m_file.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    const fs::path temp = pattern;
    if (fd < 0)
        return fail(m_file.parent_path(), std::string("cannot create a temporary file: ") + std::strerror(errno));
    auto failAndRemove = [&](int err) {
        ::unlink(temp.c_str());
        return fail(temp, std::strerror(err));
    };
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return failAndRemove(err);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failAndRemove(err);
    }
    if (::close(fd) != 0) return failAndRemove(errno);
    if (::rename(temp.c_str(), m_file.c_str()) != 0) return failAndRemove(errno);
    // The rename lives in the directory: it too reaches the disk before the
    // save counts as done, so a power cut cannot bring back the old file.
    std::string syncError;
    if (!SyncDirectory(m_dir, &syncError)) return fail(m_dir, syncError);
    m_savedText = text;
    return true;
}

bool SyncDirectory(const fs::path& dir, std::string* error) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::string("cannot open the directory to sync it: ") + std::strerror(errno);
        return false;
    }
    int result = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // A file system that cannot sync a directory (EINVAL) keeps its renames by itself.
    if (result != 0 && err != EINVAL && err != ENOTSUP) {
        if (error) *error = std::string("cannot sync the directory: ") + std::strerror(err);
        return false;
    }
    return true;
}

void Prefs::TellPlayer(SaveProblem problem) {
    if (!m_kindsQueued.insert(problem.kind).second) return;
    m_toTell.push_back(std::move(problem));
}

void Prefs::Told() {
    if (!m_toTell.empty()) m_toTell.pop_front();
}

void Prefs::RemoveLeftoverTemporaries() {
    if (m_file.empty()) return;
    const std::string prefix = m_file.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A separate error code, because the loop ends once ec is set: a file that cannot be
        // removed is passed over and the scan goes on.
        std::error_code removeError;
        if (name.rfind(prefix, 0) == 0 && it->is_regular_file(removeError)) fs::remove(it->path(), removeError);
    }
}

}  // namespace engine
