/*
 * Runs Prefs against real files in a temporary directory and checks both sides: what the getters
 * return and what lies on the disk afterwards. The usual path is to prepare or omit prefs.json,
 * open its directory, set values, save, and then read the file's text and time directly. Damaged
 * files and values of the wrong kind take a second path, where opening still succeeds and the
 * original text must be found again under the name MovedAside gives. Directories that cannot be
 * used must make Open fail with a message.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/EngineFixture.h"

using engine::Prefs;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, because the iterator then starts at its end. A
// comparison with the expected text therefore also fails when the file is missing.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Prefs, ValuesSurviveSaveAndReopen) {
    testing_support::TempDir dir;
    {
        // The inner scope ends this object before the second one opens, so what is read back can
        // only have come from the disk.
        Prefs prefs;
        ASSERT_TRUE(prefs.Open(dir.path() / "d"));
        // The quote inside the value has to be escaped in the JSON text, or the file would not
        // parse when it is reopened.
        prefs.SetString("name", "quo\"rvane");
        prefs.SetInt("MAX_SCORE", 42);
        ASSERT_TRUE(prefs.Save());
    }
    Prefs again;
    ASSERT_TRUE(again.Open(dir.path() / "d"));
    EXPECT_EQ(again.GetString("name"), "quo\"rvane");
    EXPECT_EQ(again.GetInt("MAX_SCORE"), 42);
    EXPECT_EQ(again.GetInt("name", -1), -1);  // a text is not an integer
    EXPECT_FALSE(fs::exists(dir.path() / "d" / "prefs.json.tmp"));
    const auto doc = nlohmann::json::parse(ReadFile(dir.path() / "d" / "prefs.json"));
    // The type is asked for, not the value, since this library compares 42.0 and 42 as equal.
    EXPECT_TRUE(doc["MAX_SCORE"].is_number_integer());
}

TEST(Prefs, SavingWhatTheFileAlreadyHoldsWritesNothing) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "d" / "prefs.json";
    fs::create_directories(file.parent_path());
    { std::ofstream(file) << "{\"MAX_SCORE\":7,\"name\":\"a\"}"; }  // not our own layout
    // Set an hour back so that a write shows as a newer time, however coarse the file system's
    // clock is.
    const auto past = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, past);
    Prefs prefs;
    ASSERT_TRUE(prefs.Open(file.parent_path()));
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("MAX_SCORE", 7);  // the stored value again
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(fs::last_write_time(file), past);
    // The text is compared too: a rewrite in another layout would change it even with equal
    // values.
    EXPECT_EQ(ReadFile(file), "{\"MAX_SCORE\":7,\"name\":\"a\"}");

    // A change is written; the same values once more are not.
    prefs.SetInt("MAX_SCORE", 8);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file))["MAX_SCORE"], 8);
    fs::last_write_time(file, past);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(fs::last_write_time(file), past);

    // A file removed behind our back is written again.
    fs::remove(file);
    // The values have not changed since the last save, so comparing them with what was last
    // written would not be enough to notice that the file is gone.
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file))["MAX_SCORE"], 8);
}

TEST(Prefs, ADamagedFileIsMovedAsideAndKept) {
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / "d");
    { std::ofstream(dir.path() / "d" / "prefs.json") << "{\"MAX_SCORE\": 7,"; }
    Prefs prefs;
    // Text that breaks off after the comma does not make Open fail; the store starts without
    // values instead.
    ASSERT_TRUE(prefs.Open(dir.path() / "d"));
    EXPECT_FALSE(prefs.HasKey("MAX_SCORE"));
    ASSERT_FALSE(prefs.MovedAside().empty());
    EXPECT_EQ(ReadFile(prefs.MovedAside()), "{\"MAX_SCORE\": 7,");
    prefs.SetInt("MAX_SCORE", 1);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(ReadFile(prefs.MovedAside()), "{\"MAX_SCORE\": 7,");  // the next save leaves it alone

    // damaged again within the same second: the first kept file stays as it was
    const fs::path first = prefs.MovedAside();
    { std::ofstream(dir.path() / "d" / "prefs.json") << "second damage"; }
    Prefs again;
    ASSERT_TRUE(again.Open(dir.path() / "d"));
    // Two kept files need two names, or the second would replace the only copy of the first.
    EXPECT_NE(again.MovedAside(), first);
    EXPECT_EQ(ReadFile(first), "{\"MAX_SCORE\": 7,");
    EXPECT_EQ(ReadFile(again.MovedAside()), "second damage");
}

TEST(Prefs, AnUnwritableDataDirectoryIsReported) {
    if (geteuid() == 0) GTEST_SKIP() << "root can write anywhere";
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / "ro");
    // With read and execute but no write permission the directory can be entered and listed, but
    // no file can be created in it.
    fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    Prefs prefs;
    std::string error;
    EXPECT_FALSE(prefs.Open(dir.path() / "ro", &error));
    EXPECT_NE(error.find("ro"), std::string::npos);
}

TEST(Prefs, ADataDirectoryThatIsAFileIsReported) {
    testing_support::TempDir dir;
    { std::ofstream(dir.path() / "file") << "x"; }
    Prefs prefs;
    std::string error;
    EXPECT_FALSE(prefs.Open(dir.path() / "file", &error));
    EXPECT_NE(error.find("file"), std::string::npos);
}

}  // namespace

namespace {

TEST(Prefs, ValuesItCannotHoldAreReportedAndTheFileKept) {
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / "d");
    // Two values fit. The others do not: big is a floating-point number, huge is whole but beyond
    // 2147483647, the end of a 32-bit int, and list is an array.
    const std::string text = R"({"MAX_SCORE": 12, "big": 1e300, "huge": 99999999999, "list": [1], "name": "x"})";
    { std::ofstream(dir.path() / "d" / "prefs.json") << text; }
    Prefs prefs;
    ASSERT_TRUE(prefs.Open(dir.path() / "d"));
    EXPECT_EQ(prefs.GetInt("MAX_SCORE"), 12);
    EXPECT_EQ(prefs.GetString("name"), "x");
    EXPECT_FALSE(prefs.HasKey("big"));
    EXPECT_FALSE(prefs.HasKey("huge"));
    ASSERT_FALSE(prefs.MovedAside().empty());
    // The kept file has the whole original text, including the values that were read without
    // trouble.
    EXPECT_EQ(ReadFile(prefs.MovedAside()), text);
}

// The message names the values left out, in a sentence that agrees with how many.
TEST(Prefs, TheValuesLeftOutAreNamedInTheMessage) {
    struct Case {
        std::string text;
        std::string said;
    };
    // One value left out needs "holds" and "is", two need "hold" and "are". The first case also
    // shows that a fraction such as 1.5 is refused and not rounded.
    const Case cases[] = {
        {R"({"MAX_SCORE": 1.5, "name": "x"})", "\"MAX_SCORE\" holds neither text nor a whole number and is left out"},
        {R"({"big": 1e300, "list": [1]})", "\"big\", \"list\" hold neither text nor a whole number and are left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testing_support::TempDir dir;
        fs::create_directories(dir.path() / "d");
        { std::ofstream(dir.path() / "d" / "prefs.json") << c.text; }
        std::vector<std::string> problems;
        engine::Log::SetSink([&](engine::LogLevel, const std::string& line) { problems.push_back(line); });
        Prefs prefs;
        const bool opened = prefs.Open(dir.path() / "d");
        // The sink refers to problems, which ends with this pass of the loop. It is taken out
        // before the first ASSERT, which could return from the test and leave it set.
        engine::Log::SetSink({});
        ASSERT_TRUE(opened);
        // However many values are left out, they share one message.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.said), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find((dir.path() / "d" / "prefs.json").string()), std::string::npos) << problems[0];
    }
}

}  // namespace
