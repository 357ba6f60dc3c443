// The home screen's dialogs and actions as a player drives them through the
// automation protocol: the items screen's pages turned by finger drags, a
// random unlock and its reveal, the settings screen's lines, the ranking
// button without game services, and the time reward offline and during its
// cooldown; and the drag request's own errors.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "QuorvaneVersion.h"
#include "game/profile/DateTimeText.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

using nlohmann::json;
using testing_support::Click;
using testing_support::Find;
using testing_support::Lines;
using testing_support::RunSim;
using testing_support::TempDir;

namespace {

// Only builds the request. Nothing runs until RunSim gets the whole list, so a test cannot choose
// a later request from an earlier response.
json Step(double seconds) { return {{"cmd", "step"}, {"seconds", seconds}}; }
// A finger drag on the items screen's scroll view (its centre is at 540, 790), dx canvas pixels.
json Swipe(float dx) { return {{"cmd", "drag"}, {"from", {540, 790}}, {"to", {540 + dx, 790}}, {"frames", 8}}; }
const json kState = {{"cmd", "state"}};

// The pages count from 0 to 3, and a drag to the left goes forward. The sprite of a cell tells
// which page is showing.
TEST(HomeScreens, FingerDragsTurnTheItemPagesAndEachPageShowsItsOwnCellsAndButton) {
    // Each drag is followed by half a second of steps before the page is looked at, which gives
    // the scroll time to come to rest. A drag of -320 runs from x 540 to 220.
    const auto run = RunSim({"--lang", "en"}, Lines({Step(2.5),
                                                     Click("itemsBtn"),
                                                     Step(0.5),
                                                     Swipe(320),
                                                     Step(0.5),
                                                     Find("itemCell_0/itemImg"),  // 0: right does nothing
                                                     Swipe(-320),
                                                     Step(0.5),
                                                     Find("itemCell_0/itemImg"),
                                                     Find("unlockBtn"),
                                                     Find("unlockBtn_1000"),  // 1
                                                     Swipe(-120),
                                                     Step(0.5),
                                                     Find("itemCell_0/itemImg"),  // too short
                                                     Swipe(-320),
                                                     Step(0.5),
                                                     Swipe(-320),
                                                     Step(0.5),  // 3
                                                     Find("itemCell_8/itemImg"),
                                                     Find("itemCell_9"),
                                                     Find("unlockBtn_1000"),
                                                     Swipe(-320),
                                                     Step(0.5),
                                                     Find("itemCell_0/itemImg"),  // left on 3 does nothing
                                                     Find("itemContents")}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // The numbers below are positions in the request list, counted from 0, so a request added in
    // the middle shifts all that follow it. The count is asserted because indexing past the end of
    // the vector would be undefined.
    ASSERT_EQ(run.responses.size(), 25u) << run.stderrText;
    // This includes the cell and buttons that are hidden on their page: Find still answers ok for
    // them and reports active as false.
    for (const json& r : run.responses) EXPECT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(run.responses[3]["hit"], "itemScroll") << "the drag starts on the scroll view";
    EXPECT_EQ(run.responses[5]["sprite"], "PROJ_1");
    // One page forward the first cell shows PROJ_17, so the first page holds sixteen numbered
    // items. The unlock test relies on the same limit of 16.
    EXPECT_EQ(run.responses[8]["sprite"], "PROJ_17");
    // On this page the plain unlock button gives way to unlockBtn_1000; on page 3 that one is
    // hidden as well.
    EXPECT_EQ(run.responses[9]["active"], false);
    EXPECT_EQ(run.responses[10]["active"], true);
    // Still page 1: a drag of 120 pixels springs back where one of 320 turns the page, so the
    // threshold lies between the two.
    EXPECT_EQ(run.responses[13]["sprite"], "PROJ_17");
    // Two more full drags led from page 1 to page 3. Its ninth and last cell is of another series
    // than its first, which is PROJ_CH_1.
    EXPECT_EQ(run.responses[18]["sprite"], "PROJ_LMT_1");
    EXPECT_EQ(run.responses[19]["active"], false);  // page 3 has nine cells
    EXPECT_EQ(run.responses[20]["active"], false);
    EXPECT_EQ(run.responses[23]["sprite"], "PROJ_CH_1");
    // The contents rest at x 0 even on page 3, so their position does not tell the page; that is
    // why the checks above read sprites. The tolerance is one unit.
    EXPECT_NEAR(run.responses[24]["anchoredPosition"][0].get<double>(), 0, 1);  // back in place
}

TEST(HomeScreens, ARandomUnlockPaysRevealsTheItemAndIsKeptInTheSave) {
    // Must outlive both runs, since the second one reads the save that the first leaves here.
    TempDir dir;
    // The price is fixed at 500 by a game setting, so the sum below does not depend on the default
    // price.
    const auto run =
        RunSim({"--data-dir", dir.path().string(), "--lang", "en", "--game-setting", "ItemRandomUnlockPrice=500"},
               Lines({{{"cmd", "set_profile"}, {"profile", {{"Coin", 1200}}}},
                      Step(2.5),
                      Click("itemsBtn"),
                      Step(0.5),
                      Click("unlockBtn"),
                      Step(1.2),
                      kState,
                      Find("NewItemUI/titleTxt"),
                      Click("equipBtn"),
                      kState,
                      Click("itemsCloseBtn"),
                      kState,
                      {{"cmd", "quit"}}}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 13u) << run.stderrText;
    const json& revealed = run.responses[6];
    // 1200 coins less the price of 500.
    EXPECT_EQ(revealed["profile"]["Coin"], 700);
    const json& owned = revealed["profile"]["projectileItemInfos"];
    // The first projectile, owned from the start, and the one just bought.
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned["PROJ_1"]["isLocked"], false);
    // The draw is random and no seed is given, so the new item's id is found as the one key that
    // is not PROJ_1.
    std::string id;
    for (const auto& [key, value] : owned.items())
        if (key != "PROJ_1") id = key;
    // On a const json object, operator[] with a missing key is undefined. The assertion of two
    // entries makes this lookup valid, as one of them must then have set id.
    EXPECT_EQ(owned[id]["isLocked"], false);
    EXPECT_EQ(id.rfind("PROJ_", 0), 0u);
    // Skips the five characters of "PROJ_", so "PROJ_12" gives 12. An id of another series, such
    // as "PROJ_LMT_1", makes stoi throw, which fails the test as well.
    EXPECT_LE(std::stoi(id.substr(5)), 16) << "drawn from the first page";
    EXPECT_EQ(run.responses[7]["text"], "New item!");
    EXPECT_EQ(run.responses[9]["profile"]["CurEquipedProjID"], id);
    // The equip button both equips the item and closes the reveal; no other request closes that
    // panel.
    bool revealOpen = false;
    for (const json& name : run.responses[9]["openPanels"]) revealOpen = revealOpen || name == "NewItemUI";
    EXPECT_FALSE(revealOpen);
    bool itemsOpen = false;
    for (const json& name : run.responses[11]["openPanels"]) itemsOpen = itemsOpen || name == "ItemsUI";
    EXPECT_FALSE(itemsOpen);
    // The next run reads it back.
    const auto again = RunSim({"--data-dir", dir.path().string()}, Lines({kState}));
    // This run gets neither set_profile nor the price setting, so the 700 coins and the unlocked
    // item can only come from the save.
    ASSERT_EQ(again.responses.size(), 1u) << again.stderrText;
    EXPECT_EQ(again.responses[0]["profile"]["Coin"], 700);
    EXPECT_EQ(again.responses[0]["profile"]["projectileItemInfos"][id]["isLocked"], false);
}

TEST(HomeScreens, SettingsShowTheBuildsVersionAndNoIdBeforeASignIn) {
    const auto run = RunSim({"--lang", "en"}, Lines({Step(2.5), Click("settingBtn"), Find("appVersionTxt"),
                                                     Find("idTxt"), Click("sfxOffBtn"), Find("sfxOffBtnCheckIcon"),
                                                     Find("sfxOnBtnCheckIcon"), Click("settingCloseBtn"), kState}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 9u) << run.stderrText;
    // The screen puts "v" before the same version string that --version prints after "quorvane ".
    EXPECT_EQ(run.responses[2]["text"], std::string("v") + QV_APP_VERSION);
    EXPECT_EQ(run.responses[3]["text"], "");
    // The two check marks work as a pair: pressing off must show its own mark and also clear the
    // one for on.
    EXPECT_EQ(run.responses[5]["active"], true);
    EXPECT_EQ(run.responses[6]["active"], false);
    for (const json& name : run.responses[8]["openPanels"]) EXPECT_NE(name, "SettingUI");
}

TEST(HomeScreens, RankingOfflineSaysItNeedsTheGameServerAndHowToStartWithOneInTheirLanguage) {
    struct Case {
        const char* lang;
        const char* message;
    };
    // Case is written out for each entry because a range-for over a braced list needs elements of
    // one deducible type.
    for (const Case& c : {Case{"en",
                               "The leaderboards come from the game server.\n\rStart the game with one:\n\r"
                               "quorvane --server http://HOST:PORT"},
                          Case{"ko",
                               "리더보드는 게임 서버에 있습니다.\n\r서버와 함께 시작하세요:\n\r"
                               "quorvane --server http://HOST:PORT"}}) {
        // The language is a start option, so each one needs a sim of its own. No --server is
        // given, which is what makes the game offline.
        const auto run = RunSim({"--lang", c.lang}, Lines({Step(2.5), Click("rankingBtn"), kState}));
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_EQ(run.responses.size(), 3u) << run.stderrText;
        const json& box = run.responses[2]["overlay"]["messageBox"];
        EXPECT_EQ(box["open"], true) << c.lang;
        EXPECT_EQ(box["message"], c.message);
    }
}

TEST(HomeScreens, OfflineTheClaimSaysItNeedsTheGameServerAndDuringTheCooldownAPressDoesNothing) {
    // With a cooldown of 75 minutes, 10 minutes 5 seconds ago leaves 64:55. The label shows this
    // as 01:05, hours and minutes with the begun minute counted whole. The extra five seconds keep
    // the time off the edge of a minute, and a slow run has most of a minute before the label
    // changes.
    const std::string tenMinutesAgo = quorvane::DateTimeText::Format(
        std::chrono::system_clock::now() - std::chrono::minutes(10) - std::chrono::seconds(5), "MM/dd/yyyy HH:mm:ss");
    const auto run = RunSim({"--lang", "en", "--game-setting", "TimeRewardTurm=75"},
                            Lines({Step(2.5),
                                   Find("rewardBtnLabel"),
                                   Click("rewardBtn"),
                                   kState,
                                   Click("yesBtn"),
                                   {{"cmd", "set_profile"}, {"profile", {{"LastRewardedTime", tenMinutesAgo}}}},
                                   Step(1.1),
                                   Find("rewardBtnLabel"),
                                   Find("rewardBtn"),
                                   Click("rewardBtn"),
                                   kState}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 11u) << run.stderrText;
    EXPECT_EQ(run.responses[1]["text"], "");  // never claimed: ready
    const json& offline = run.responses[3]["overlay"];
    EXPECT_EQ(offline["messageBox"]["open"], true);
    EXPECT_EQ(offline["messageBox"]["message"],
              "The time reward comes from the game server.\n\rStart the game with one:\n\rquorvane --server "
              "http://HOST:PORT");
    // The refused claim leaves no lock on the screen and, as the next check shows, no claim time,
    // so the cooldown has not begun.
    EXPECT_EQ(offline["screenLock"]["open"], false);
    EXPECT_EQ(run.responses[3]["profile"]["LastRewardedTime"], nullptr);
    EXPECT_EQ(run.responses[7]["text"], "01:05");
    // The greyed material marks the cooldown, but the button is still there to be pressed, and the
    // next request does so.
    EXPECT_EQ(run.responses[8]["material"], "SpriteGrayScale");
    const json& cooling = run.responses[10];
    // The yesBtn click must have closed the first message box, or that box would still count as
    // open here.
    EXPECT_EQ(cooling["overlay"]["messageBox"]["open"], false);
    EXPECT_EQ(cooling["overlay"]["screenLock"]["open"], false);
    // The press must not restart the cooldown either: the time is still the one set through the
    // profile.
    EXPECT_EQ(cooling["profile"]["LastRewardedTime"], tenMinutesAgo);
}

TEST(HomeScreens, ADragNeedsTwoPointsOnTheCanvasAndAFrameCount) {
    struct Case {
        json req;
        std::string error;
    };
    // Each request has one fault: a missing point, a point with one number, a coordinate that is
    // text, and frame counts just below, between and just above the whole numbers from 1 to 600.
    const Case cases[] = {
        {{{"cmd", "drag"}, {"to", {1, 1}}}, "\"from\" must be [x, y] in canvas pixels"},
        {{{"cmd", "drag"}, {"from", {1, 1}}, {"to", {1}}}, "\"to\" must be [x, y] in canvas pixels"},
        {{{"cmd", "drag"}, {"from", {"a", 1}}, {"to", {1, 1}}}, "\"from\" must be [x, y] in canvas pixels"},
        {{{"cmd", "drag"}, {"from", {1, 1}}, {"to", {1, 1}}, {"frames", 0}},
         "\"frames\" must be a whole number from 1 to 600"},
        {{{"cmd", "drag"}, {"from", {1, 1}}, {"to", {1, 1}}, {"frames", 2.5}},
         "\"frames\" must be a whole number from 1 to 600"},
        {{{"cmd", "drag"}, {"from", {1, 1}}, {"to", {1, 1}}, {"frames", 601}},
         "\"frames\" must be a whole number from 1 to 600"},
    };
    std::vector<json> requests;
    for (const Case& c : cases) requests.push_back(c.req);
    // Well formed, but its end at x 2000 lies off the canvas, so it is refused by a different rule
    // than the cases above.
    requests.push_back({{"cmd", "drag"}, {"from", {10, 10}}, {"to", {2000, 10}}});
    requests.push_back({{"cmd", "drag"}, {"from", {540, 960}}, {"to", {600, 960}}, {"frames", 3}});
    const auto run = RunSim({}, Lines(requests));
    // A refused request does not end the sim: it answers with an error, goes on reading and still
    // exits 0.
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), requests.size()) << run.stderrText;
    // The responses come in the order of the requests, so the first six match the cases by index,
    // number 6 is the drag off the canvas and the last is the valid one.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(run.responses[i]["ok"], false) << i;
        EXPECT_EQ(run.responses[i].value("error", ""), cases[i].error) << i;
        EXPECT_EQ(run.responses[i].contains("frame"), false) << "no frame ran";
    }
    const json& outside = run.responses[std::size(cases)];
    EXPECT_EQ(outside["ok"], false);
    EXPECT_NE(outside.value("error", "").find("outside the canvas"), std::string::npos);
    const json& good = run.responses.back();
    EXPECT_EQ(good["ok"], true);
    // One frame for the press and three for the movement. The sum also shows that none of the
    // seven refused requests before it moved the game on, since the count runs from the start of
    // the sim.
    EXPECT_EQ(good["frame"], 4) << "down, then three frames of movement ending with the finger up";
}

}  // namespace
