/*
 * Keeps recorded games as files in one folder: writes new ones, reads them back and deletes those
 * not worth keeping. Save numbers a file one above the highest present, hands the encoded bytes to
 * WriteWhole and then calls Trim. Trim works from List, which decodes each numbered file through
 * Load so that results can be compared. Nothing is cached between calls; the folder itself is the
 * state.
 */
#include "game/replay/ReplayStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace quorvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".qvreplay";
// A replay file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestFile = 16u << 20;

// The NNNNNN of NNNNNN-mode.qvreplay, or -1.
int SequenceOf(const fs::path& file) {
    // The size test comes before name[6] is read. For 000012-classic.qvreplay the digits build up
    // 0, 0, 0, 0, 1, 12.
    const std::string name = file.filename().string();
    if (file.extension() != kExtension || name.size() < 7 || name[6] != '-') return -1;
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

bool WriteWhole(const fs::path& file, const std::string& bytes, std::string* error) {
    // The temporary file lies beside the target, so the rename stays on one file system and
    // happens in one step. Its extension is .tmp- and six characters, so SequenceOf gives -1 for
    // one left over by a crash.
    std::string pattern = file.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        if (error) *error = "cannot create a file in " + file.parent_path().string() + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](int err) {
        ::unlink(pattern.c_str());
        if (error) *error = "cannot write " + file.string() + ": " + std::strerror(err);
        return false;
    };
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close, which may set errno itself.
            const int err = errno;
            ::close(fd);
            return fail(err);
        }
        written += static_cast<size_t>(n);
    }
    // The bytes must be on the disk before the rename, or a power cut could leave the final name
    // on an incomplete file.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    if (::close(fd) != 0) return fail(errno);
    if (::rename(pattern.c_str(), file.c_str()) != 0) return fail(errno);
    return true;
}

}  // namespace

std::optional<Replay> ReplayStore::Load(const fs::path& file, std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        if (error) *error = file.string() + ": no such replay file";
        return std::nullopt;
    }
    // If the size cannot be read, file_size gives the largest uintmax_t, so the file is refused
    // here as well.
    if (fs::file_size(file, ec) > kLargestFile) {
        if (error) *error = file.string() + ": far too large to be a replay";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        if (error) *error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::string why;
    std::optional<Replay> replay = Replay::Decode(bytes, &why);
    if (!replay && error) *error = file.string() + ": " + why;
    return replay;
}

std::vector<ReplayStore::Entry> ReplayStore::List() const {
    std::vector<Entry> entries;
    std::error_code ec;
    // A missing folder sets ec and gives an empty list; an error on the way ends the walk with
    // what was found so far.
    for (fs::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const int seq = SequenceOf(it->path());
        if (seq < 0) continue;
        Entry e;
        e.path = it->path();
        e.sequence = seq;
        e.replay = Load(e.path, &e.problem);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    return entries;
}

std::optional<fs::path> ReplayStore::Save(const Replay& replay, std::string* error) {
    std::error_code ec;
    fs::create_directories(m_dir, ec);
    if (ec) {
        if (error) *error = "cannot create " + m_dir.string() + ": " + ec.message();
        return std::nullopt;
    }
    int next = 1;
    // Other files give -1, so 0 here, and do not count. With 000007 and 000012 present the next is
    // 13; gaps left by Trim are not filled.
    for (fs::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec))
        next = std::max(next, SequenceOf(it->path()) + 1);
    if (next > 999999) next = 1;  // the count starts over after a million games
    char name[32];
    std::snprintf(name, sizeof name, "%06d-%s%s", next, replay.mode == EGameMode::Challenge ? "challenge" : "classic",
                  kExtension);
    const fs::path file = m_dir / name;
    if (!WriteWhole(file, replay.Encode(), error)) return std::nullopt;
    Trim();
    return file;
}

void ReplayStore::Trim() {
    const std::vector<Entry> entries = List();
    std::set<fs::path> keep;
    // The test keeps the unsigned subtraction from wrapping. With 25 entries the loop keeps 5 to
    // 24; unreadable files count among the 20.
    for (size_t i = entries.size() > kKeepLast ? entries.size() - kKeepLast : 0; i < entries.size(); ++i)
        keep.insert(entries[i].path);
    // The best of each mode, the newer of two equals.
    const Entry* bestClassic = nullptr;
    const Entry* bestChallenge = nullptr;
    // Classic goes by score, then stage; challenge by stage, then score. A full tie answers true,
    // and as entries run oldest first, the newer game wins it.
    auto better = [](const Replay& a, const Replay& b, bool byStage) {
        if (byStage && a.result.stage != b.result.stage) return a.result.stage > b.result.stage;
        if (a.result.score != b.result.score) return a.result.score > b.result.score;
        return a.result.stage >= b.result.stage;
    };
    for (const Entry& e : entries) {
        if (!e.replay) continue;
        const bool challenge = e.replay->mode == EGameMode::Challenge;
        const Entry*& best = challenge ? bestChallenge : bestClassic;
        if (!best || better(*e.replay, *best->replay, challenge)) best = &e;
    }
    if (bestClassic) keep.insert(bestClassic->path);
    if (bestChallenge) keep.insert(bestChallenge->path);
    // A file that does not read is left as it is (it may have been the best); the listing names it.
    for (const Entry& e : entries) {
        std::error_code ec;
        if (e.replay && !keep.count(e.path)) fs::remove(e.path, ec);
    }
}

}  // namespace quorvane
