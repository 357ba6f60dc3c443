// Screens tried as a player would through the automation protocol: what a
// touch on a message box does to the game beneath it, the quit prompt's answers,
// and the first projectile of a player who plays without signing in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

using nlohmann::json;
using testing_support::Lines;
using testing_support::RunSim;

namespace {

json Step(int frames) { return {{"cmd", "step"}, {"frames", frames}}; }
json Tap(int x, int y) { return {{"cmd", "tap"}, {"x", x}, {"y", y}}; }
const json kState = {{"cmd", "state"}};
const json kBack = {{"cmd", "key"}, {"key", "back"}};

// A first classic game, its opening tutorial tapped away: the first stage is live,
// five projectiles held and none in flight.
std::vector<json> IntoTheFirstStage() {
    return {Step(150), {{"cmd", "click"}, {"name", "gameStartBtn"}}, Step(150), Tap(540, 960), Step(30)};
}

struct TouchOnTheQuitPrompt {
    const char* what;
    int x, y;
    const char* hit;  // the element the touch lands on
    bool boxStaysOpen;
};

// The back key asks whether to quit, in the middle of a stage. Whatever the
// player touches on that box, the touch answers the box and is not a shot.
TEST(QaScreens, ATouchOnTheQuitPromptDuringPlayFiresNoProjectile) {
    const TouchOnTheQuitPrompt cases[] = {
        {"the no button", 730, 730, "noBtn", false},
        {"the box's frame", 540, 960, "Frame", true},
    };
    for (const TouchOnTheQuitPrompt& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<json> requests = IntoTheFirstStage();
        requests.insert(requests.end(), {kState, kBack, Tap(c.x, c.y), Step(2), kState});
        const auto run = RunSim({"--lang", "en"}, Lines(requests));
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_EQ(run.responses.size(), requests.size()) << run.stderrText;
        const json& before = run.responses[5];
        ASSERT_EQ(before["game"]["IsPlaying"], true);
        ASSERT_EQ(before["game"]["heldProjectiles"], 5) << "the stage is live before the back key";
        ASSERT_EQ(run.responses[7]["hit"], c.hit) << "the touch lands on the quit prompt";
        const json& after = run.responses[9];
        EXPECT_EQ(after["overlay"]["messageBox"]["open"], c.boxStaysOpen);
        EXPECT_EQ(after["game"]["heldProjectiles"], 5);
        EXPECT_TRUE(after["game"]["flyingProjectiles"].empty()) << after["game"]["flyingProjectiles"].dump();
        EXPECT_EQ(after["game"]["gameOverCount"], 0);
    }
}

// A touch on the open field in the same stage still fires: only a touch that a
// panel takes is kept from the game.
TEST(QaScreens, ATouchOnTheOpenFieldDuringPlayStillFires) {
    std::vector<json> requests = IntoTheFirstStage();
    requests.insert(requests.end(), {Tap(540, 960), Step(1), kState});
    const auto run = RunSim({"--lang", "en"}, Lines(requests));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), requests.size()) << run.stderrText;
    EXPECT_TRUE(run.responses[5]["hit"].is_null());
    EXPECT_EQ(run.responses[7]["game"]["heldProjectiles"], 4);
}

// A player who never signs in owns the projectile every player starts with:
// the items screen shows it as owned, and the random unlock of the first page
// never sells it to them; once the other fifteen are bought the page is done.
TEST(QaScreens, WithoutASignInTheFirstProjectileIsOwnedAndNeverSoldAgain) {
    const int price = 100;
    std::vector<json> requests = {{{"cmd", "set_profile"}, {"profile", {{"Coin", 100 * price}}}},
                                  Step(150),
                                  {{"cmd", "click"}, {"name", "itemsBtn"}},
                                  Step(30),
                                  {{"cmd", "find"}, {"name", "itemCell_0/itemImg"}},
                                  {{"cmd", "find"}, {"name", "itemCell_0/itemClassTxt"}},
                                  {{"cmd", "find"}, {"name", "curEquipItemImg"}}};
    for (int i = 0; i < 15; ++i)
        requests.insert(requests.end(), {{{"cmd", "click"}, {"name", "unlockBtn"}},
                                         Step(45),
                                         {{"cmd", "click"}, {"name", "NewItemUI/skipBtn"}},
                                         Step(2)});
    requests.insert(requests.end(), {kState, {{"cmd", "click"}, {"name", "unlockBtn"}}, Step(45), kState});
    const auto run =
        RunSim({"--lang", "en", "--game-setting", "ItemRandomUnlockPrice=" + std::to_string(price)}, Lines(requests));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), requests.size()) << run.stderrText;
    for (const json& r : run.responses) ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(run.responses[4]["sprite"], "PROJ_1");
    EXPECT_EQ(run.responses[4]["color"], json::array({1.0, 1.0, 1.0, 1.0})) << "owned, not a dark silhouette";
    EXPECT_EQ(run.responses[5]["text"], "Normal");
    EXPECT_EQ(run.responses[6]["color"], json::array({1.0, 1.0, 1.0, 1.0})) << "the equipped item is owned";
    const size_t bought = run.responses.size() - 4;
    const json& allBought = run.responses[bought];
    EXPECT_EQ(allBought["profile"]["Coin"], 100 * price - 15 * price);
    const json& owned = allBought["profile"]["projectileItemInfos"];
    for (int n = 1; n <= 16; ++n) {
        const std::string id = "PROJ_" + std::to_string(n);
        ASSERT_TRUE(owned.contains(id)) << id;
        EXPECT_EQ(owned[id]["isLocked"], false) << id;
    }
    const json& last = run.responses.back();
    EXPECT_EQ(last["overlay"]["messageBox"]["open"], true);
    EXPECT_EQ(last["overlay"]["messageBox"]["message"], "Every item on this page is already unlocked.");
    EXPECT_EQ(last["profile"]["Coin"], allBought["profile"]["Coin"]) << "nothing left on the page to pay for";
}

// The quit prompt's yes ends the run as quit does: the answer to the click is
// the last line, the teardown keeps the profile, and the run exits 0. Its no
// keeps the game going.
TEST(QaScreens, TheQuitPromptsYesEndsTheRunAndItsNoKeepsItGoing) {
    struct Answer {
        const char* button;
        bool quits;
    };
    for (const Answer& a : {Answer{"yesBtn", true}, Answer{"noBtn", false}}) {
        SCOPED_TRACE(a.button);
        testing_support::TempDir dir;
        const std::vector<json> requests = {{{"cmd", "set_profile"}, {"profile", {{"Coin", 321}}}},
                                            Step(150),
                                            kBack,
                                            {{"cmd", "click"}, {"name", a.button}},
                                            Step(10),
                                            kState};
        const auto run = RunSim({"--data-dir", dir.path().string()}, Lines(requests));
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_EQ(run.responses.size(), a.quits ? 4u : requests.size()) << run.stderrText;
        EXPECT_EQ(run.responses[3]["ok"], true);
        if (!a.quits) { EXPECT_EQ(run.responses.back()["overlay"]["messageBox"]["open"], false); }
        const auto again = RunSim({"--data-dir", dir.path().string()}, Lines({kState}));
        ASSERT_EQ(again.responses.size(), 1u) << again.stderrText;
        EXPECT_EQ(again.responses[0]["profile"]["Coin"], 321);
    }
}

}  // namespace
