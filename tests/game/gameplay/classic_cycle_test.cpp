// The classic cycle run in-process: stages built by the level, the looks, the
// projectiles, the monster of a boss stage, the tutorials with the clock
// stopped, the end of a game and the review offer; and designer data that
// names what the tables lack ending the game on a usable home screen.
#include <gtest/gtest.h>

#include "engine/core/Random.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/GameSettingManager.h"
#include "game/core/PlayerSettings.h"
#include "game/data/DataManager.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/MonsterData.h"
#include "game/gameplay/Monster_v2.h"
#include "game/hud/IngameContinueUI.h"
#include "game/online/UrlOpener.h"
#include "game/online/UsageEvents.h"
#include "game/screens/EffectChanceUI.h"
#include "game/screens/TutorialUI.h"
#include "game/screens/UserGoldUI.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

using namespace quorvane;

namespace {

// Records the usage events sent.
struct RecordedEvents : IUsageEventsProvider {
    // Borrowed from the fixture, not owned. The vector has to outlive the provider, which is why
    // TearDown resets the provider while the fixture still exists.
    std::vector<std::pair<std::string, std::map<std::string, std::string>>>* out;
    explicit RecordedEvents(decltype(out) o) : out(o) {}
    // Keeps events in the order they are sent, so a test can check both their number and their
    // content.
    void CustomEvent(const std::string& name, const std::map<std::string, std::string>& fields) override {
        out->push_back({name, fields});
    }
};

// What the cycle had chosen when play of a stage began.
struct StageSeen {
    int level = 0;
    EStageType type = EStageType::Normal;
    std::string look;
    // Index into DataManager's NormalStageBossTemplateKeys, kept beside the look so that its
    // movement can be checked across stages.
    int lookIdx = 0;
    int maxBullets = 0;
    int bossHp = 0;
    int monsterHp = 0;
    bool gold = false;
    bool monster = false;
    // Shots readied when play began, compared with maxBullets to show that a stage starts with the
    // full count.
    int held = 0;
};

class ClassicCycle : public gameplay_test::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        GameSettingManager::CreateInstance();
        DataManager::CreateInstance();
        ASSERT_TRUE(DataManager::Instance()->IsReady());
        UsageEvents::SetProvider(std::make_unique<RecordedEvents>(&events));
        UrlOpener::ClearOpenedUrls();
        user = UserInfo::Instance();
        // Marks the tutorials as cleared. One that opened would stop the clock, and WaitForPlay
        // would then run out of frames.
        user->SetTutorialFlag(static_cast<ETutorialFlag>(15));
        // Set last, so logLines starts without the lines written while the tables were loading.
        engine::Log::SetSink([this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // Drops the recorder before the vector it writes to goes away with the fixture.
        UsageEvents::SetProvider(nullptr);
        DataManager::DestroyInstance();
        GameSettingManager::DestroyInstance();
        GameplayFixture::TearDown();
    }

    // Runs frames until play of a stage begins (the player may fire); false after `maxFrames`.
    bool WaitForPlay(int maxFrames = 60 * 20) {
        // The default limit is 1200 frames, 20 seconds at 60 frames a second, so a stage that
        // never starts fails the test instead of hanging it.
        for (int i = 0; i < maxFrames; ++i) {
            // The lock alone is not enough: a tutorial leaves isLocked false while it stops the
            // clock, and between stages there may be no boss yet.
            if (!gm->isLocked && gm->CurBoss() && engine::Time::timeScale() == 1) return true;
            Frames(1);
        }
        return false;
    }
    // Copies the values, because the manager overwrites them when it builds the next stage. Boss
    // and monster may be null here, and then count as not gold and not present.
    StageSeen Seen() {
        StageSeen s;
        s.level = gm->StageLevel;
        s.type = gm->CurStageType;
        s.look = gm->CurBossTemplateKey;
        s.lookIdx = gm->CurNormalStageBossTemplateKeyIdx;
        s.maxBullets = gm->MaxBulletCount;
        s.bossHp = gm->MaxBossHp();
        s.monsterHp = gm->MaxMonsterHp();
        s.gold = gm->CurBoss() && gm->CurBoss()->IsGoldBoss();
        s.monster = gm->CurMonster() != nullptr;
        s.held = gm->CurBulletCount;
        return s;
    }
    // The boss takes all its hits; the stage is won.
    void HitBossOut() {
        Boss_v2* boss = gm->CurBoss();
        // A fatal assertion returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(boss);
        // Hits are handed straight to the boss from a point 3 units above its centre. No
        // projectile is fired, so the result does not depend on aim or on armies in the way.
        const engine::Vector3 top = boss->transform().Position() + engine::Vector3{0, 3, 0};
        BulletAttackInfo_v2 hit;
        hit.hitPos = top;
        while (boss->hitCount < gm->MaxBossHp()) boss->Attacked(hit);
        // the cycle sees the clear once play has begun (after the 0.5 s wait)
        for (int i = 0; i < 120 && !gm->isLocked; ++i) Frames(1);
        // The game lock is the sign that the cycle has seen the clear. The loop above gives it up
        // to 120 frames, two seconds.
        EXPECT_TRUE(gm->isLocked) << "stage " << gm->StageLevel << " was not cleared";
    }
    // Plays stages until play of stage `last` begins; the stages seen, by level.
    std::map<int, StageSeen> PlayTo(int last) {
        // Stage `last` is recorded but not played: the helper returns with its boss still unhit,
        // so PlayTo(6) wins stages 1 to 5 and leaves the player at the start of 6.
        std::map<int, StageSeen> seen;
        for (;;) {
            // The fatal form needs a function returning void, so a failed wait is recorded here
            // and the missing boss ends the loop.
            EXPECT_TRUE(WaitForPlay()) << "after stage " << gm->StageLevel;
            if (!gm->CurBoss()) break;
            seen[gm->StageLevel] = Seen();
            if (gm->StageLevel >= last) break;
            HitBossOut();
        }
        return seen;
    }

    // Points at the current UserInfo instance. After a test destroys and recreates it, this
    // pointer is stale and UserInfo::Instance() has to be used.
    UserInfo* user = nullptr;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> events;
    std::vector<std::string> logLines;
};

TEST_F(ClassicCycle, StagesTakeTheirTypeByLevelAndTheNormalLookMovesOnOnlyAfterABossStage) {
    gm->StartClassicGame();
    EXPECT_TRUE(gm->IsPlaying);
    // Thirteen stages take in the boss stages 6 and 12 and the first normal stage after each, so
    // the look has to move on twice.
    const auto seen = PlayTo(13);
    ASSERT_EQ(seen.size(), 13u);
    const auto& normalLooks = DataManager::Instance()->NormalStageBossTemplateKeys();
    const int firstIdx = seen.at(1).lookIdx;
    // the last look is never the first of a game
    EXPECT_LT(firstIdx, static_cast<int>(normalLooks.size()) - 1);
    for (const auto& [level, s] : seen) {
        SCOPED_TRACE("stage " + std::to_string(level));
        // The type repeats every six stages: 3 and 9 are bonus stages, 6 and 12 boss stages, and
        // 13 % 6 is 1, a normal stage again.
        const EStageType type = level % 6 == 0   ? EStageType::Boss
                                : level % 6 == 3 ? EStageType::Bonus
                                                 : EStageType::Normal;
        EXPECT_EQ(s.type, type);
        EXPECT_EQ(s.gold, type == EStageType::Bonus);
        EXPECT_EQ(s.monster, type == EStageType::Boss);
        // One shot for each hit point of boss and monster together, with none to spare.
        EXPECT_EQ(s.maxBullets, s.bossHp + s.monsterHp);
        EXPECT_EQ(s.held, s.maxBullets);
        if (type == EStageType::Bonus) { EXPECT_EQ(s.look, "boss_3_1"); }
        if (type == EStageType::Normal) {
            // one look per run of normal stages between boss stages
            const int boss = (level - 1) / 6;
            // Levels 1 to 5 give 0, 7 to 11 give 1 and 13 gives 2. The bonus stage inside a run
            // does not move the look, and the remainder wraps past the end of the list.
            EXPECT_EQ(s.look, normalLooks[(firstIdx + boss) % normalLooks.size()]);
        }
        if (type == EStageType::Boss) {
            EXPECT_TRUE(DataManager::Instance()->BossStageBossTemplateKeys().size() > 0);
            EXPECT_NE(s.look, "boss_3_1");
            EXPECT_GT(s.monsterHp, 0);
        }
    }
    // Boss stages are listed in the order they were cleared; normal and bonus stages leave no
    // entry.
    EXPECT_EQ(gm->ClearedBossIds, (std::vector<std::string>{seen.at(6).look, seen.at(12).look}));
}

TEST_F(ClassicCycle, ABossStageIsWonOnTheBossHitsAloneAndGrantsTheBossExperience) {
    gm->StartClassicGame();
    PlayTo(6);
    ASSERT_EQ(gm->StageLevel, 6);
    Monster_v2* monster = gm->CurMonster();
    ASSERT_TRUE(monster);
    const engine::Vector3 monsterPos = monster->transform().Position();
    const engine::Vector3 bossPos = gm->BossSpawnPos->transform().Position();
    const engine::Vector3 charPos = gm->IngameCharacterPos->transform().Position();
    // The monster stands halfway between character and boss spawn, lowered by 0.4. With the boss
    // point at 4 and the character at -6 that is 5 - 6 - 0.4 = -1.4.
    EXPECT_FLOAT_EQ(monsterPos.y, (bossPos.y - charPos.y) * 0.5f + charPos.y - 0.4f);
    EXPECT_FLOAT_EQ(gm->CurBossData()->SpawnPos.y, bossPos.y + 1);
    const int exp = user->CurExp();
    HitBossOut();  // the monster is still alive
    Frames(1);
    // The surviving monster goes away with the won stage, so it cannot linger into stage 7.
    EXPECT_FALSE(gm->CurMonster());
    EXPECT_TRUE(gm->isLocked);
    ASSERT_TRUE(WaitForPlay());
    EXPECT_EQ(gm->StageLevel, 7);
    // Read once stage 7 is in play, when the gain has been booked.
    EXPECT_EQ(user->CurExp(), exp + 40);
    EXPECT_EQ(gm->ClearedBossIds.size(), 1u);
}

TEST_F(ClassicCycle, TheBossClearExperienceIsTheSettingPlusTheLevelBonusUpToTheDesignedMaximum) {
    struct Case {
        const char* bossClearExp;
        int level;
        int gain;
    };
    // Level 1 adds nothing to the setting, while level 30 adds 40: 40 becomes 80 and 1000000
    // becomes 1000040.
    for (const Case& c : {Case{"40", 1, 40}, Case{"40", 30, 80}, Case{"1000000", 30, 1000040}}) {
        SCOPED_TRACE(std::string("BossClearExp ") + c.bossClearExp + ", level " + std::to_string(c.level));
        GameSettingManager::SetOverride("BossClearExp", c.bossClearExp);
        // The override has to be in place before Load, which brings it into the settings the game
        // reads.
        GameSettingManager::Load();
        user->SetCurLevel(c.level);
        // Starting from zero makes the experience found later equal to the gain of this one win.
        user->SetCurExp(0);
        gm->StartClassicGame();
        PlayTo(6);
        ASSERT_EQ(gm->StageLevel, 6);
        // Taken before the win, because a raised level may have a different need.
        const int maxExp = user->MaxExp();
        HitBossOut();
        ASSERT_TRUE(WaitForPlay());
        // a gain past the level's need raises the level once and keeps the rest
        const int levels = user->CurLevel() - c.level;
        EXPECT_EQ(levels, c.gain >= maxExp ? 1 : 0);
        // Adds back what the level-up used. If 1000040 reaches maxExp, the level rises by one and
        // 1000040 - maxExp must remain.
        EXPECT_EQ(user->CurExp() + levels * maxExp, c.gain);
        gm->FinishGame();
        Frames(2);
    }
    // Overrides are set through static calls, so they are removed here to keep them out of later
    // tests.
    GameSettingManager::ClearOverrides();
}

TEST_F(ClassicCycle, TheFirstStageAndTheFirstMonsterShowTheirTutorialsWithTheClockStopped) {
    // Undoes the flags set in SetUp, so that the first stage has a tutorial to show.
    user->SetTutorialFlag(ETutorialFlag::None);
    TutorialUI* tutorial = ui->TutorialUI();
    ASSERT_TRUE(tutorial);
    gm->StartClassicGame();
    for (int i = 0; i < 120 && !tutorial->IsOpen(); ++i) Frames(1);
    ASSERT_TRUE(tutorial->IsOpen());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(character->IsLocked);
    EXPECT_EQ(gm->StageLevel, 1);
    // The tutorial holds the character and the clock, not the game lock.
    EXPECT_FALSE(gm->isLocked);
    // Frames still run while the time scale is 0, so three seconds' worth of them shows that the
    // tutorial does not close by itself.
    Frames(60 * 3);
    EXPECT_TRUE(tutorial->IsOpen());  // stays until tapped
    Tap();
    Frames(2);
    EXPECT_FALSE(tutorial->IsOpen());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(character->IsLocked);
    EXPECT_TRUE(user->IsClearedTutorial(ETutorialFlag::IngameTutorial_1));
    EXPECT_FALSE(user->IsClearedTutorial(ETutorialFlag::IngameTutorial_4));
    // The baseline for stage 6, where exactly one further opening is expected.
    const int opens = tutorial->OpenCount();

    // the army tutorials are not this test's business
    user->SetTutorialFlag(user->TutorialFlag() | ETutorialFlag::IngameTutorial_2 | ETutorialFlag::IngameTutorial_3);
    HitBossOut();
    // Stage 1 was won just above, so this loop wins stages 2 to 5 and leaves stage 6 to come up.
    for (int stage = 2; stage < 6; ++stage) {
        ASSERT_TRUE(WaitForPlay());
        HitBossOut();
    }
    // WaitForPlay does not fit here: the tutorial stops the clock as stage 6 begins, so the wait
    // is for the tutorial itself.
    for (int i = 0; i < 60 * 10 && !tutorial->IsOpen(); ++i) Frames(1);
    ASSERT_TRUE(tutorial->IsOpen());
    EXPECT_EQ(gm->StageLevel, 6);
    EXPECT_EQ(tutorial->OpenCount(), opens + 1);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    ASSERT_TRUE(gm->CurMonster());
    // The opening in the mask has to lie on the monster that the tutorial is about.
    EXPECT_EQ(tutorial->MaskWorldPos(), gm->CurMonster()->transform().Position());
    Frames(130);
    Tap();
    Frames(2);
    EXPECT_TRUE(user->IsClearedTutorial(ETutorialFlag::IngameTutorial_4));
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(ClassicCycle, ALossBeforeStageFourEndsTheGameAndReportsIt) {
    gm->StartClassicGame();
    PlayTo(2);
    const int score = gm->CurScore;
    // The count goes up before the event is sent: 3 becomes 4, which reports the band "4-6", while
    // the loss at stage 2 reports "1-3".
    user->ClassicModePlayCount = 3;
    gm->GameOver();
    Frames(3);
    EXPECT_EQ(gm->GameOverCount(), 1);
    EXPECT_FALSE(gm->CurBoss());
    // A loss this early makes no continue offer and so leaves the second life unused.
    EXPECT_FALSE(gm->usedSecondLife);
    EXPECT_EQ(gm->MaxScore, score);
    // The default of -1 tells a score that was never stored from a stored 0.
    EXPECT_EQ(engine::Prefs::Current()->GetInt(GameManager::kMaxScorePrefKey, -1), score);
    EXPECT_EQ(user->ClassicModePlayCount, 4);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "classic_game_over_1_30");
    EXPECT_EQ(events[0].second, (std::map<std::string, std::string>{{"stage", "1-3"}, {"play_count", "4-6"}}));
    EXPECT_FALSE(UIManager_Overlay::GetMessageBoxUI()->isOpened());  // level 1: no review offer
}

TEST_F(ClassicCycle, TheLastLifeMayOfferASecondContinueAfterTheFirst) {
    SetLevel(40);  // the last-life chance at its most: 30 percent
    ASSERT_NEAR(user->EF_LastLifePerc100(), 30.f, 1e-4);
    int offered = 0, ended = 0;
    // Fixed seeds make the run repeatable, and the loop stops once both outcomes have been seen.
    // At 30 percent, twenty draws without an offer have a chance of about 0.7^20, or 0.0008.
    for (uint64_t seed = 1; seed <= 20 && (offered == 0 || ended == 0); ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::Seed(seed);
        gm->StartClassicGame();
        // Stage 4 is far enough for the continue offer, which a loss at stage 2 does not get.
        PlayTo(4);
        ASSERT_EQ(gm->StageLevel, 4);
        // the first loss: the continue offer, the last life untouched
        gm->GameOver();
        Frames(2);
        EXPECT_TRUE(gm->usedSecondLife);
        EXPECT_FALSE(gm->usedLastLife);
        EXPECT_TRUE(ui->IngameContinueUI()->isOpened());
        gm->ContinueGame();
        ASSERT_TRUE(WaitForPlay());
        // the second loss: the draw decides
        const int chanceOpens = ui->EffectChanceUI()->OpenCount();
        // The play count rises when a game ends for good. It must hold still while an offer is
        // open and be one higher after either branch.
        const int plays = user->ClassicModePlayCount;
        gm->GameOver();
        Frames(2);
        if (gm->usedLastLife) {
            ++offered;
            EXPECT_EQ(ui->EffectChanceUI()->OpenCount(), chanceOpens + 1);
            EXPECT_EQ(ui->EffectChanceUI()->EffectType, EEffectType::LastLife);
            // The chance effect is shown first and the continue screen follows it, so the wait
            // allows up to 300 frames.
            for (int i = 0; i < 60 * 5 && !ui->IngameContinueUI()->isOpened(); ++i) Frames(1);
            EXPECT_TRUE(ui->IngameContinueUI()->isOpened());
            EXPECT_EQ(user->ClassicModePlayCount, plays);
            // a third loss ends the game
            gm->ContinueGame();
            ASSERT_TRUE(WaitForPlay());
            gm->GameOver();
            Frames(2);
        } else {
            ++ended;
            EXPECT_EQ(ui->EffectChanceUI()->OpenCount(), chanceOpens);
        }
        EXPECT_EQ(user->ClassicModePlayCount, plays + 1);
        EXPECT_FALSE(ui->IngameContinueUI()->isOpened());
        gm->FinishGame();
        Frames(2);
    }
    // Both branches must have run, or the seeds would have left one of them unchecked.
    EXPECT_GT(offered, 0);
    EXPECT_GT(ended, 0);
}

TEST_F(ClassicCycle, EventNamesFollowTheStageBands) {
    // Both edges of the first two bands are tried. Stage 200 shows that the last band has no upper
    // end, whatever its name says.
    const std::pair<int, const char*> cases[] = {{1, "classic_game_over_1_30"},   {30, "classic_game_over_1_30"},
                                                 {31, "classic_game_over_31_60"}, {60, "classic_game_over_31_60"},
                                                 {61, "classic_game_over_61_90"}, {200, "classic_game_over_61_90"}};
    for (auto [stage, name] : cases) EXPECT_EQ(GameManager::ClassicGameOverEventName(stage), name) << stage;
}

TEST_F(ClassicCycle, TheReviewOfferIsMadeOncePerProfileAndItsYesOpensTheReviewPageAndPays) {
    // Level, mode and stage are set by hand to meet the terms of the offer, so EndGameProc can be
    // called without playing a game.
    user->SetCurLevel(2);
    gm->CurGameMode = EGameMode::Classic;
    gm->StageLevel = 6;
    user->SetCoin(5);
    // No review page known (neither the settings file nor the game server names one): no offer yet.
    gm->EndGameProc();
    Frames(1);
    MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isOpened());
    // An offer that could not be made must not use up the once-per-profile flag.
    EXPECT_FALSE(user->IsClearedUserEvent(EUserEventFlag::ReviewReward));
    // The settings file names the title's review page.
    testing_support::TempDir settings;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // PlayerSettings reads it.
    std::ofstream(settings.path() / "config.json") << R"({"reviewUrl":"https://quorvane.example/review"})";
    std::string error;
    ASSERT_TRUE(PlayerSettings::Open(settings.path(), {}, &error)) << error;
    gm->EndGameProc();
    Frames(1);
    EXPECT_TRUE(box->isOpened());
    EXPECT_TRUE(user->IsClearedUserEvent(EUserEventFlag::ReviewReward));
    EXPECT_FALSE(box->CloseBtn()->gameObject()->activeSelf());
    EXPECT_NE(box->YesBtnLabel()->text().find("\n\r<size=120%><sprite=0></size><color=yellow>+100</color>"),
              std::string::npos);
    box->YesBtn()->onClick.Invoke();
    Frames(60 * 3);
    EXPECT_FALSE(box->isOpened());
    // The 5 coins set above plus the 100 promised on the button.
    EXPECT_EQ(user->Coin(), 105);
    EXPECT_EQ(UrlOpener::OpenedUrls(), std::vector<std::string>{"https://quorvane.example/review"});
    EXPECT_EQ(ui->UserGoldUI()->goldAmount, 105);  // the reward lands on the coin display

    // the next game past stage 6: no offer
    gm->StageLevel = 8;
    // The level and the mode still qualify, so the flag alone holds the offer back.
    gm->EndGameProc();
    Frames(1);
    EXPECT_FALSE(box->isOpened());
    // the profile went to the local save with the flag
    UserInfo::DestroyInstance();
    // The new instance has to read the flag from the save. From here on `user` is stale.
    UserInfo::CreateInstance();
    EXPECT_TRUE(UserInfo::Instance()->IsClearedUserEvent(EUserEventFlag::ReviewReward));
}

// A copy of the assets whose boss data is changed by `edit`.
std::filesystem::path AssetsWithBossData(const std::filesystem::path& dir,
                                         const std::function<void(nlohmann::json&)>& edit) {
    // Works on a copy so that the edit never touches the source assets.
    const auto root = dir / "assets";
    std::filesystem::copy(testing_support::SourceAssets(), root, std::filesystem::copy_options::recursive);
    const auto file = root / "BossData" / "BossDataCollection.json";
    nlohmann::json doc;
    {
        // The inner scope closes the reader before the same file is opened for writing.
        std::ifstream in(file);
        doc = nlohmann::json::parse(in);
    }
    edit(doc);
    std::ofstream(file) << doc.dump(2);
    return root;
}

// A copy of the assets in which every normal-stage look names a monster the catalogue lacks.
std::filesystem::path AssetsWithUnknownMonster(const std::filesystem::path& dir) {
    const auto root = dir / "assets";
    std::filesystem::copy(testing_support::SourceAssets(), root, std::filesystem::copy_options::recursive);
    for (const auto& entry : std::filesystem::directory_iterator(root / "Templates" / "Bosses")) {
        // rfind with position 0 matches at the start of the name alone, so files without this
        // prefix are left as they are.
        if (entry.path().filename().string().rfind("boss_normal_", 0) != 0) continue;
        std::string text;
        {
            std::ifstream in(entry.path());
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The file is edited as text, so the key has to be written exactly like this, with one
        // space after the colon. A file without it is skipped below.
        const std::string from = "\"monsterKey\": \"";
        const size_t at = text.find(from);
        if (at == std::string::npos) continue;
        // Replaces what stands between the quotes. If the match is at 0, the value starts at 15;
        // with its closing quote at 18, three characters are replaced.
        text.replace(at + from.size(), text.find('"', at + from.size()) - (at + from.size()), "no_such_monster");
        std::ofstream(entry.path()) << text;
    }
    return root;
}

// The base SetUp has already loaded the normal assets, so a test swaps in its changed copy before
// it starts a game.
class ClassicCycleData : public ClassicCycle {
protected:
    // The data tables read again from `assets`.
    void Reload(const std::filesystem::path& assets) {
        OpenAssets(assets);
        DataManager::DestroyInstance();
        DataManager::CreateInstance();
    }
    // The catalogue read again as well (templates), with the pool that copies from it.
    void ReloadCatalogue(const std::filesystem::path& assets) {
        Reload(assets);
        // The pool goes before the catalogue it copies from and comes back after it, so it never
        // works with templates of the old catalogue.
        SpawnMaster::DestroyInstance();
        ResourceManager::DestroyInstance();
        ResourceManager::CreateInstance();
        SpawnMaster::CreateInstance();
    }
    // A member, so the copied assets last through the whole test and its TearDown.
    testing_support::TempDir copy;
};

TEST_F(ClassicCycleData, ABossStageMonsterWithoutHitPointsIsNotPlaced) {
    // Leaves boss_6 with a single monster entry of zero hit points: the entry exists, but there is
    // nothing to fight.
    Reload(AssetsWithBossData(copy.path(), [](nlohmann::json& doc) {
        for (auto& d : doc["datas"])
            if (d["key"] == "boss_6") d["res"]["monsterDatas"] = nlohmann::json::array({{{"hp", 0}}});
    }));
    gm->StartClassicGame();
    PlayTo(6);
    ASSERT_EQ(gm->StageLevel, 6);
    EXPECT_FALSE(gm->CurMonster());
    // The data is dropped along with the monster, so later steps find neither.
    EXPECT_FALSE(gm->CurMonsterData());
    // The missing monster adds no shots: the count is the boss's hit points plus 0.
    EXPECT_EQ(gm->MaxBulletCount, gm->MaxBossHp());
    HitBossOut();
    ASSERT_TRUE(WaitForPlay());
    EXPECT_EQ(gm->StageLevel, 7);
    EXPECT_EQ(gm->ClearedBossIds.size(), 1u);
}

TEST_F(ClassicCycleData, AStageTheDataCannotBuildEndsTheGameOnAUsableHomeScreen) {
    Reload(AssetsWithBossData(copy.path(), [](nlohmann::json& doc) {
        // Drops the entries whose key starts with "bonus". Stage 3 is the first bonus stage, so
        // stages 1 and 2 still build and the failure comes after the second win.
        nlohmann::json kept = nlohmann::json::array();
        for (auto& d : doc["datas"])
            if (d["key"].get<std::string>().rfind("bonus", 0) != 0) kept.push_back(d);
        doc["datas"] = kept;
    }));
    gm->StartClassicGame();
    PlayTo(2);
    // Set before the failure, to show later that the coins survive it.
    user->SetCoin(42);
    HitBossOut();
    // No stage will begin, so a fixed three seconds stands in for WaitForPlay.
    Frames(60 * 3);
    EXPECT_FALSE(gm->IsPlaying);
    EXPECT_FALSE(gm->isLocked);
    EXPECT_FALSE(gm->CurBoss());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    bool reported = false;
    // Both parts have to be in the same line, so the report names the stage that failed.
    for (const auto& line : logLines)
        if (line.find("the classic game stopped") != std::string::npos && line.find("stage 3") != std::string::npos)
            reported = true;
    EXPECT_TRUE(reported);
    // nothing of the profile is lost
    UserInfo::DestroyInstance();
    UserInfo::CreateInstance();
    EXPECT_EQ(UserInfo::Instance()->Coin(), 42);
    // and a new game can start
    UserInfo::Instance()->SetTutorialFlag(static_cast<ETutorialFlag>(15));
    gm->StartClassicGame();
    EXPECT_TRUE(WaitForPlay());
    // The new game gets into play because its first stage needs no bonus data.
    EXPECT_EQ(gm->StageLevel, 1);
}

}  // namespace

namespace {

TEST_F(ClassicCycleData, ABossStageWhoseMonsterCannotSpawnEndsTheGameWithItsErrorLine) {
    // the error line goes to the log, which the game (and the test run) may have switched off
    const bool logWasOn = engine::Log::Enabled();
    engine::Log::SetEnabled(true);
    // The monster name is in the templates, which Reload alone would not read again.
    ReloadCatalogue(AssetsWithUnknownMonster(copy.path()));
    gm->StartClassicGame();
    // Normal and bonus stages place no monster, so the unknown name first matters at stage 6,
    // after the win below.
    PlayTo(5);
    ASSERT_EQ(gm->StageLevel, 5);
    HitBossOut();
    Frames(60 * 4);
    EXPECT_FALSE(gm->IsPlaying);
    EXPECT_FALSE(gm->CurBoss());
    EXPECT_FALSE(gm->CurMonster());
    // Compares whole lines and expects exactly one, so the failed spawn is neither retried nor
    // reported again on later frames.
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "Monster(no_such_monster) can't spawn"), 1);
    // Puts the logging switch back as it was found, for the tests that follow.
    engine::Log::SetEnabled(logWasOn);
}

}  // namespace
