// Classic games played through the automation protocol as a player would,
// for the turns of a game that are easy to get wrong when put together: a
// continue on a boss stage and what comes after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/classic_session.h"
#include "tests/support/EngineFixture.h"

using classic_e2e::json;
using classic_e2e::PanelOpen;
using classic_e2e::Player;
using classic_e2e::SimSession;

namespace {

constexpr int kAllTutorials = 15;

// A sim on a data directory of its own with the packaged assets, the
// tutorials already seen and the profile at `level`.
struct QaGame {
    testing_support::TempDir dataDir;
    SimSession sim;
    Player player{sim};

    explicit QaGame(uint64_t seed, int level = 1)
        : sim({"--seed", std::to_string(seed), "--data-dir", dataDir.path().string()}) {
        const json set =
            sim.Send({{"cmd", "set_profile"}, {"profile", {{"TutorialFlag", kAllTutorials}, {"Level", level}}}});
        EXPECT_EQ(set["ok"], true) << set.dump();
    }

    // Home, then the start button.
    void Start() {
        json click;
        for (int i = 0; i < 60 * 10; ++i) {
            click = sim.Click("gameStartBtn");
            if (click["ok"] == true) break;
            sim.Step(5);
        }
        ASSERT_EQ(click["ok"], true) << click.dump() << sim.StdErr();
    }

    // The built-in player plays on until play of stage `stage` can begin.
    json AutoplayTo(int stage) {
        EXPECT_EQ(sim.Send({{"cmd", "autoplay"}, {"on", true}})["ok"], true);
        const json s =
            player.WaitUntil([&](const json& st) { return st["game"]["StageLevel"] == stage && Player::CanFire(st); },
                             60 * 240, "play of the stage");
        EXPECT_EQ(sim.Send({{"cmd", "autoplay"}, {"on", false}})["ok"], true);
        return player.WaitForPlay();
    }

    // Clicks the button until the panel that holds it has closed (a panel may
    // ignore its buttons while it comes in). False when it never closes.
    bool ClickToClose(const std::string& button, const std::string& panel) {
        json click;
        for (int i = 0; i < 120; ++i) {
            click = sim.Click(button);
            sim.Step(4);
            if (!PanelOpen(sim.State(), panel)) return true;
        }
        ADD_FAILURE() << button << " did not close " << panel << ": " << click.dump();
        return false;
    }
};

// The look of the normal stages moves on by one each time a boss stage's units
// are spawned: a boss stage lost and continued moves it on again when it is
// replayed, so the normal stages after it skip a look.
TEST(QaGame, AContinuedBossStageMovesTheNormalLookOnAgainWhenItIsReplayed) {
    constexpr int kNormalLooks = 8;  // the designed normal-stage looks
    for (const uint64_t seed : {3u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        QaGame game(seed);
        game.Start();
        const json fifth = game.AutoplayTo(5);
        const int fifthIdx = fifth["game"]["CurNormalStageBossTemplateKeyIdx"].get<int>();
        const json sixth = game.AutoplayTo(6);
        ASSERT_EQ(sixth["game"]["CurStageType"], 2);
        const int lookIdx = sixth["game"]["CurNormalStageBossTemplateKeyIdx"].get<int>();
        EXPECT_EQ(lookIdx, (fifthIdx + 1) % kNormalLooks);

        game.player.LoseStage();
        game.player.WaitUntil([](const json& s) { return PanelOpen(s, "IngameContinueUI"); }, 60 * 10,
                              "the continue screen");
        ASSERT_TRUE(game.ClickToClose("continueBtn", "IngameContinueUI"));
        const json replay = game.player.WaitForPlay();
        ASSERT_EQ(replay["game"]["StageLevel"], 6);
        EXPECT_EQ(replay["game"]["CurBossTemplateKey"], sixth["game"]["CurBossTemplateKey"]);
        EXPECT_EQ(replay["game"]["CurMonsterTemplateKey"], sixth["game"]["CurMonsterTemplateKey"]);
        EXPECT_EQ(replay["game"]["CurNormalStageBossTemplateKeyIdx"], (lookIdx + 1) % kNormalLooks);

        const json seventh = game.AutoplayTo(7);
        EXPECT_EQ(seventh["game"]["CurNormalStageBossTemplateKeyIdx"], (lookIdx + 1) % kNormalLooks);
        EXPECT_NE(seventh["game"]["CurBossTemplateKey"], fifth["game"]["CurBossTemplateKey"]);
    }
}

}  // namespace
