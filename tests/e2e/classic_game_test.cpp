// A whole classic game through the automation protocol: the home screen's
// start button, taps decided from `state`, the continue and result screens
// and their buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/classic_session.h"
#include "tests/support/EngineFixture.h"

using classic_e2e::json;
using classic_e2e::MessageBoxOpen;
using classic_e2e::PanelOpen;
using classic_e2e::Player;
using classic_e2e::SimSession;

namespace {

constexpr int kAllTutorials = 15;

// The packaged assets with every shield turning steadily. The packaged swing
// patterns sway through 70 degrees only, so the armies a stage leaves all land
// on one 70-degree arc of the ring and soon close it; the player here fires
// at the first gap it sees and would lose on purpose-built data only.
std::string SteadyAssets(const std::filesystem::path& dir) {
    const auto root = dir / "assets";
    std::filesystem::copy(testing_support::SourceAssets(), root, std::filesystem::copy_options::recursive);
    const auto patterns = root / "BossData" / "Patterns";
    for (const char* name : {"Spin_Swing.json", "Spin_Rush.json"})
        std::filesystem::copy_file(patterns / "Spin_Steady.json", patterns / name,
                                   std::filesystem::copy_options::overwrite_existing);
    return root.string();
}

// A sim on a data directory of its own, at home with the start button shown,
// the tutorials already seen and the profile at `level`.
// The title's review page, kept in the settings file of a game's data directory.
constexpr const char* kReviewPage = "https://quorvane.example/review";
bool KeepReviewPage(const std::filesystem::path& dataDir) {
    std::ofstream(dataDir / "config.json") << json{{"reviewUrl", kReviewPage}}.dump();
    return true;
}

struct Game {
    testing_support::TempDir dataDir;
    testing_support::TempDir assetsDir;
    const bool reviewPageKept = KeepReviewPage(dataDir.path());  // before the sim starts
    SimSession sim;
    Player player{sim};

    explicit Game(int level = 1, uint64_t seed = 3)
        : sim({"--seed", std::to_string(seed), "--data-dir", dataDir.path().string(), "--assets",
               SteadyAssets(assetsDir.path())}) {
        const json set =
            sim.Send({{"cmd", "set_profile"}, {"profile", {{"TutorialFlag", kAllTutorials}, {"Level", level}}}});
        EXPECT_EQ(set["ok"], true) << set.dump();
    }

    // Home, then the start button.
    void Start() {
        player.WaitUntil([](const json& s) { return s["game"].is_object(); }, 60, "the game manager");
        json click;
        for (int i = 0; i < 60 * 10; ++i) {
            click = sim.Click("gameStartBtn");
            if (click["ok"] == true) break;
            sim.Step(5);
        }
        ASSERT_EQ(click["ok"], true) << click.dump() << sim.StdErr();
    }

    // Plays stages `from`..`to`; the state at the start of play of each, by stage.
    std::map<int, json> Play(int from, int to) {
        std::map<int, json> atStart;
        for (int stage = from; stage <= to; ++stage) {
            json s = player.WaitForPlay();
            EXPECT_EQ(s["game"]["StageLevel"], stage) << s["game"].dump();
            atStart[stage] = s;
            const json after = player.PlayStage(stage);
            EXPECT_EQ(after["game"]["gameOverCount"], s["game"]["gameOverCount"]) << "lost stage " << stage;
            if (after["game"]["gameOverCount"] != s["game"]["gameOverCount"]) break;
        }
        return atStart;
    }

    // Clicks the button until the panel that holds it has closed (a panel may
    // ignore its buttons while it comes in). False when it never closes.
    bool ClickToClose(const std::string& button, const std::string& panel) {
        json click;
        for (int i = 0; i < 120; ++i) {
            click = sim.Click(button);  // an error while the button is still hidden
            sim.Step(4);
            if (!PanelOpen(sim.State(), panel)) return true;
        }
        ADD_FAILURE() << button << " did not close " << panel << ": " << click.dump();
        return false;
    }

    json WaitForPanel(const std::string& name, int maxFrames = 60 * 10) {
        return player.WaitUntil([&](const json& s) { return PanelOpen(s, name); }, maxFrames, name.c_str());
    }

    // The result screen with its buttons shown.
    json WaitForResult() {
        WaitForPanel("IngameResultUI");
        return player.WaitUntil(
            [&](const json&) {
                return sim.Send({{"cmd", "find"}, {"name", "retryBtn"}}).value("active", false) &&
                       sim.Send({{"cmd", "find"}, {"name", "homeBtn"}}).value("active", false);
            },
            60 * 5, "the result buttons");
    }

    std::vector<json> Events() {
        std::vector<json> out;
        std::ifstream in(dataDir.path() / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line, nullptr, false));
        return out;
    }
};

// The reward projectile of a boss-stage look ("boss_1_3" unlocks "PROJ_BOSS_3"; "boss_2_*" nothing).
std::string RewardOf(const std::string& bossKey) {
    const std::string prefix = "boss_1_";
    return bossKey.rfind(prefix, 0) == 0 ? "PROJ_BOSS_" + bossKey.substr(prefix.size()) : "";
}

TEST(ClassicGame, StagesFollowTheSixStageRhythmAndTheLookChangesOnlyAfterABossStage) {
    Game game;
    game.Start();
    const json home = game.sim.State();
    const int coinsAtStart = home["profile"]["Coin"].get<int>();
    const int expAtStart = home["profile"]["CurExp"].get<int>();

    auto stages = game.Play(1, 6);
    ASSERT_EQ(stages.size(), 6u);
    const json seventh = game.player.WaitForPlay();
    ASSERT_EQ(seventh["game"]["StageLevel"], 7);
    stages[7] = seventh;

    const std::vector<int> types = {0, 0, 1, 0, 0, 2, 0};
    for (int stage = 1; stage <= 7; ++stage) {
        const json& g = stages[stage]["game"];
        EXPECT_EQ(g["CurStageType"], types[stage - 1]) << "stage " << stage;
        EXPECT_EQ(g["MaxBulletCount"], g["MaxBossHp"].get<int>() + g["MaxMonsterHp"].get<int>()) << "stage " << stage;
        EXPECT_EQ(g["heldProjectiles"], g["MaxBulletCount"]) << "stage " << stage;
        EXPECT_EQ(g["monster"].is_object(), stage == 6) << "stage " << stage;
        EXPECT_EQ(g["boss"]["isGoldBoss"], stage == 3) << "stage " << stage;
    }
    // the bonus stage: the gold look, one coin per hit
    const json& bonus = stages[3]["game"];
    EXPECT_EQ(bonus["CurBossTemplateKey"], "boss_3_1");
    const int bonusHits = bonus["MaxBossHp"].get<int>();
    EXPECT_EQ(stages[4]["game"]["CurTakeGold"].get<int>() - bonus["CurTakeGold"].get<int>(), bonusHits);
    EXPECT_EQ(stages[4]["profile"]["Coin"].get<int>() - stages[3]["profile"]["Coin"].get<int>(), bonusHits);
    EXPECT_EQ(stages[7]["profile"]["Coin"].get<int>() - coinsAtStart, bonusHits);

    // normal stages 1, 2, 4 and 5 share one look; stage 7 has the next one
    const json look = stages[1]["game"]["CurBossTemplateKey"];
    for (int stage : {2, 4, 5}) EXPECT_EQ(stages[stage]["game"]["CurBossTemplateKey"], look) << "stage " << stage;
    EXPECT_NE(stages[7]["game"]["CurBossTemplateKey"], look);
    EXPECT_EQ(stages[7]["game"]["CurNormalStageBossTemplateKeyIdx"],
              stages[5]["game"]["CurNormalStageBossTemplateKeyIdx"].get<int>() + 1);

    // the boss stage: a class-drawn look with the monster of the shared look, won on the boss's hits
    const json& boss = stages[6]["game"];
    EXPECT_NE(boss["CurBossTemplateKey"], look);
    EXPECT_NE(boss["CurBossTemplateKey"], "boss_3_1");
    EXPECT_FALSE(boss["CurMonsterTemplateKey"].get<std::string>().empty());
    EXPECT_GT(boss["MaxMonsterHp"].get<int>(), 0);
    EXPECT_EQ(stages[7]["game"]["ClearedBossIds"], json::array({boss["CurBossTemplateKey"]}));
    EXPECT_TRUE(stages[7]["game"]["monster"].is_null());
    // 40 experience for the boss (level 1 keeps it: 200 are needed)
    EXPECT_EQ(stages[7]["profile"]["CurExp"].get<int>() - expAtStart, 40);
    EXPECT_EQ(stages[7]["profile"]["Level"], 1);

    // lose stage 7, give up the continue: the boss's reward is unlocked
    game.player.LoseStage();
    game.WaitForPanel("IngameContinueUI");
    ASSERT_TRUE(game.ClickToClose("skipBtn", "IngameContinueUI"));
    const std::string reward = RewardOf(boss["CurBossTemplateKey"].get<std::string>());
    if (!reward.empty()) {
        // the one item unlocked is revealed once, before the result screen
        const json reveal = game.WaitForPanel("NewItemUI");
        EXPECT_FALSE(PanelOpen(reveal, "IngameResultUI"));
        EXPECT_EQ(reveal["newItems"], json::array());
        ASSERT_TRUE(game.ClickToClose("skipBtn", "NewItemUI"));
        game.sim.Step(2);
        EXPECT_FALSE(PanelOpen(game.sim.State(), "NewItemUI"));
    }
    const json result = game.WaitForResult();
    const json& items = result["profile"]["projectileItemInfos"];
    if (!reward.empty()) { EXPECT_TRUE(items.contains(reward)) << items.dump(); }
    EXPECT_EQ(result["game"]["gameOverCount"], 1);
    EXPECT_EQ(result["game"]["IsPlaying"], true);
}

TEST(ClassicGame, AMissOnStageThreeEndsTheGameStraightToTheResult) {
    Game game;
    game.Start();
    game.Play(1, 2);
    game.player.WaitForPlay();
    const json lost = game.player.LoseStage();
    EXPECT_EQ(lost["game"]["StageLevel"], 3);
    // no continue offer: the result comes
    const json result = game.player.WaitUntil(
        [](const json& s) { return PanelOpen(s, "IngameResultUI") || PanelOpen(s, "IngameContinueUI"); }, 60 * 10,
        "the result screen");
    EXPECT_TRUE(PanelOpen(result, "IngameResultUI"));
    EXPECT_FALSE(PanelOpen(result, "IngameContinueUI"));
    EXPECT_EQ(result["game"]["gameOverCount"], 1);
    EXPECT_EQ(result["game"]["usedSecondLife"], false);
    EXPECT_EQ(result["prefs"]["MAX_SCORE"], result["game"]["CurScore"]);
    const auto events = game.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "classic_game_over_1_30");
    EXPECT_EQ(events[0]["fields"], (json{{"stage", "1-3"}, {"play_count", "1-3"}}));

    // retry: a new game from stage 1 with the score and coins taken at 0
    game.WaitForResult();
    ASSERT_TRUE(game.ClickToClose("retryBtn", "IngameResultUI"));
    const json again = game.player.WaitForPlay();
    EXPECT_EQ(again["game"]["StageLevel"], 1);
    EXPECT_EQ(again["game"]["CurScore"], 0);
    EXPECT_EQ(again["game"]["CurTakeGold"], 0);
    EXPECT_EQ(again["game"]["ClearedBossIds"], json::array());
}

TEST(ClassicGame, ALossOnStageFiveIsContinuedOnceThenTheGameEnds) {
    Game game;
    game.Start();
    game.Play(1, 4);
    const json before = game.player.WaitForPlay();
    ASSERT_EQ(before["game"]["StageLevel"], 5);
    const json lost = game.player.LoseStage();
    const int score = lost["game"]["CurScore"].get<int>();
    ASSERT_GT(score, 0);

    const json offer = game.WaitForPanel("IngameContinueUI");
    EXPECT_EQ(offer["game"]["usedSecondLife"], true);
    // the best score is stored at the loss, before any answer
    EXPECT_EQ(offer["prefs"]["MAX_SCORE"], score);
    EXPECT_EQ(offer["game"]["MaxScore"], score);
    // Bonus points still flying to the score when the stage was lost land meanwhile.
    game.sim.StepSeconds(3);
    const int kept = game.sim.Send({{"cmd", "state"}})["game"]["CurScore"].get<int>();
    EXPECT_GE(kept, score);
    ASSERT_TRUE(game.ClickToClose("continueBtn", "IngameContinueUI"));

    // the same stage again: definition and look, score and coins kept, combo 0
    const json replay = game.player.WaitForPlay();
    const json& g = replay["game"];
    EXPECT_EQ(g["StageLevel"], 5);
    EXPECT_EQ(g["CurBossTemplateKey"], before["game"]["CurBossTemplateKey"]);
    EXPECT_EQ(g["MaxBulletCount"], before["game"]["MaxBulletCount"]);
    EXPECT_EQ(g["MaxBossHp"], before["game"]["MaxBossHp"]);
    EXPECT_EQ(g["heldProjectiles"], g["MaxBulletCount"]);
    EXPECT_EQ(g["boss"]["hitCount"], 0);
    EXPECT_EQ(g["CurScore"], kept);
    EXPECT_EQ(g["CurTakeGold"], before["game"]["CurTakeGold"]);
    EXPECT_EQ(g["CurCombo"], 0);
    EXPECT_EQ(g["lastStageLevel"], 4);

    // a second loss with no last-life effect (level 1) ends the game
    game.player.LoseStage();
    const json result = game.player.WaitUntil(
        [](const json& s) { return PanelOpen(s, "IngameResultUI") || PanelOpen(s, "IngameContinueUI"); }, 60 * 10,
        "the result screen");
    EXPECT_TRUE(PanelOpen(result, "IngameResultUI"));
    EXPECT_FALSE(PanelOpen(result, "IngameContinueUI"));
    EXPECT_EQ(result["game"]["gameOverCount"], 2);
    EXPECT_EQ(result["game"]["usedLastLife"], false);
    const auto events = game.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "classic_game_over_1_30");
    EXPECT_EQ(events[0]["fields"], (json{{"stage", "4-6"}, {"play_count", "1-3"}}));

    // home: the character back at its home place, no game playing
    game.WaitForResult();
    ASSERT_TRUE(game.ClickToClose("homeBtn", "IngameResultUI"));
    const json home = game.player.WaitUntil([](const json& s) { return s["uiMode"] == 0; }, 60 * 5, "home");
    EXPECT_EQ(home["game"]["IsPlaying"], false);
}

// Plays a game at level 2 to stage 6 and loses there (after the continue is given up).
json PlayToStageSixAndLose(Game& game) {
    game.Play(1, 5);
    game.player.WaitForPlay();
    game.player.LoseStage();
    game.WaitForPanel("IngameContinueUI");
    EXPECT_TRUE(game.ClickToClose("skipBtn", "IngameContinueUI"));
    game.WaitForPanel("IngameResultUI");
    return game.player.WaitUntil([](const json& s) { return MessageBoxOpen(s) || PanelOpen(s, "IngameResultUI"); },
                                 60 * 3, "the result");
}

TEST(ClassicGame, TheReviewPromptShowsOncePerProfileWhicheverButtonIsPressed) {
    for (const char* button : {"noBtn", "yesBtn"}) {
        SCOPED_TRACE(button);
        Game game(2);
        game.Start();
        const json ended = PlayToStageSixAndLose(game);
        const json prompt = game.player.WaitUntil(MessageBoxOpen, 60 * 3, "the review prompt");
        ASSERT_TRUE(MessageBoxOpen(prompt));
        // the offer is marked as made before the answer
        EXPECT_EQ(prompt["profile"]["UserEventFlag"].get<int>() & 1, 1);
        const int coins = prompt["profile"]["Coin"].get<int>();
        ASSERT_EQ(game.sim.Click(button)["ok"], true) << game.sim.StdErr();
        const json answered = game.player.WaitUntil([](const json& s) { return !MessageBoxOpen(s); }, 60 * 2, "closed");
        if (std::string(button) == "yesBtn") {
            EXPECT_EQ(answered["profile"]["Coin"].get<int>(), coins + 100);
            ASSERT_EQ(answered["openedUrls"].size(), 1u);
            EXPECT_EQ(answered["openedUrls"][0], kReviewPage) << "the title's review page, not a phone store";
            continue;
        }
        EXPECT_EQ(answered["profile"]["Coin"].get<int>(), coins);
        EXPECT_TRUE(answered["openedUrls"].empty());

        // a second game past stage 6: no prompt
        game.WaitForResult();
        ASSERT_TRUE(game.ClickToClose("retryBtn", "IngameResultUI"));
        PlayToStageSixAndLose(game);
        game.WaitForResult();
        const json later = game.sim.StepSeconds(2);
        EXPECT_FALSE(MessageBoxOpen(game.sim.State()));
    }
}

}  // namespace
