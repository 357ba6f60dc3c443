/*
 * Turns command-line text into the settings of a game run, and works out where the program's files
 * live. The parsers return false on bad input and leave the reporting to the caller. The installed
 * assets and icon are found relative to ExecutableDir, which needs the name stored by
 * SetProgramName only when /proc/self/exe cannot be read. The per-user folders come from
 * environment variables instead. MakeTempDir and RemoveTree are a pair: whoever makes the
 * directory has to remove it.
 */
#include "app/Options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/online/HttpWorker.h"

namespace fs = std::filesystem;

// Works left to right, so a repeated option replaces the earlier value, except --game-setting,
// which adds to a list. After a failure `out` keeps what was read so far, so callers must not go
// on with it.
bool ParseCommonOptions(int argc, char** argv, CommonOptions& out, std::string& error) {
    out.app.assets = DefaultAssetsFolder();
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument whatever it looks like and moves `i` past it, so the loop does
        // not read the value as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--seed") {
            if (!value(v)) return false;
            char* end = nullptr;
            // strtoull reports overflow through errno and does not clear it on success, so a
            // leftover value would refuse a good seed.
            errno = 0;
            const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
            // strtoull negates "-1" into a huge number instead of failing, hence the look at the
            // first character. `*end` catches trailing text such as "12x", and errno a number too
            // large.
            if (v.empty() || *end != '\0' || errno != 0 || v[0] == '-') {
                error = "--seed takes a whole number, not \"" + v + "\"";
                return false;
            }
            out.app.seed = seed;
        } else if (arg == "--data-dir") {
            if (!value(v)) return false;
            out.app.dataDir = v;
            out.dataDirGiven = true;
        } else if (arg == "--lang") {
            if (!value(v)) return false;
            // The languages the texts come in; anything else would quietly give English.
            if (v != "ko" && v != "en") {
                error = "--lang takes ko or en, not \"" + v + "\"";
                return false;
            }
            out.app.language = v;
        } else if (arg == "--assets") {
            if (!value(v)) return false;
            out.app.assets = v;
        } else if (arg == "--server") {
            if (!value(v)) return false;
            if (!quorvane::IsUsableServerUrl(v, &error)) {
                error = "--server: " + error;
                return false;
            }
            out.app.server = v;
        } else if (arg == "--game-setting") {
            if (!value(v)) return false;
            // Splits at the first '=', so the value may be empty or contain more of them: "a=b=c"
            // gives "a" and "b=c".
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--game-setting takes NAME=VALUE, not \"" + v + "\"";
                return false;
            }
            out.app.gameSettings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else {
            // Stray words end here too; commands with options of their own take those out first
            // and pass on the rest.
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    return true;
}

const char* CommonOptionsHelp() {
    return "  --data-dir DIR        where the profile and settings are kept (play: $XDG_DATA_HOME/quorvane;\n"
           "                        sim and shot: a new temporary directory, removed at the end)\n"
           "  --server URL          the game server, http(s)://HOST:PORT (default: the settings file's, else offline)\n"
           "  --lang CODE           the language of the texts, ko or en (default: the settings, else the system's)\n"
           "  --seed N              the seed of the game's random draws (default 1)\n"
           "  --game-setting NAME=VALUE\n"
           "                        overrides a field of the game's settings record for this run (repeatable)\n"
           "  --assets DIR          the designer data to play with (default: the installed or built-in assets)\n";
}

// Width and height are written only on success, so the caller's defaults survive a bad text.
bool ParseSize(const std::string& text, int& width, int& height, int least) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    // Everything but the first 'x' must be a digit, which rules out signs, spaces and a second
    // 'x'.
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    // Also keeps std::stoi from throwing: five digits make at most 99999, which fits an int.
    if (x > 5 || text.size() - x - 1 > 5) return false;  // more digits than any screen has
    const int w = std::stoi(text.substr(0, x)), h = std::stoi(text.substr(x + 1));
    if (w < least || h < least || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

namespace {
std::string& ProgramName() {
    static std::string name;
    return name;
}
}  // namespace

// A null name becomes "", since a std::string cannot be assigned from a null pointer.
void SetProgramName(const char* argv0) { ProgramName() = argv0 ? argv0 : ""; }

fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
    // Without /proc (a bare chroot): the name it was started by, found on PATH if it has no folder.
    const std::string& name = ProgramName();
    if (name.empty()) return {};
    // A relative name is resolved against the current directory, so this holds only while that is
    // still the one the program was started in.
    if (name.find('/') != std::string::npos) return fs::absolute(name, ec).parent_path();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    // The min turns "not found" into the string's end, so the last entry is handled and the loop
    // then stops. For "/usr/bin:/bin" (13 characters) start goes 0, 9, 14.
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        // An empty PATH entry is skipped; it would leave the bare name, looked up in the current
        // directory.
        if (end > start && fs::exists(candidate, ec)) return candidate.parent_path();
        start = end + 1;
    }
    return {};
}

fs::path InstalledFile(const fs::path& relative) {
    const fs::path dir = ExecutableDir();
    if (dir.empty()) return {};
    std::error_code ec;
    // Folds the ".." by text alone: /usr/bin/../share/x becomes /usr/share/x.
    const fs::path file = (dir / ".." / "share" / relative).lexically_normal();
    return fs::exists(file, ec) ? file : fs::path();
}

// The variable is taken without checking that the folder exists. An installed folder counts only
// if it holds GameSettings.json.
std::string DefaultAssetsFolder() {
    if (const char* env = std::getenv("QUORVANE_ASSETS"); env && *env) return env;
    // Installed: share/quorvane/assets beside the executable's bin/ (wherever the
    // tree was installed or unpacked). The source tree's assets are the developer's fallback.
    if (const fs::path installed = InstalledFile(fs::path("quorvane") / "assets" / "GameSettings.json");
        !installed.empty())
        return installed.parent_path().string();
    return QV_SOURCE_ASSETS;
}

std::string WindowIconFile() {
    const fs::path icon = fs::path("icons") / "hicolor" / "256x256" / "apps" / "quorvane.png";
    if (const fs::path installed = InstalledFile(icon); !installed.empty()) return installed.string();
#ifdef QV_SOURCE_DIR
    return (fs::path(QV_SOURCE_DIR) / "packaging" / icon).string();
#else
    return "";  // a build without a source tree to fall back on (the web page has no window icon)
#endif
}

namespace {
// $VARIABLE/quorvane when the variable is set, else ~/FALLBACK/quorvane.
std::string XdgDir(const char* variable, const fs::path& fallback) {
    // A variable that is set but empty counts as unset. Without HOME the result is relative to the
    // current directory.
    if (const char* xdg = std::getenv(variable); xdg && *xdg) return (fs::path(xdg) / "quorvane").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / fallback / "quorvane").string();
}
}  // namespace

std::string DefaultDataDir() { return XdgDir("XDG_DATA_HOME", fs::path(".local") / "share"); }
std::string DefaultConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }
std::string DefaultStateDir() { return XdgDir("XDG_STATE_HOME", fs::path(".local") / "state"); }

std::string MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "quorvane-sim-XXXXXX").string();
    // mkdtemp creates the directory and overwrites the X's in place, so `pattern` then holds the
    // real name.
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

// An empty path does nothing, so runs that made no temporary directory can call this all the same.
// Errors are dropped.
void RemoveTree(const std::string& path) {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}
