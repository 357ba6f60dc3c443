// The challenge cycle run in-process: the sets of the packaged "challenge_1"
// played by their absolute levels, each stage built from its stage data, the
// continue that replays the lost stage, the cleared set reported and the next
// set offered, the 30th set sending the player home, the end of a lost game
// and its coins, the retry of the set being played, and the start refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/localization/Localization.h"
#include "engine/ui/Label.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/MonsterData.h"
#include "game/gameplay/Monster_v2.h"
#include "game/hud/IngameBossClearUI.h"
#include "game/hud/IngameContinueUI.h"
#include "game/hud/IngameResultUI.h"
#include "game/hud/IngameStageDirectorUI.h"
#include "game/hud/IngameStageUI.h"
#include "game/online/BackendClient.h"
#include "game/online/UsageEvents.h"
#include "game/screens/NewItemUI.h"
#include "game/screens/NewLevelEffectUI.h"
#include "game/screens/UserGoldUI.h"
#include "game/ui/ScreenLockUI.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/game/gameplay/support/GameplayFixture.h"
#include "tests/support/FakeBackend.h"

using namespace quorvane;
using testing_support::FakeBackend;

namespace {

// Puts each event into a vector owned by the fixture, so a test can read what was sent after the
// fact. The provider itself is handed over to UsageEvents and holds a plain pointer, so the vector
// must outlive it; TearDown takes the provider out before the fixture's members go.
struct RecordedEvents : IUsageEventsProvider {
    std::vector<std::pair<std::string, std::map<std::string, std::string>>>* out;
    explicit RecordedEvents(decltype(out) o) : out(o) {}
    void CustomEvent(const std::string& name, const std::map<std::string, std::string>& fields) override {
        out->push_back({name, fields});
    }
};

// What the cycle had chosen when play of a stage began.
struct StageSeen {
    // Levels count from 1 across the whole challenge while set indexes count from 0, so level 6
    // goes with setIdx 1.
    int level = 0;
    int setIdx = 0;
    EStageType type = EStageType::Normal;
    std::string look;
    std::string director;
    int maxBullets = 0;
    int bossHp = 0;
    int monsterHp = 0;
    bool gold = false;
    bool monster = false;
    float bossY = 0;
};

// Fixture for whole games on "challenge_1": tests start a game through gm, wait until a stage is
// in play, hit its boss out and look at what follows. Offline by default; a test that wants a
// server calls HeldBackend before it starts the game.
class ChallengeCycle : public gameplay_test::GameplayFixture {
protected:
    static constexpr const char* kId = "challenge_1";

    void SetUp() override {
        GameplayFixture::SetUp();
        // Settings come up before the data, and TearDown takes the two down in the reverse order,
        // both inside the base fixture's lifetime.
        GameSettingManager::CreateInstance();
        DataManager::CreateInstance();
        ASSERT_TRUE(DataManager::Instance()->IsReady());
        challenge = DataManager::Instance()->challengeDatas().Find(kId);
        ASSERT_TRUE(challenge);
        // The tests count on this shape: with five stages to a set, 30 sets make the levels 1 to
        // 150, and index 29 is the last set that may be started.
        ASSERT_EQ(challenge->StageSetDatas().size(), 30u);
        UsageEvents::SetProvider(std::make_unique<RecordedEvents>(&events));
        user = UserInfo::Instance();
        user->SetTutorialFlag(static_cast<ETutorialFlag>(15));
        // The refusals are told in the log, which the test runner switches off.
        logWasEnabled = engine::Log::Enabled();
        engine::Log::SetEnabled(true);
        engine::Log::SetSink([this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // Puts back the switch remembered in SetUp, so the log setting of this test does not carry
        // over into the next one.
        engine::Log::SetEnabled(logWasEnabled);
        NetworkManager::SetBackendClient(nullptr);
        UsageEvents::SetProvider(nullptr);
        DataManager::DestroyInstance();
        GameSettingManager::DestroyInstance();
        GameplayFixture::TearDown();
    }

    // Finds a stage by its absolute level, which must be at least 1. Level 25 gives set (25 - 1) /
    // 5 = 4 and stage (25 - 1) % 5 = 4, the fifth stage of the fifth set; level 6 gives set 1,
    // stage 0. It holds only for sets of five stages.
    const ChallengeStageData& StageData(int level) const {
        return challenge->StageSetDatas()[(level - 1) / 5].StageDatas()[(level - 1) % 5];
    }

    // A signed-in backend whose every call waits until the test answers it.
    testing_support::FakeBackend* HeldBackend() {
        auto owned = std::make_unique<testing_support::FakeBackend>();
        owned->holdAnswers = true;
        // The plain pointer is taken before the move, which leaves `owned` empty. NetworkManager
        // then owns the backend, so the pointer is good until another client is set, in TearDown
        // at the latest.
        testing_support::FakeBackend* backend = owned.get();
        NetworkManager::SetBackendClient(std::move(owned));
        return backend;
    }

    // Runs frames until play of a stage begins; false after `maxFrames`. The
    // stage banner's opening is noted on the way.
    bool WaitForPlay(int maxFrames = 60 * 20) {
        for (int i = 0; i < maxFrames; ++i) {
            // A stage is in play when the field is unlocked, a boss stands and the clock runs at
            // full speed. This is tested before a frame is run, so a call made during play returns
            // at once; after a clear it moves on to the next stage only because HitBossOut has
            // waited for the lock.
            if (!gm->isLocked && gm->CurBoss() && engine::Time::timeScale() == 1) return true;
            // Set here and never cleared here: a test that asks about one stage's banner must
            // reset the flag before it waits for that stage.
            if (ui->IngameStageUI()->isOpened()) bannerSeen = true;
            Frames(1);
        }
        return false;
    }
    // Takes down the state at the start of a stage, before any hit changes it. Call it right after
    // a successful WaitForPlay, as it reads through CurBoss without a check.
    StageSeen Seen() {
        StageSeen s;
        s.level = gm->StageLevel;
        s.setIdx = gm->CurChallengeSetIdx;
        s.type = gm->CurStageType;
        s.look = gm->CurBossTemplateKey;
        s.director = ui->IngameStageDirectorUI()->stageNameTxt->text();
        s.maxBullets = gm->MaxBulletCount;
        s.bossHp = gm->MaxBossHp();
        s.monsterHp = gm->MaxMonsterHp();
        s.gold = gm->CurBoss()->IsGoldBoss();
        s.monster = gm->CurMonster() != nullptr;
        s.bossY = gm->CurBoss()->transform().Position().y;
        return s;
    }
    // Clears the stage in play through the boss's hits alone; a monster on the field is left
    // unhit. The hits are dealt directly, with no projectile thrown, and no frame runs between
    // them.
    void HitBossOut() {
        Boss_v2* boss = gm->CurBoss();
        ASSERT_TRUE(boss);
        BulletAttackInfo_v2 hit;
        hit.hitPos = boss->transform().Position() + engine::Vector3{0, 3, 0};
        while (boss->hitCount < gm->MaxBossHp()) boss->Attacked(hit);
        // The lock marks the clear, and it may come some frames after the last hit, so up to 120
        // frames (2 s at 60 a second) are allowed for it.
        for (int i = 0; i < 120 && !gm->isLocked; ++i) Frames(1);
        EXPECT_TRUE(gm->isLocked) << "stage " << gm->StageLevel << " was not cleared";
    }
    // Plays from the stage in play through the boss stage of its set.
    void ClearSet() {
        // The set is remembered because the index can move on during the loop. There are two ways
        // out: after the boss stage, where the index still names the same set until the next one
        // is accepted, or when the index has changed by itself.
        const int set = gm->CurChallengeSetIdx;
        while (gm->CurChallengeSetIdx == set) {
            ASSERT_TRUE(WaitForPlay()) << "after stage " << gm->StageLevel;
            // Read before the hits, so that it tells the type of the stage being cleared and not
            // of whatever the cycle chooses next.
            const bool boss = gm->CurStageType == EStageType::Boss;
            HitBossOut();
            if (boss) return;
        }
    }
    // Steps frames, confirming a level-up panel, until `done` holds.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 60 * 20) {
        // The condition is looked at before each frame and once more after the last, so one that
        // comes true in the final frame still counts. One that already holds costs no frame.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            // A level-up depends on the experience the profile happens to have, so the panel may
            // or may not show up; closing it here lets the same wait serve both cases.
            if (ui->NewLevelEffectUI()->isOpened()) ui->NewLevelEffectUI()->Close();
            Frames(1);
        }
        return done();
    }
    bool MessageBoxOpen() const { return UIManager_Overlay::GetMessageBoxUI()->isOpened(); }

    const ChallengeDefinition* challenge = nullptr;
    UserInfo* user = nullptr;
    bool bannerSeen = false;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> events;
    std::vector<std::string> logLines;
    bool logWasEnabled = false;
};

TEST_F(ChallengeCycle, StartingTheSecondSetPlaysLevelsSixToTenEachBuiltFromItsStageData) {
    user->SetCoin(7);
    // Index 1 is the second set, whose first level is 1 * 5 + 1 = 6.
    ASSERT_TRUE(gm->StartChallengeGame(kId, 1));
    EXPECT_TRUE(gm->IsPlaying);
    EXPECT_EQ(gm->CurGameMode, EGameMode::Challenge);
    EXPECT_EQ(gm->CurChallengeId, kId);
    const float bossSpawnY = gm->BossSpawnPos->transform().Position().y;
    std::vector<StageSeen> seen;
    // Goes round once for each stage and leaves at the boss stage, the fifth. The ASSERT on
    // WaitForPlay ends the test if the next stage never comes, so the loop cannot hang there.
    for (;;) {
        bannerSeen = false;
        ASSERT_TRUE(WaitForPlay()) << "after stage " << gm->StageLevel;
        StageSeen s = Seen();
        const bool banner = bannerSeen;
        seen.push_back(s);
        SCOPED_TRACE("level " + std::to_string(s.level));
        const ChallengeStageData& data = StageData(s.level);
        const bool boss = data.stageType == EStageType::Boss;
        EXPECT_EQ(s.setIdx, 1);
        EXPECT_EQ(s.type, data.stageType);
        EXPECT_EQ(s.look, data.bossTemplateKey);
        EXPECT_EQ(s.bossHp, data.bossData.hp);
        // a bonus-typed challenge stage is not a gold stage
        EXPECT_FALSE(s.gold);
        EXPECT_EQ(s.monster, boss);
        EXPECT_EQ(s.monsterHp, boss ? data.bossData.GetMonsterData(0).hp : 0);
        // One bullet for each hit point on the field: a boss of 10 with a monster of 3 would give
        // 13. Outside the boss stage monsterHp is 0 and the boss alone decides.
        EXPECT_EQ(s.maxBullets, s.bossHp + s.monsterHp);
        EXPECT_EQ(gm->CurBulletCount, s.maxBullets);
        // The boss of a boss stage stands one unit above the spawn point, the others right on it.
        EXPECT_FLOAT_EQ(s.bossY, bossSpawnY + (boss ? 1.f : 0.f));
        EXPECT_EQ(banner, boss) << "only a Boss stage shows the banner";
        EXPECT_EQ(
            s.director,
            boss ? "<color=white>Challenge 2</color>\n\r<material=\"BMJUA_ttf Material - S1\"><color=red>BOSS</color>"
                 : "<color=white>Challenge 2</color>");
        if (boss) {
            EXPECT_EQ(gm->CurMonsterTemplateKey, data.monsterTemplateKey);
            break;
        }
        // Taken anew for each stage, so that a coin paid by any single clear shows up under that
        // stage's trace.
        const int coins = user->Coin();
        HitBossOut();
        EXPECT_EQ(user->Coin(), coins) << "no coins per hit in a challenge";
        EXPECT_EQ(gm->CurTakeGold, 0);
    }
    std::vector<int> levels;
    for (const auto& s : seen) levels.push_back(s.level);
    EXPECT_EQ(levels, (std::vector<int>{6, 7, 8, 9, 10}));
    // the data holds a bonus-typed stage in the set, so the rule above was tried on one
    EXPECT_NE(std::find_if(seen.begin(), seen.end(), [](const StageSeen& s) { return s.type == EStageType::Bonus; }),
              seen.end());
}

TEST_F(ChallengeCycle, AContinueAfterLosingLevelSevenReplaysLevelSeven) {
    ASSERT_TRUE(gm->StartChallengeGame(kId, 1));
    ASSERT_TRUE(WaitForPlay());
    HitBossOut();
    ASSERT_TRUE(WaitForPlay());
    ASSERT_EQ(gm->StageLevel, 7);
    const std::string look = gm->CurBossTemplateKey;
    const auto bossData = gm->CurBossData();
    // A combo other than 0, so that the 0 expected after the continue shows a real reset.
    gm->CurCombo = 3;
    gm->GameOver();
    Frames(2);
    ASSERT_TRUE(ui->IngameContinueUI()->isOpened());
    EXPECT_EQ(ui->IngameContinueUI()->curStageTxt->text(), "CHALLENGE 2");
    gm->ContinueGame();
    ASSERT_TRUE(WaitForPlay());
    EXPECT_EQ(gm->StageLevel, 7);
    // The last level stays one below the replayed one, as if stage 6 had just been cleared; that
    // is how the next stage comes out as 7 again and not as 8.
    EXPECT_EQ(gm->lastStageLevel, 6);
    EXPECT_EQ(gm->CurChallengeSetIdx, 1);
    EXPECT_EQ(gm->CurBossTemplateKey, look);
    EXPECT_EQ(gm->CurBossData(), bossData) << "the lost stage's data is kept";
    EXPECT_EQ(gm->CurCombo, 0);
    EXPECT_TRUE(gm->usedSecondLife);
    // Clearing the replayed stage must lead on to level 8: the continue neither repeats a stage
    // twice nor skips one.
    HitBossOut();
    ASSERT_TRUE(WaitForPlay());
    EXPECT_EQ(gm->StageLevel, 8);
}

TEST_F(ChallengeCycle, ClearingTheBossStageOfSetFiveReportsLevelTwentyFiveAndOffersChallengeSix) {
    // The offer's text, with its place for the set's name.
    struct OwnTerms {
        // Filled only if no localization was current. The destructor goes by it: an instance made
        // here is withdrawn before it is freed, and one that was there already is left in place.
        std::unique_ptr<engine::Localization> own;
        engine::Localization* loc = engine::Localization::Current();
        OwnTerms() {
            if (loc) return;
            own = std::make_unique<engine::Localization>();
            engine::Localization::SetCurrent(own.get());
            loc = own.get();
        }
        ~OwnTerms() {
            if (own) engine::Localization::SetCurrent(nullptr);
        }
    } terms;
    terms.loc->SetTerm(terms.loc->Language(), "Message/11", "Go on to {0}?");
    const int exp = user->CurExp();
    const int level = user->CurLevel();
    ASSERT_TRUE(gm->StartChallengeGame(kId, 4));
    ClearSet();
    EXPECT_EQ(gm->StageLevel, 25);
    // the full combo first, then the boss clear
    ASSERT_TRUE(RunUntil([this] { return ui->IngameBossClearUI()->isOpened(); }));
    // The four stages before the boss stage leave no entry; the list holds the set's boss alone.
    EXPECT_EQ(gm->ClearedBossIds, std::vector<std::string>{StageData(25).bossTemplateKey});
    // The clear is worth 40 experience. If that carries the profile over a level, the experience
    // no longer has to read exp + 40, so a higher level is accepted instead.
    EXPECT_TRUE(user->CurLevel() > level || user->CurExp() == exp + 40);
    ASSERT_TRUE(RunUntil([this] { return MessageBoxOpen(); }, 60 * 20));
    EXPECT_EQ(user->GetClearedStageLevel(kId), 25);
    MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI();
    // The set on offer has index 5 and is shown by its number, one higher. The name is put in the
    // place of {0} in the term set above.
    EXPECT_EQ(box->MessageTxt()->text(), "Go on to <b><color=yellow>Challenge 6</color></b>?");
    // Without a close button the player has to answer yes or no, and each answer has its own way
    // on.
    EXPECT_FALSE(box->CloseBtn()->gameObject()->activeSelf());
    EXPECT_TRUE(gm->IsPlaying);
    // yes: the next set is a new game of its own
    gm->CurScore = 12;
    box->YesBtn()->onClick.Invoke();
    EXPECT_FALSE(box->isOpened());
    ASSERT_TRUE(WaitForPlay());
    // Index 5 begins at level 5 * 5 + 1 = 26. The score, set to 12 just before the answer, is back
    // at 0, which tells a new game from a continued one.
    EXPECT_EQ(gm->StageLevel, 26);
    EXPECT_EQ(gm->CurChallengeSetIdx, 5);
    EXPECT_EQ(gm->CurScore, 0);
    EXPECT_TRUE(gm->ClearedBossIds.empty());
}

TEST_F(ChallengeCycle, NoToTheNextSetGoesHome) {
    ASSERT_TRUE(gm->StartChallengeGame(kId, 0));
    ClearSet();
    ASSERT_TRUE(RunUntil([this] { return MessageBoxOpen(); }));
    UIManager_Overlay::GetMessageBoxUI()->NoBtn()->onClick.Invoke();
    EXPECT_FALSE(gm->IsPlaying);
    EXPECT_FALSE(MessageBoxOpen());
    Frames(2);
    EXPECT_EQ(ui->GameUIMode, EGameUIMode::Home);
    // Turning the offer down does not cost the progress: the set's last level, 5, was recorded
    // before the answer.
    EXPECT_EQ(user->GetClearedStageLevel(kId), 5);
}

TEST_F(ChallengeCycle, TheThirtiethSetRevealsItsRewardThenGoesHomeWithoutAnOffer) {
    // The reward is looked up the way the data links it, from the look of the boss at level 150 to
    // that boss's projectile, so the test holds when the data names another item.
    const std::string reward =
        DataManager::Instance()->AllBossInfos().Find(StageData(150).bossTemplateKey)->projectileID;
    ASSERT_FALSE(reward.empty());
    // The item must still be locked here, or its unlocking further down would prove nothing.
    ASSERT_TRUE(user->IsLockedItem(reward));
    ASSERT_TRUE(gm->StartChallengeGame(kId, 29));
    ClearSet();
    EXPECT_EQ(gm->StageLevel, 150);
    ASSERT_TRUE(RunUntil([this] { return ui->NewItemUI()->isOpened(); }));
    EXPECT_EQ(ui->NewItemUI()->ItemId, reward);
    EXPECT_FALSE(user->IsLockedItem(reward));
    ui->NewItemUI()->Close();
    Frames(2);
    EXPECT_FALSE(MessageBoxOpen());
    EXPECT_FALSE(gm->IsPlaying);
    EXPECT_EQ(user->GetClearedStageLevel(kId), 150);
    // Another second of frames, in case an offer would open late.
    Frames(60);
    EXPECT_FALSE(MessageBoxOpen());
    EXPECT_EQ(ui->GameUIMode, EGameUIMode::Home);
}

TEST_F(ChallengeCycle, SignedInTheSetIsReportedOnlyOnceTheServerTimeHasCome) {
    FakeBackend* backend = HeldBackend();
    ASSERT_TRUE(gm->StartChallengeGame(kId, 4));
    // Signed in, the game starts with the server's opening of it (its seed decides the game).
    ASSERT_EQ(backend->CallsOf("startGame").size(), 1u);
    EXPECT_FALSE(WaitForPlay(120)) << "the cycle waits for the server's opening";
    // The answer releases the held start. Until it arrives no stage comes into play, which the 120
    // frames above have shown.
    ASSERT_TRUE(
        backend->Respond("startGame", FakeBackend::Answer::Ok({{"gameId", "0123456789abcdef"}, {"seed", 12345}})));
    ClearSet();
    ASSERT_TRUE(RunUntil([this] { return ui->IngameBossClearUI()->isOpened(); }));
    ASSERT_EQ(backend->CallsOf("GetTime").size(), 1u) << "the time is asked for at the clear";
    // the panels come and go; without the time nothing is reported
    RunUntil([this] { return !ui->IngameBossClearUI()->isOpened() && !ui->NewLevelEffectUI()->isOpened(); });
    Frames(60 * 5);
    EXPECT_TRUE(backend->CallsOf("gameResultProc_challenge").empty());
    EXPECT_FALSE(gm->isRecvedUtcTime);
    const IBackendClient::TimePoint t = std::chrono::sys_days{std::chrono::year{2025} / 1 / 2};
    ASSERT_TRUE(backend->Respond("GetTime", FakeBackend::Answer::At(t)));
    EXPECT_TRUE(gm->isRecvedUtcTime);
    Frames(2);
    // The start and the time have both been answered, so the one call still held must be the
    // report.
    ASSERT_EQ(backend->Held().size(), 1u);
    const FakeBackend::Call call = backend->Held()[0];
    EXPECT_EQ(call.function, "gameResultProc_challenge");
    EXPECT_EQ(call.args["challengeId"], kId);
    EXPECT_EQ(call.args["clearedStageLv"], 25);
    EXPECT_EQ(call.args["coin"], 0);
    EXPECT_EQ(call.args["clearedBossId"], StageData(25).bossTemplateKey);
    EXPECT_TRUE(UIManagerBase::GetManager<UIManager_Overlay>()->ScreenLockUI()->isOpened());
    // an error answer still goes on to the offer, with the progress untouched
    ASSERT_TRUE(backend->Respond("gameResultProc_challenge", FakeBackend::Answer::Refused("down")));
    // The screen lock follows the request: up while the report waits for its answer, down after
    // the refusal as well, so the player is not left behind it.
    EXPECT_FALSE(UIManagerBase::GetManager<UIManager_Overlay>()->ScreenLockUI()->isOpened());
    ASSERT_TRUE(RunUntil([this] { return MessageBoxOpen(); }));
    // Offline the same set is recorded as 25 straight away; signed in, a refused report leaves the
    // profile at 0.
    EXPECT_EQ(user->GetClearedStageLevel(kId), 0);
}

TEST_F(ChallengeCycle, ALostGameIsCountedReportedAndShowsTheResultScreen) {
    user->ChallengeModePlayCount = 3;
    ASSERT_TRUE(gm->StartChallengeGame(kId, 2));
    ASSERT_TRUE(WaitForPlay());
    ASSERT_EQ(gm->StageLevel, 11);
    // coins taken in play went to the profile as they were taken
    gm->CurTakeGold = 4;
    user->SetCoin(54);
    gm->GameOver();
    Frames(2);
    // level 11 is past the third stage: the continue first; giving up ends the game
    ASSERT_TRUE(ui->IngameContinueUI()->isOpened());
    gm->EndGameProc();
    Frames(3);
    // The count goes from 3 to 4 before the event is sent, hence the range "4-6" and not the one
    // that holds 3. Level 11 falls into "10-12" in the same way.
    EXPECT_EQ(user->ChallengeModePlayCount, 4);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "challenge_game_over_1_30");
    EXPECT_EQ(events[0].second, (std::map<std::string, std::string>{{"stage", "10-12"}, {"play_count", "4-6"}}));
    // Adding the 4 coins again would give 58.
    EXPECT_EQ(user->Coin(), 54) << "offline the coins taken are not added a second time";
    EXPECT_EQ(ui->UserGoldUI()->goldAmount, 54);
    EXPECT_EQ(ui->GameUIMode, EGameUIMode::Result);
    EXPECT_FALSE(UIManagerBase::GetManager<UIManager_Overlay>()->ScreenLockUI()->isOpened());
}

TEST_F(ChallengeCycle, SignedInTheCoinsTakenGoToTheServerWhichAnswersTheBalance) {
    FakeBackend* backend = HeldBackend();
    // The end of the game is set up by hand instead of being played. As StartChallengeGame is not
    // called, no opening request is sent and AddCoin is the sole call held.
    gm->CurGameMode = EGameMode::Challenge;
    gm->StageLevel = 2;
    gm->CurTakeGold = 6;
    user->SetCoin(16);
    gm->EndGameProc();
    ASSERT_EQ(backend->Held().size(), 1u);
    EXPECT_EQ(backend->Held()[0].function, "AddCoin");
    EXPECT_EQ(backend->Held()[0].args["coin"], 6);
    EXPECT_TRUE(UIManagerBase::GetManager<UIManager_Overlay>()->ScreenLockUI()->isOpened());
    ASSERT_TRUE(backend->Respond("AddCoin", FakeBackend::Answer::Ok({{"coin", 116}})));
    // The server's balance replaces the local one: 116, and neither the old 16 nor 16 + 6 = 22.
    EXPECT_EQ(user->Coin(), 116);
    EXPECT_FALSE(UIManagerBase::GetManager<UIManager_Overlay>()->ScreenLockUI()->isOpened());
    Frames(2);
    EXPECT_EQ(ui->GameUIMode, EGameUIMode::Result);
}

TEST_F(ChallengeCycle, ALossBeforeLevelFourEndsTheGameAndRetryRestartsTheSetBeingPlayed) {
    ASSERT_TRUE(gm->StartChallengeGame(kId, 0));
    ASSERT_TRUE(WaitForPlay());
    HitBossOut();
    ASSERT_TRUE(WaitForPlay());
    // Lost on level 2, where no continue is offered, so the result screen comes without a call to
    // EndGameProc. The second game below is lost on level 12 and has to give up its continue
    // first.
    gm->GameOver();
    Frames(3);
    EXPECT_FALSE(ui->IngameContinueUI()->isOpened());
    EXPECT_EQ(ui->GameUIMode, EGameUIMode::Result);
    EXPECT_EQ(ui->IngameResultUI()->CurStageName, "CHALLENGE 1");

    // a game on set 3, lost there, retried: set 3 again
    ASSERT_TRUE(gm->StartChallengeGame(kId, 2));
    ASSERT_TRUE(WaitForPlay());
    HitBossOut();
    ASSERT_TRUE(WaitForPlay());
    gm->GameOver();
    Frames(2);
    gm->EndGameProc();
    Frames(3);
    gm->RetryGame();
    ASSERT_TRUE(WaitForPlay());
    EXPECT_EQ(gm->CurGameMode, EGameMode::Challenge);
    EXPECT_EQ(gm->CurChallengeSetIdx, 2);
    // The retry goes back to the set's first level, 2 * 5 + 1 = 11, and not to level 12 where the
    // game was lost.
    EXPECT_EQ(gm->StageLevel, 11);
    EXPECT_FALSE(gm->usedSecondLife);
}

TEST_F(ChallengeCycle, AStartWithAnUnknownIdOrASetPastTheLastStartsNothing) {
    struct Case {
        std::string id;
        int set;
        std::string log;
    };
    // Indexes run from 0 to 29, so 30 and -1 are the nearest values outside on either side. The
    // log line carries the index asked for and the number of sets.
    const Case cases[] = {{"challenge_9", 0, "ChallengeData not found."},
                          {kId, 30, "CurChallengeSetIdx(30/30) is out of length"},
                          {kId, -1, "CurChallengeSetIdx(-1/30) is out of length"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + std::to_string(c.set));
        logLines.clear();
        EXPECT_FALSE(gm->StartChallengeGame(c.id, c.set));
        EXPECT_FALSE(gm->IsPlaying);
        EXPECT_EQ(gm->CurGameMode, EGameMode::Classic);
        EXPECT_NE(std::find(logLines.begin(), logLines.end(), c.log), logLines.end());
        // A refused start must not leave anything behind that brings up a boss a frame or two
        // later.
        Frames(2);
        EXPECT_FALSE(gm->CurBoss());
    }
}

// A copy of the assets whose "challenge_4" is changed by `edit`.
std::filesystem::path AssetsWithChallenge4(const std::filesystem::path& dir,
                                           const std::function<void(nlohmann::json&)>& edit) {
    const auto root = dir / "assets";
    // The edit is made on a full copy in the test's own directory, so the source assets stay as
    // they are for the other tests.
    std::filesystem::copy(testing_support::SourceAssets(), root, std::filesystem::copy_options::recursive);
    const auto file = root / "Challenges" / "Challenge_4.json";
    nlohmann::json doc;
    {
        std::ifstream in(file);
        doc = nlohmann::json::parse(in);
    }
    edit(doc);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the caller loads it. The reading stream was closed by the block above for the same
    // reason.
    std::ofstream(file) << doc.dump(2);
    return root;
}

class ChallengeCycleData : public ChallengeCycle {
protected:
    // The new assets must be open before the data manager is created again, as it loads its data
    // when created. `challenge` was looked up in the manager destroyed here, so neither it nor
    // StageData may be used after a reload.
    void Reload(const std::filesystem::path& assets) {
        OpenAssets(assets);
        DataManager::DestroyInstance();
        DataManager::CreateInstance();
    }
    testing_support::TempDir copy;
};

TEST_F(ChallengeCycleData, PlayPastTheLastSetOfAChallengeWithoutABossStageIsLost) {
    Reload(AssetsWithChallenge4(copy.path(), [](nlohmann::json& doc) {
        // With no boss stage the set has no end of its own, and the clear of level 5 leads on to
        // level 6, which would be in set (6 - 1) / 5 = 1.
        doc["stageSetDatas"][0]["stageDatas"][4]["stageType"] = 0;  // the set's last stage is a normal one
    }));
    ASSERT_TRUE(gm->StartChallengeGame("challenge_4", 0));
    for (int level = 1; level <= 5; ++level) {
        ASSERT_TRUE(WaitForPlay()) << level;
        ASSERT_EQ(gm->StageLevel, level);
        HitBossOut();
    }
    // The result is not looked at here, since the checks below name what went wrong if the wait
    // ran out.
    RunUntil([this] { return gm->GameOverCount() == 1; }, 60 * 5);
    EXPECT_EQ(gm->GameOverCount(), 1);
    EXPECT_EQ(gm->StageLevel, 6);
    EXPECT_EQ(user->GetClearedStageLevel("challenge_4"), 0);
}

TEST_F(ChallengeCycleData, ASetShorterThanFiveStagesStopsTheGameWithAMessageInsteadOfReadingPastIt) {
    Reload(AssetsWithChallenge4(copy.path(), [](nlohmann::json& doc) {
        auto& stages = doc["stageSetDatas"][0]["stageDatas"];
        stages.erase(stages.begin() + 1, stages.end());  // one stage left
        // The stage left must not be a boss stage, or its clear would end the set and the missing
        // second stage would never be asked for.
        stages[0]["stageType"] = 0;
    }));
    ASSERT_TRUE(gm->StartChallengeGame("challenge_4", 0));
    ASSERT_TRUE(WaitForPlay());
    HitBossOut();
    RunUntil([this] { return !gm->IsPlaying; }, 60 * 5);
    EXPECT_FALSE(gm->IsPlaying);
    // The game is stopped, not lost: no game over is counted, and the player ends up at home and
    // not on the result screen.
    EXPECT_EQ(gm->GameOverCount(), 0);
    EXPECT_FALSE(gm->CurBoss());
    Frames(2);
    EXPECT_EQ(ui->GameUIMode, EGameUIMode::Home);
}

}  // namespace
