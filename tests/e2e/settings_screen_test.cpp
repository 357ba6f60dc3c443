// The settings screen's settings of the settings file (language, full screen,
// reduced motion, larger text), played through the protocol: each is kept in
// config.json of the data directory the moment it is pressed, shows at once,
// and the next run starts with it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

using nlohmann::json;
using testing_support::Click;
using testing_support::Find;
using testing_support::Lines;
using testing_support::RunSim;

// Seconds of game time, which the sim turns into frames; the tests use it to let a screen settle
// before they look for its objects.
json Step(double seconds) { return {{"cmd", "step"}, {"seconds", seconds}}; }
const json kState = {{"cmd", "state"}};
const json kPlayer = {{"cmd", "set_profile"}, {"profile", {{"TutorialFlag", 15}, {"Level", 3}}}};

// The last argument turns off parse exceptions, so a missing or broken file yields a discarded
// value, which equals no expected object and fails the comparison instead.
json ReadConfig(const std::filesystem::path& dir) {
    std::ifstream in(dir / "config.json");
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

TEST(SettingsScreen, EachSettingIsKeptAtOnceShowsAtOnceAndStartsTheNextRun) {
    testing_support::TempDir dir;
    // Responses are read by position: request n, counted from 0, is answered in responses[n]. Here
    // the first state is 10 and the second is 14, so a request added in the middle shifts every
    // index after it. The run starts with --lang en, so Korean can only come from the button.
    const auto run = RunSim(
        {"--data-dir", dir.path().string(), "--lang", "en"},
        Lines({kPlayer, Step(2.5), Click("settingBtn"), Step(1), Click("languageKoBtn"), Find("gameStartBtnLabel"),
               Find("settingTitleTxt"), Click("reducedMotionBtn"), Click("largerTextBtn"), Click("fullscreenBtn"),
               kState, Find("reducedMotionBtnCheckIcon"), Find("fullscreenBtnCheckIcon"), Click("fullscreenBtn"),
               kState, Find("languageKoBtnCheckIcon"), Find("languageEnBtnCheckIcon")}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // The count is asserted before any indexing, because a sim that stopped early would leave the
    // later positions out of range.
    ASSERT_EQ(run.responses.size(), 17u) << run.stderrText;
    for (const json& r : run.responses) ASSERT_EQ(r["ok"], true) << r.dump();
    // No step is requested between the click on the language and this Find, so the label must
    // change without further game time being asked for.
    EXPECT_EQ(run.responses[5]["text"], "시작") << "the home screen reads in Korean at once";
    EXPECT_EQ(run.responses[6]["text"], "설정") << "and so does the open dialog";
    const json& on = run.responses[10]["settings"];
    // The whole object is compared, so a setting that is added, dropped or renamed in the state
    // fails here as well.
    EXPECT_EQ(on, (json{{"language", "ko"}, {"fullscreen", true}, {"reducedMotion", true}, {"largerText", true}}));
    EXPECT_EQ(run.responses[11]["active"], true) << "a switch that is on shows its check mark";
    EXPECT_EQ(run.responses[12]["active"], true);
    // The second press of the same button turns full screen off again, which shows that it toggles
    // rather than only switching on.
    EXPECT_EQ(run.responses[14]["settings"]["fullscreen"], false);
    EXPECT_EQ(run.responses[15]["active"], true);
    EXPECT_EQ(run.responses[16]["active"], false) << "one language is chosen";

    const json kept = ReadConfig(dir.path());
    // Full screen is false since it was pressed twice, while the other three keep the value of
    // their single press. The choice of Korean is what is stored, not the --lang en the run was
    // started with.
    EXPECT_EQ(kept, (json{{"language", "ko"}, {"fullscreen", false}, {"reducedMotion", true}, {"largerText", true}}));

    // The next run starts in the chosen language (no --lang) with the kept settings.
    const auto next =
        RunSim({"--data-dir", dir.path().string()}, Lines({Step(2.5), Find("gameStartBtnLabel"), kState}));
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    EXPECT_EQ(next.responses[1]["text"], "시작");
    EXPECT_EQ(next.responses[2]["settings"]["reducedMotion"], true);

    // "System" follows the system again, and is kept as such.
    const auto back =
        RunSim({"--data-dir", dir.path().string()},
               Lines({kPlayer, Step(2.5), Click("settingBtn"), Step(1), Click("languageSystemBtn"), kState}));
    ASSERT_EQ(back.exitCode, 0) << back.stderrText;
    // The state and the file write this choice in different forms, so each is checked in its own.
    EXPECT_EQ(back.responses[5]["settings"]["language"], "");
    EXPECT_EQ(ReadConfig(dir.path())["language"], "system");
}

// Reduced motion: the home screen's endless motions (the title's float, the
// character's breathing) stand still; without it they play.
TEST(SettingsScreen, ReducedMotionStillsTheHomeScreensEndlessMotion) {
    // The pass with full motion is the control: it proves that the two samples differ when the
    // motions play, without which equal samples under reduced motion would mean little.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        testing_support::TempDir dir;
        // The stream is a temporary that closes at the end of this statement, so the settings are
        // completely written before the sim starts and reads them.
        std::ofstream(dir.path() / "config.json") << json{{"reducedMotion", reduced}}.dump();
        // The objects are sampled twice, after 1.5 s and after 2.75 s of stepped time, with the
        // same two Finds each time.
        const auto run = RunSim({"--data-dir", dir.path().string()},
                                Lines({kPlayer, Step(1.5), Find("gameTitleRtf"), Find("Character"), Step(1.25),
                                       Find("gameTitleRtf"), Find("Character")}));
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const json &title1 = run.responses[2], &title2 = run.responses[5];
        const json &body1 = run.responses[3], &body2 = run.responses[6];
        // Comparing the equality itself with the flag serves both passes: the positions must match
        // when motion is reduced and must differ when it is not.
        EXPECT_EQ(title1["anchoredPosition"] == title2["anchoredPosition"], reduced)
            << title1["anchoredPosition"] << " " << title2["anchoredPosition"];
        EXPECT_EQ(body1["localScale"] == body2["localScale"], reduced)
            << body1["localScale"] << " " << body2["localScale"];
        // Two equal samples would also come from a body frozen at some other scale, so the resting
        // value is checked on its own.
        if (reduced) { EXPECT_EQ(body1["localScale"][0], 1.0) << "at rest, not half-way through a breath"; }
    }
}

}  // namespace

// The items screen marks the equipped item (a check in its cell's corner),
// and the mark moves with the equipment.
TEST(ItemsScreen, TheEquippedItemIsMarked) {
    // The profile lists PROJ_1 and PROJ_3 as unlocked and leaves PROJ_2 out, which gives the three
    // cells read below: an owned item, a locked one and the equipped one.
    const json owner = {{"cmd", "set_profile"},
                        {"profile",
                         {{"TutorialFlag", 15},
                          {"Level", 3},
                          {"CurEquipedProjID", "PROJ_3"},
                          {"projectileItemInfos",
                           {{"PROJ_1", {{"projectileID", "PROJ_1"}, {"isLocked", false}}},
                            {"PROJ_3", {{"projectileID", "PROJ_3"}, {"isLocked", false}}}}}}}};
    // The screen is closed and opened again after the new item is pressed, so the second pair of
    // Finds (responses 12 and 13) reads marks on a reopened screen. The first three marks are
    // responses 4 to 6.
    const auto run = RunSim({"--lang", "en"},
                            Lines({owner, Step(2.5), Click("itemsBtn"), Step(1), Find("itemCell_0/equippedMark"),
                                   Find("itemCell_1/equippedMark"), Find("itemCell_2/equippedMark"),
                                   Click("itemCell_0/btn"), Click("itemsCloseBtn"), Step(1), Click("itemsBtn"), Step(1),
                                   Find("itemCell_0/equippedMark"), Find("itemCell_2/equippedMark"), kState}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 15u);
    for (const json& r : run.responses) ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(run.responses[4]["active"], false);
    EXPECT_EQ(run.responses[5]["active"], false) << "a locked item is never marked";
    EXPECT_EQ(run.responses[6]["active"], true) << "PROJ_3, equipped";
    // The profile is checked next to the marks, so a mark that moved without the equipment
    // changing would fail.
    EXPECT_EQ(run.responses[14]["profile"]["CurEquipedProjID"], "PROJ_1");
    EXPECT_EQ(run.responses[12]["active"], true) << "the mark moved with the equipment";
    EXPECT_EQ(run.responses[13]["active"], false);
}

// The result screen of a classic game shows the best score beside the score:
// a second, shorter game shows the first one's.
TEST(ResultScreen, ShowsTheBestScoreBesideTheScore) {
    // One process plays both games, and autoplay is sent again after retryBtn with a lower
    // maxStage, 1 instead of 5, to make the second score the smaller. Score and best are responses
    // 3 and 4 for the first game, 8 and 9 for the second.
    const auto run = RunSim({"--lang", "en"}, Lines({kPlayer,
                                                     {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 5}},
                                                     Step(90),
                                                     Find("IngameResultUI/scorePannelRtf/curScoreTxt"),
                                                     Find("bestScoreTxt"),
                                                     Click("retryBtn"),
                                                     {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 1}},
                                                     Step(60),
                                                     Find("IngameResultUI/scorePannelRtf/curScoreTxt"),
                                                     Find("bestScoreTxt"),
                                                     kState}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 11u);
    for (const json& r : run.responses) ASSERT_EQ(r["ok"], true) << r.dump();
    const std::string first = run.responses[3]["text"], second = run.responses[8]["text"];
    // The order of the scores is a precondition: if the second were equal or higher, the last
    // label could not tell the best score from the latest one.
    ASSERT_GT(std::stoi(first), std::stoi(second)) << "the second game is the shorter";
    EXPECT_EQ(run.responses[4]["text"], "BEST " + first);
    EXPECT_EQ(run.responses[4]["active"], true);
    EXPECT_EQ(run.responses[9]["text"], "BEST " + first) << "the best of the two";
    // The stored best is a number, while the screen gives text, hence the conversion.
    EXPECT_EQ(run.responses[10]["prefs"]["MAX_SCORE"], std::stoi(first));
}
