// The game by keys alone, as a player without a mouse or with a single switch
// plays it: the focus of the UI (engine/ui/UIFocus) moved with the arrows and
// Tab, Enter pressing what it is on (and firing in play, where there is
// nothing to press), the back key answering dialogs and message boxes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/classic_session.h"

namespace {

using classic_e2e::MessageBoxOpen;
using classic_e2e::PanelOpen;
using classic_e2e::Player;
using classic_e2e::SimSession;
using nlohmann::json;

std::string Focused(const json& state) {
    const json& f = state["focus"];
    return f.is_object() && f["name"].is_string() ? f["name"].get<std::string>() : "(none)";
}

// One switch (Enter): it starts the game from home (the focus sits on START),
// answers the tutorial's pages, fires, and on the result screen retries. Then
// the keys go home from the result screen, where the switch would start again.
TEST(KeyboardPlay, OneSwitchPlaysAWholeGameAndTheKeysGoHomeFromTheResult) {
    SimSession sim({"--seed", "1", "--lang", "en"});
    sim.StepSeconds(3);  // the home buttons are in
    sim.Key("enter");
    json s = sim.State();
    ASSERT_EQ(s["uiMode"], 1) << "the switch pressed START: " << s["focus"].dump();
    EXPECT_TRUE(s["game"]["IsPlaying"].get<bool>());

    Player player(sim);
    player.fireKey = "enter";
    s = player.PlayStage(1);  // the tutorial's pages included
    ASSERT_EQ(s["game"]["StageLevel"], 2) << "the first stage is cleared by the switch alone";
    s = player.LoseStage();

    // The result screen comes with its buttons; the focus is on retry.
    s = player.WaitUntil([](const json& st) { return PanelOpen(st, "IngameResultUI") && Focused(st) == "retryBtn"; },
                         60 * 20, "the result screen with the focus on retry");
    EXPECT_EQ(s["uiMode"], 2);
    EXPECT_TRUE(s["focus"]["visible"].get<bool>()) << "a player of keys sees where the focus is";

    // Home is reached with Tab (the next button in reading order), pressed with Enter.
    sim.Step(60);  // the result's buttons are all in
    s = sim.State();
    for (int i = 0; i < 4 && Focused(s) != "homeBtn"; ++i) {
        sim.Key("tab");
        s = sim.State();
    }
    ASSERT_EQ(Focused(s), "homeBtn") << s["focus"].dump();
    sim.Key("enter");
    s = player.WaitUntil([](const json& st) { return st["uiMode"] == 0 && Focused(st) == "gameStartBtn"; }, 60 * 5,
                         "home, with the focus back on START");
    EXPECT_FALSE(s["game"]["IsPlaying"].get<bool>());
}

// A player still pressing the fire key when the game ends reaches retry: the
// home row and the settings button pop in before the result screen opens, and
// the key must not open the level screen or the settings on the way.
TEST(KeyboardPlay, AFireKeyHeldThroughTheEndOfAGameReachesRetry) {
    SimSession sim({"--seed", "4", "--lang", "en"});
    sim.StepSeconds(2);
    sim.Send({{"cmd", "set_profile"}, {"profile", {{"Level", 1}, {"CurExp", 190}}}});
    json s = sim.State();
    bool ended = false;
    int presses = 0;
    for (; presses < 60 * 60 / 20; ++presses) {
        sim.Key("enter");
        sim.Step(20);
        s = sim.State();
        for (const char* dialog : {"LevelInfoUI", "SettingUI", "ItemsUI", "RankingUI", "ChallengeUI"})
            ASSERT_FALSE(PanelOpen(s, dialog))
                << dialog << " opened by the fire key after " << presses << " presses; focus " << s["focus"].dump();
        if (s["uiMode"] == 2) ended = true;
        // The result screen's retry takes the key: a new game starts.
        if (ended && s["uiMode"] == 1) break;
    }
    ASSERT_TRUE(ended) << "the game never ended: " << s["game"].dump();
    EXPECT_EQ(s["uiMode"], 1) << "retry was not reached; focus " << s["focus"].dump();
    EXPECT_TRUE(s["game"]["IsPlaying"].get<bool>());
}

// The quit prompt and the other message boxes, answered from the keyboard:
// Enter is the box's default (its confirming button), the arrows move between
// its buttons, and the back key answers "no" (or the one button a box has).
TEST(KeyboardPlay, MessageBoxesAndDialogsAreAnsweredFromTheKeyboard) {
    SimSession sim({"--seed", "1", "--lang", "en"});
    sim.Send({{"cmd", "set_profile"}, {"profile", {{"TutorialFlag", 15}, {"Level", 1}}}});
    sim.StepSeconds(3);

    sim.Key("back");
    json s = sim.State();
    ASSERT_TRUE(MessageBoxOpen(s));
    EXPECT_EQ(s["overlay"]["messageBox"]["message"], "Do you want to quit the game?");
    EXPECT_EQ(Focused(s), "yesBtn") << "the box's confirming button is its default";
    sim.Key("right");
    EXPECT_EQ(Focused(sim.State()), "noBtn");
    sim.Key("enter");
    s = sim.State();
    EXPECT_FALSE(MessageBoxOpen(s)) << "no: the prompt closes and the game goes on";

    sim.Key("back");
    ASSERT_TRUE(MessageBoxOpen(sim.State()));
    sim.Key("back");
    EXPECT_FALSE(MessageBoxOpen(sim.State())) << "the back key answers the quit prompt with no";

    // A box with one button: the back key presses it. (CHALLENGE at level 1 says when challenges open.)
    sim.Key("down");  // from START
    s = sim.State();
    ASSERT_EQ(Focused(s), "challengeBtn") << s["focus"].dump();
    sim.Key("enter");
    s = sim.State();
    ASSERT_TRUE(MessageBoxOpen(s));
    EXPECT_EQ(s["overlay"]["messageBox"]["message"], "Challenges open at level 2.");
    sim.Key("back");
    EXPECT_FALSE(MessageBoxOpen(sim.State()));

    // A home dialog: the focus goes into it (what lies under its dim cannot be
    // pressed), and the back key closes it.
    for (int i = 0; i < 12 && Focused(s) != "settingBtn"; ++i) {
        sim.Key("tab");
        s = sim.State();
    }
    ASSERT_EQ(Focused(s), "settingBtn");
    sim.Key("enter");
    sim.Step(20);
    s = sim.State();
    ASSERT_TRUE(PanelOpen(s, "SettingUI"));
    EXPECT_EQ(s["focus"]["path"].get<std::string>().find("GameUI/UIManager_Game/SettingUI/"), 0u) << s["focus"].dump();
    for (int i = 0; i < 12; ++i) {
        sim.Key("tab");
        EXPECT_EQ(sim.State()["focus"]["path"].get<std::string>().find("GameUI/UIManager_Game/SettingUI/"), 0u)
            << "Tab stays in the dialog";
    }
    sim.Key("back");
    sim.Step(5);
    s = sim.State();
    EXPECT_FALSE(PanelOpen(s, "SettingUI"));
    EXPECT_EQ(s["uiMode"], 0);

    // Enter on the quit prompt quits: the run ends with its teardown.
    sim.Key("back");
    const json answer = sim.Key("enter");
    EXPECT_EQ(answer["ok"], true);
    EXPECT_TRUE(sim.State().is_string()) << "the sim ended";
}

// The continue screen by keys: the focus is on continue, Enter takes it and
// the game goes on (the ad break that pays for it is closed with Enter too).
TEST(KeyboardPlay, TheContinueScreenIsAnsweredFromTheKeyboard) {
    SimSession sim({"--seed", "1", "--lang", "en"});
    sim.Send({{"cmd", "set_profile"}, {"profile", {{"TutorialFlag", 15}, {"Level", 3}}}});
    sim.Send({{"cmd", "autoplay"}, {"on", true}, {"maxStage", 4}});  // loses on stage 5, where a continue is offered
    Player player(sim);
    json s = player.WaitUntil([](const json& st) { return PanelOpen(st, "IngameContinueUI"); }, 60 * 120,
                              "the continue screen");
    sim.Send({{"cmd", "autoplay"}, {"on", false}});
    sim.Step(150);    // its buttons are in
    sim.Key("down");  // the first key shows where the focus is
    s = sim.State();
    ASSERT_EQ(Focused(s), "continueBtn") << s["focus"].dump();
    const int losses = s["game"]["gameOverCount"].get<int>();
    sim.Key("enter");
    s = player.WaitUntil([](const json& st) { return !PanelOpen(st, "IngameContinueUI"); }, 60 * 10,
                         "the continue screen to close");
    // A rewarded video may stand between: Enter closes it once its close control shows.
    for (int i = 0; i < 60 * 30 && !Player::CanFire(s); ++i) {
        if (Focused(s) == "adCloseBtn") sim.Key("enter");
        sim.Step(1);
        s = sim.State();
    }
    EXPECT_TRUE(Player::CanFire(s)) << "the lost stage plays again";
    EXPECT_EQ(s["game"]["gameOverCount"], losses);
    EXPECT_EQ(s["game"]["StageLevel"], 5);
}

}  // namespace
