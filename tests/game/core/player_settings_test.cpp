// The settings file config.json as PlayerSettings reads and writes it: the
// new place or else the old one, a member of the wrong kind named and left
// alone, a change written to the new place with everything else kept.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/core/PlayerSettings.h"
#include "tests/support/EngineFixture.h"

using quorvane::PlayerSettings;
using quorvane::WindowPlace;

namespace {

namespace fs = std::filesystem;

// Reads in binary so that files can be compared byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects log lines for as long as it lives. The sink captures this, so the object must stay
// where it was made, and it has to exist before the call whose reports are wanted.
struct Problems {
    std::vector<std::string> lines;
    Problems() {
        engine::Log::SetSink([this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~Problems() { engine::Log::SetSink({}); }
};

TEST(PlayerSettings, EachMemberIsReadWhenOfItsKindAndNamedWhenNot) {
    struct Case {
        const char* file;
        std::string language;
        bool reducedMotion, largerText;
        bool window;
        const char* problem;  // part of the reported line, or nullptr
    };
    // Three kinds of input: usable members, members of the wrong kind that fall back to their
    // default and are reported, and members such as "server" or "somethingElse" that pass without
    // a report. "system" is a valid language and reads as an empty one.
    const Case cases[] = {
        {R"({})", "", false, false, false, nullptr},
        {R"({"language":"ko","reducedMotion":true,"largerText":true,"window":{"x":-5,"y":3,"width":500,"height":889}})",
         "ko", true, true, true, nullptr},
        {R"({"language":"system"})", "", false, false, false, nullptr},
        {R"({"language":"fr"})", "", false, false, false, "\"language\" must be"},
        {R"({"reducedMotion":"yes"})", "", false, false, false, "\"reducedMotion\" must be true or false"},
        {R"({"window":{"x":0,"y":0,"width":0,"height":10}})", "", false, false, false, "\"window\" the size"},
        {R"({"window":{"x":0,"width":5,"height":10}})", "", false, false, false, "\"y\" must be"},
        {R"({"reviewUrl":"file:///etc/passwd"})", "", false, false, false, "\"reviewUrl\" must be an http"},
        {R"({"server":"http://127.0.0.1:8787","somethingElse":[1]})", "", false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing_support::TempDir dir;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Open reads it.
        std::ofstream(dir.path() / "config.json") << c.file;
        Problems problems;
        std::string error;
        // A bad member does not make Open fail; it succeeds and the problem shows up in the log.
        ASSERT_TRUE(PlayerSettings::Open(dir.path(), {}, &error)) << error;
        EXPECT_EQ(PlayerSettings::Language(), c.language);
        EXPECT_EQ(PlayerSettings::ReducedMotion(), c.reducedMotion);
        EXPECT_EQ(PlayerSettings::LargerText(), c.largerText);
        EXPECT_EQ(PlayerSettings::Window().has_value(), c.window);
        if (c.problem) {
            // One bad member gives exactly one line, which names both the member and the file.
            ASSERT_EQ(problems.lines.size(), 1u);
            EXPECT_NE(problems.lines[0].find(c.problem), std::string::npos) << problems.lines[0];
            EXPECT_NE(problems.lines[0].find("config.json"), std::string::npos) << problems.lines[0];
        } else {
            // The message is evaluated only when the check fails, and then lines has a first entry
            // to print.
            EXPECT_TRUE(problems.lines.empty()) << problems.lines[0];
        }
        // Reading changes nothing on disk.
        EXPECT_TRUE(PlayerSettings::Save(&error)) << error;
        // Even a file with a bad member stays byte for byte the same, because Save has no change
        // to write.
        EXPECT_EQ(Read(dir.path() / "config.json"), c.file);
    }
    // The settings are held statically, so they are dropped here to keep them out of the next
    // test.
    PlayerSettings::Reset();
}

TEST(PlayerSettings, TheOldPlaceIsReadAndAChangeGoesToTheNewOneWithEverythingElseKept) {
    testing_support::TempDir home;
    const fs::path config = home.path() / "config" / "quorvane", data = home.path() / "data";
    // Only the old directory is made; the config directory does not exist yet, so Save has to
    // create it.
    fs::create_directories(data);
    // Holds an account entry and a language that cannot be used, to show that both survive a
    // rewrite.
    const std::string old = R"({"gameServicesAccount":"qv-1:secret","language":"fr","largerText":true})";
    std::ofstream(data / "config.json") << old;
    std::string error;
    ASSERT_TRUE(PlayerSettings::Open(config, data, &error)) << error;
    EXPECT_EQ(PlayerSettings::ReadFrom(), data / "config.json");
    EXPECT_TRUE(PlayerSettings::LargerText());

    std::vector<std::string> changed;
    // The handler refers to the local changed, so the subscription is ended by its token before
    // that vector goes away.
    const auto token = PlayerSettings::OnChanged().Subscribe([&](const std::string& m) { changed.push_back(m); });
    PlayerSettings::SetReducedMotion(true);
    PlayerSettings::SetReducedMotion(true);  // the same value again is no change
    PlayerSettings::SetWindow({10, 20, 400, 711});
    PlayerSettings::OnChanged().Unsubscribe(token);
    // Three setter calls give two events, since repeating reducedMotion raises none.
    EXPECT_EQ(changed, (std::vector<std::string>{"reducedMotion", "window"}));
    ASSERT_TRUE(PlayerSettings::Save(&error)) << error;

    const auto saved = nlohmann::json::parse(Read(config / "config.json"));
    EXPECT_EQ(saved["gameServicesAccount"], "qv-1:secret");
    EXPECT_EQ(saved["language"], "fr") << "a member it could not use is kept as it was";
    EXPECT_EQ(saved["largerText"], true);
    EXPECT_EQ(saved["reducedMotion"], true);
    EXPECT_EQ(saved["window"]["height"], 711);
    // The old file is read but not rewritten, moved or removed.
    EXPECT_EQ(Read(data / "config.json"), old);
    struct stat st {};
    ASSERT_EQ(stat((config / "config.json").c_str(), &st), 0);
    // The mask leaves the nine permission bits, and 0600 lets the owner alone read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next run reads the new place, and the window as it was kept.
    ASSERT_TRUE(PlayerSettings::Open(config, data, &error)) << error;
    // Both files exist by now, so this shows that the new place wins over the old one.
    EXPECT_EQ(PlayerSettings::ReadFrom(), config / "config.json");
    EXPECT_EQ(PlayerSettings::Window(), (WindowPlace{10, 20, 400, 711}));
    PlayerSettings::Reset();
}

TEST(PlayerSettings, AFileThatIsNotAnObjectStopsTheStartWithItsNameAndStaysAsItIs) {
    testing_support::TempDir dir;
    // Cut off in the middle of a member, so it does not parse at all, unlike a whole object with
    // one bad member.
    std::ofstream(dir.path() / "config.json") << "{\"language\": ";
    std::string error;
    EXPECT_FALSE(PlayerSettings::Open(dir.path(), {}, &error));
    EXPECT_NE(error.find((dir.path() / "config.json").string()), std::string::npos) << error;
    EXPECT_NE(error.find("not a JSON object"), std::string::npos) << error;
    PlayerSettings::SetLargerText(true);
    // The setter before this has a change to store, yet Save refuses after a failed Open, so the
    // player's damaged file is not replaced.
    EXPECT_FALSE(PlayerSettings::Save(&error));
    EXPECT_EQ(Read(dir.path() / "config.json"), "{\"language\": ") << "nothing is written over it";
    PlayerSettings::Reset();
}

}  // namespace
