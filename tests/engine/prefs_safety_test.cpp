// Stored preferences against what a data directory can hold besides our own
// files, and against a second copy of the game on the same directory.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "engine/prefs/DataDirLock.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/EngineFixture.h"

using engine::DataDirLock;
using engine::Prefs;
namespace fs = std::filesystem;

namespace {

// The order in which files and directories reach the disk, as this binary's
// calls of fsync and rename make it (each call goes on to the C library's own).
std::vector<std::string>* g_diskLog = nullptr;

std::string PathOf(int fd) {
    char target[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
}

}  // namespace

extern "C" int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (g_diskLog) {
        struct stat st {};
        const bool dir = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        g_diskLog->push_back(std::string(dir ? "sync dir " : "sync file ") + fs::path(PathOf(fd)).filename().string());
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (g_diskLog && result == 0) g_diskLog->push_back("rename to " + fs::path(to).filename().string());
    return result;
}

namespace {

TEST(PrefsSafety, ASaveIsDoneOnlyOnceTheRenameIsOnTheDiskToo) {
    testing_support::TempDir dir;
    Prefs prefs;
    ASSERT_TRUE(prefs.Open(dir.path()));
    prefs.SetInt("Coin", 40);
    std::vector<std::string> log;
    g_diskLog = &log;
    const bool saved = prefs.Save();
    g_diskLog = nullptr;
    ASSERT_TRUE(saved);
    // the new text is synced, renamed over the file, then the directory holding the rename is synced
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].rfind("sync file prefs.json.tmp-", 0), 0u) << log[0];
    EXPECT_EQ(log[1], "rename to prefs.json");
    EXPECT_EQ(log[2], "sync dir " + dir.path().filename().string());
}

TEST(PrefsSafety, APrefsFileThatIsNoRegularFileIsRefusedWithoutReadingIt) {
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},  // reading it would hang
        {"folder", [](const fs::path& p) { fs::create_directories(p); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        testing_support::TempDir dir;
        make(dir.path() / "prefs.json");
        Prefs prefs;
        std::string error;
        EXPECT_FALSE(prefs.Open(dir.path(), &error));
        EXPECT_NE(error.find((dir.path() / "prefs.json").string() + " is not a regular file"), std::string::npos)
            << error;
        EXPECT_TRUE(fs::exists(dir.path() / "prefs.json"));  // left alone
    }
}

TEST(PrefsSafety, EverySaveWritesThroughATemporaryFileOfItsOwn) {
    testing_support::TempDir dir;
    // what an older save (or anything else) left under the old shared temporary name is no obstacle
    fs::create_directories(dir.path() / "prefs.json.tmp");
    Prefs a, b;
    ASSERT_TRUE(a.Open(dir.path()));
    ASSERT_TRUE(b.Open(dir.path()));
    a.SetInt("x", 1);
    b.SetInt("x", 2);
    std::string error;
    ASSERT_TRUE(a.Save(&error)) << error;
    ASSERT_TRUE(b.Save(&error)) << error;
    Prefs read;
    ASSERT_TRUE(read.Open(dir.path()));
    EXPECT_EQ(read.GetInt("x"), 2);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().filename() == "prefs.json" || e.path().filename() == "prefs.json.tmp") << e.path();

    // what a save cut short by a crash left behind goes when the holder of the lock asks
    { std::ofstream(dir.path() / "prefs.json.tmp-Ab12Cd") << "{\"x\": 1"; }
    a.RemoveLeftoverTemporaries();
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.json.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(dir.path() / "prefs.json.tmp"));  // not one of ours
    EXPECT_TRUE(fs::exists(dir.path() / "prefs.json"));

    // a save that cannot write names the file it was writing to
    fs::remove_all(dir.path());
    EXPECT_FALSE(a.Save(&error));
    EXPECT_NE(error.find((dir.path() / "prefs.json").string()), std::string::npos) << error;
}

TEST(PrefsSafety, ADataDirectoryIsLockedForOneHolderAtATime) {
    testing_support::TempDir dir;
    const fs::path data = dir.path() / "d";
    DataDirLock first, second;
    std::string error;
    ASSERT_TRUE(first.Acquire(data, &error)) << error;  // makes the directory
    EXPECT_FALSE(second.Acquire(data, &error));
    EXPECT_NE(error.find("in use by another copy of the game"), std::string::npos) << error;
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_TRUE(second.Acquire(data, &error)) << error;
}

}  // namespace
