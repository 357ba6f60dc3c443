/*
 * Builds a one-line stamp from the resource store's fingerprint and the running executable's size
 * and time, and keeps such stamps in a small text file. Known and Remember each read that file
 * afresh, so nothing is held in memory between calls. Failures go unreported: an unreadable record
 * counts as empty, and a failed write leaves the old one in place.
 */
#include "game/root/CheckedAssets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/resources/ResourceStore.h"

namespace quorvane {

namespace {

namespace fs = std::filesystem;

constexpr size_t kKept = 16;  // asset folders remembered (worktrees, installs, copies)

fs::path RecordFile() {
    // A relative or empty value falls through to HOME; with neither usable, the empty path means
    // nothing is known and nothing written.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return fs::path(cache) / "quorvane" / "checked-assets";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".cache" / "quorvane" / "checked-assets";
    return {};
}

std::vector<std::string> ReadRecord() {
    std::vector<std::string> stamps;
    const fs::path file = RecordFile();
    if (file.empty()) return stamps;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line) && stamps.size() < kKept;)
        if (!line.empty()) stamps.push_back(line);
    return stamps;
}

}  // namespace

std::string CheckedAssets::Stamp(const engine::ResourceStore& store) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(store.Fingerprint()));
    std::string stamp = buf;
    struct stat st {};
    char self[4096];
    // readlink adds no terminating zero, so the path is cut at n.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0 && ::stat(std::string(self, static_cast<size_t>(n)).c_str(), &st) == 0)
        stamp += " " + std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
                 std::to_string(st.st_mtim.tv_nsec);
    else stamp += " ?";  // the executable unknown: never matches a stamp written with one
    return stamp;
}

bool CheckedAssets::Known(const std::string& stamp) {
    for (const std::string& s : ReadRecord())
        if (s == stamp) return true;
    return false;
}

void CheckedAssets::Remember(const std::string& stamp) {
    const fs::path file = RecordFile();
    // Two builds that cannot find their executable would share a '?' stamp for the same files, so
    // it is never recorded.
    if (file.empty() || stamp.empty() || stamp.back() == '?') return;
    std::vector<std::string> stamps = ReadRecord();
    std::ostringstream text;
    text << stamp << "\n";
    size_t kept = 1;
    // The new stamp counts as 1 and its old copy is skipped uncounted: with 16 others on file, 15
    // are copied and the last is dropped.
    for (const std::string& s : stamps)
        if (s != stamp && kept++ < kKept) text << s << "\n";
    // Written aside and renamed over the record, so that a reader (another
    // copy of the game starting at the same moment) sees the old or the new.
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The process id keeps two running copies from writing the same temporary.
    const fs::path temporary = file.string() + "." + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text.str();
        if (!out.flush()) {
            out.close();
            fs::remove(temporary, ec);
            return;
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) fs::remove(temporary, ec);
}

}  // namespace quorvane
