// Stored preferences against what a data directory can hold besides our own
// files, and against a second copy of the game on the same directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "engine/prefs/DataDirLock.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/EngineFixture.h"

using engine::DataDirLock;
using engine::Prefs;
namespace fs = std::filesystem;

namespace {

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
        EXPECT_NE(error.find((dir.path() / "prefs.json").string() + " is not a regular file"), std::string::npos) << error;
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
