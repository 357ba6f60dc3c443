// The two game cycles of GameManager, each a Routine read as its list of steps:
//
//   GameCycle_Normal     the classic game: stage after stage, the type by the
//                        level (every sixth a boss stage, the third of six a
//                        bonus stage), until a loss stops it;
//   GameCycle_Challenge  one stage set of a challenge: its stages in order,
//                        until a Boss-type stage is won and the set reported.
//
// Both go Start -> Next stage -> Spawn -> Play -> Clear -> Next stage ...; the
// steps they share are named once below them, and the stages are built from
// the data tables (classic) or from the challenge's stage data at the end.
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"
#include "engine/time/Time.h"
#include "engine/ui/Label.h"
#include "game/core/GLOBAL.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/MonsterData.h"
#include "game/gameplay/Monster_v2.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

// The banners that announce a boss stage and a bonus stage.
const GameManager::StageBanner GameManager::kBossBanner{"<color=#f65b5bff>BOSS</color>\n\rSTAGE", 1.4f, true};
const GameManager::StageBanner GameManager::kBonusBanner{"<color=#ffe400ff>BONUS</color>\n\rSTAGE", 1, false};

// --- the classic cycle -----------------------------------------------------------------

engine::Routine GameManager::GameCycle_Normal(bool isContinue) {
    // --- Start ---
    // 1. the in-game screen
    if (IGameScreen* ui = GameUI()) ui->OpenIngameUI();
    // 2. a continue goes back to the lost stage; a new game starts afresh, at a random normal look
    if (isContinue) {
        StageLevel = lastStageLevel;
    } else {
        DrawFirstNormalLook();
        StageLevel = 0;
        ResetRunState();
    }
    // 3. no combo; the character alive at its place, holding the last stage's projectiles
    ResetCombo();
    ReadyCharacter();

    // 4. stage after stage, until GameOver stops the Routine
    for (;;) {
        // --- Next stage ---
        // 1. no shot until the stage's units are in place
        isLocked = true;
        // 2. a continue replays the lost stage as it was
        if (isContinue) {
            isContinue = false;
            StageLevel = lastStageLevel + 1;
        } else {
            // 3. the next level's stage: type, definition, look, gold state, extra hit point, monster
            lastStageLevel = StageLevel;
            StageLevel += 1;
            std::string problem;
            if (!BuildClassicStage(problem)) {
                AbortStageBuild(problem);
                co_return;
            }
        }
        // 4. the announcement: the stage line, and the banner of a boss or bonus stage (a short pause on a normal one)
        const StageBanner* banner = CurStageType == EStageType::Boss    ? &kBossBanner
                                    : CurStageType == EStageType::Bonus ? &kBonusBanner
                                                                        : nullptr;
        if (StageBannerPanel* shown = AnnounceStage(StageDirectorText(CurStageType, StageLevel), banner))
            co_await shown->WaitClose();
        else if (!banner) co_await engine::WaitSeconds{0.3f};

        // --- Spawn ---
        // 1. and 2. the banner goes, no combo, the spawn effect
        BeginSpawn();
        // 3. the background of a bonus or boss stage
        if (CurStageType != EStageType::Normal) ShowStageBackground(CurStageType);
        // 4. and 5. the boss, and on a boss stage its monster; then the next normal look
        if (!SpawnUnits()) co_return;
        if (CurStageType == EStageType::Boss) MoveNormalLookOn();
        // 6. from here the player can fire
        LetPlayBegin();
        // 7. the first-shot tutorial, with the clock stopped
        if (TutorialPanel* tutorial =
                OpenStageTutorial(ETutorialFlag::IngameTutorial_1, "Tutorial/1", {0, 0, 0}, {0, 0}, {0, 0, 0})) {
            co_await engine::WaitWhile{[t = engine::Ref<TutorialPanel>(tutorial)] { return t && t->IsOpen(); }};
            CloseStageTutorial(ETutorialFlag::IngameTutorial_1);
        }
        // 8. the monster tutorial, pointing at the monster
        if (Monster_v2* monster = CurMonster())
            if (TutorialPanel* tutorial = OpenStageTutorial(ETutorialFlag::IngameTutorial_4, "Tutorial/4",
                                                            monster->transform().Position(), {300, 300}, {0, 1, 0})) {
                co_await engine::WaitWhile{[t = engine::Ref<TutorialPanel>(tutorial)] { return t && t->IsOpen(); }};
                CloseStageTutorial(ETutorialFlag::IngameTutorial_4);
            }
        // 9. a moment before the gold army
        co_await engine::WaitSeconds{0.5f};
        // 10. the gold-army draw
        DrawGoldArmy();
        // 11. one frame, then play
        co_await engine::NextFrame{};

        // --- Play, once per frame ---
        co_await PlayUntilBossDown();

        // --- Clear ---
        // 1. to 3. play locked, the units gone, the full combo
        co_await ClearStage();
        // 4. a boss stage: the boss-clear panel and experience (the stage's takings saved),
        //    and the level-up panel if one comes
        if (CurStageType == EStageType::Boss) GrantBossClearExp();
        SaveClearedStage();
        if (CurStageType == EStageType::Boss) co_await WaitForBossClearPanels();
        // 5. the normal background
        ShowNormalBackground();
        // 6. on to the next stage
    }
}

// --- the challenge cycle ----------------------------------------------------------------

engine::Routine GameManager::GameCycle_Challenge(bool isContinue) {
    // --- Start ---
    // 1. the in-game screen
    if (IGameScreen* ui = GameUI()) ui->OpenIngameUI();
    // 2. a continue goes back to the lost stage; a new game counts one stage set:
    //    score, coins and rescues start afresh
    if (isContinue) {
        StageLevel = lastStageLevel;
    } else {
        StageLevel = CurChallengeSetIdx * GLOBAL::ChallengeNomberOfStagesPerSet;
        ResetRunState();
    }
    // 3. no combo; the character alive at its place, holding the last stage's projectiles
    ResetCombo();
    ReadyCharacter();

    // 4. stage after stage, until a Boss stage is won or GameOver stops the Routine
    for (;;) {
        // --- Next stage ---
        // 1. no shot until the stage's units are in place
        isLocked = true;
        // 2. the level before this stage; a continue replays the lost one
        const bool replay = isContinue;
        int L = 0;
        if (isContinue) {
            L = lastStageLevel;
            isContinue = false;
        } else {
            L = StageLevel;
            lastStageLevel = L;
        }
        StageLevel = L + 1;
        // 3. past the last set the game is lost
        const int setIdx = L / GLOBAL::ChallengeNomberOfStagesPerSet;
        const ChallengeStageData* stage = nullptr;
        if (!curChallengeData.TryGetStageData(setIdx, L % GLOBAL::ChallengeNomberOfStagesPerSet, stage)) {
            if (setIdx >= 0 && setIdx < static_cast<int>(curChallengeData.StageSetDatas().size())) {
                // A set shorter than five stages is a data error, not the end of the challenge.
                AbortStageBuild("challenge \"" + CurChallengeId + "\" set " + std::to_string(setIdx) +
                                " has no stage " + std::to_string(L % GLOBAL::ChallengeNomberOfStagesPerSet));
                co_return;
            }
            GameOver();
            co_return;
        }
        // 4. the set being played and the stage's type
        CurChallengeSetIdx = setIdx;
        CurStageType = stage->stageType;
        // 5. the stage from its stage data; a continue keeps the lost stage's units and data as they were
        if (!replay) {
            std::string problem;
            if (!BuildChallengeStage(*stage, problem)) {
                AbortStageBuild(problem);
                co_return;
            }
        }
        // 6. the announcement: the set's line, and the banner of a Boss stage (a short pause on others)
        const StageBanner* banner = CurStageType == EStageType::Boss ? &kBossBanner : nullptr;
        if (StageBannerPanel* shown =
                AnnounceStage(ChallengeDirectorText(CurStageType, CurChallengeSetIdx + 1), banner))
            co_await shown->WaitClose();
        else if (!banner) co_await engine::WaitSeconds{0.3f};

        // --- Spawn ---
        // 1. the banner goes, no combo, the spawn effect
        BeginSpawn();
        // 2. the background of a Boss stage; the boss, and on a Boss stage its monster
        if (CurStageType == EStageType::Boss) ShowStageBackground(EStageType::Boss);
        if (!SpawnUnits()) co_return;
        // 3. from here the player can fire
        LetPlayBegin();
        // 4. a moment (no stage tutorials in a challenge; the armies show their own)
        co_await engine::WaitSeconds{0.5f};
        // 5. the gold-army draw
        DrawGoldArmy();
        // 6. one frame, then play
        co_await engine::NextFrame{};

        // --- Play, once per frame ---
        co_await PlayUntilBossDown();

        // --- Clear ---
        // 1. and 2. play locked, the units gone, the full combo
        co_await ClearStage();
        // 3. not a Boss stage: the stage's takings saved, the normal background, on to the next stage
        if (CurStageType != EStageType::Boss) {
            SaveClearedStage();
            ShowNormalBackground();
            continue;
        }
        // 4. a Boss stage: the set is cleared
        // 4.1 the boss-clear panel and experience (the stage's takings saved)
        GrantBossClearExp();
        SaveClearedStage();
        // 4.2 the server time, asked for at once and awaited below
        isRecvedUtcTime = false;
        const engine::Ref<GameManager> self(this);
        NetworkManager::GetTime(NetworkManager::ResultCallback([self](const std::string&) {
            if (GameManager* gm = self.Get()) gm->isRecvedUtcTime = true;
        }));
        // 4.3 the boss-clear and level-up panels closed, the server time in
        co_await WaitForBossClearPanels();
        // The set is won: its replay is finished (a replay played back ends here).
        if (IGameRecorder* recorder = Recorder(); recorder && recorder->OnGameEnded(GameEnd::SetCleared)) co_return;
        co_await engine::WaitUntil{[self] { return !self || self->isRecvedUtcTime; }};
        // 4.4 to 4.6 the report of the cleared set; on its answer the next set is offered
        ReportClearedSet();
        co_return;
    }
}

void GameManager::ReportClearedSet() {
    // 4.4 the screen lock
    UIManager_Overlay::ShowScreenLockUI(1, 0.5f);
    // 4.5 the report
    NetworkManager* network = NetworkManager::Instance();
    const NetworkManager::TimePoint utcNow = network ? network->recvedUtcTime : NetworkManager::DeviceUtcNow();
    const engine::Ref<GameManager> self(this);
    NetworkManager::GameResultProc_Challenge(CurChallengeId, CurTakeGold, StageLevel, utcNow,
                                             [self](const std::string&) {
                                                 // 4.6 on its answer, whatever it is: the lock goes, the profile is
                                                 // saved and shown, then the new items and the offer of the next set
                                                 UIManager_Overlay::HideScreenLockUI();
                                                 if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
                                                 ShowCoinsWithoutAnimation();
                                                 if (GameManager* gm = self.Get())
                                                     gm->StartRoutine(gm->EndGame_Challenge_2());
                                             });
}

// --- steps both cycles share --------------------------------------------------------------

void GameManager::ResetRunState() {
    usedSecondChance = usedSecondLife = usedLastLife = false;
    IGameScreen* ui = GameUI();
    if (engine::Label* scoreTxt = ui ? ui->IngameCurScoreTxt() : nullptr) scoreTxt->gameObject()->SetActive(true);
    InitCurScore();
    CurTakeGold = 0;
    ClearedBossIds.clear();
}

void GameManager::ReadyCharacter() {
    if (Character_v2* character = Character.Get()) {
        character->isDie = false;
        if (IngameCharacterPos) character->SetOriginPos(IngameCharacterPos->transform().Position());
        character->ReadyProjectiles(CurBulletCount);
    }
}

StageBannerPanel* GameManager::AnnounceStage(const std::string& directorLine, const StageBanner* banner) {
    IGameScreen* ui = GameUI();
    if (StageDirectorPanel* director = ui ? ui->IngameStageDirectorUI() : nullptr) director->SetData(directorLine);
    StageBannerPanel* stageBanner = ui ? ui->IngameStageUI() : nullptr;
    if (!banner || !stageBanner) return nullptr;
    stageBanner->SetData(banner->text, banner->duration, banner->isBoss);
    stageBanner->Open();
    return stageBanner;
}

void GameManager::BeginSpawn() {
    IGameScreen* ui = GameUI();
    if (StageBannerPanel* banner = ui ? ui->IngameStageUI() : nullptr) banner->Close();
    ResetCombo();
    Unit_v2::PlayOneTimeFx("Fx_SpawnBoss", BossSpawnPoint());
}

void GameManager::ShowStageBackground(EStageType stageType) {
    if (IGameScreen* ui = GameUI()) ui->ChangeBGMaterialMaskAmount(0.3f, false, 0.08f, stageType, 0.5f);
}

void GameManager::ShowNormalBackground() {
    if (IGameScreen* ui = GameUI()) ui->ChangeBGMaterialMaskAmount(0.3f, false, 0.01f, EStageType::Normal, 0.15f);
}

bool GameManager::SpawnUnits() {
    Boss_v2* boss = SpawnBoss();
    if (!boss) return false;
    return CurStageType != EStageType::Boss || !curMonsterData || SpawnMonster(*boss);
}

Boss_v2* GameManager::SpawnBoss() {
    Boss_v2* boss = nullptr;
    if (!curBossData || !SpawnMaster::TrySpawnComponent(CurBossTemplateKey, curBossData->SpawnPos, 0.f, boss) ||
        !boss->SetData(curBossData)) {
        if (boss) boss->DestroySelf();
        AbortCycle("Boss(" + CurBossTemplateKey + ") can't spawn",
                   "the boss template \"" + CurBossTemplateKey + "\" cannot be spawned");
        return nullptr;
    }
    boss->Ready();
    return boss;
}

bool GameManager::SpawnMonster(Boss_v2& boss) {
    Monster_v2* monster = nullptr;
    if (!SpawnMaster::TrySpawnComponent(CurMonsterTemplateKey, curMonsterData->SpawnPos, 0.f, monster) ||
        !monster->SetData(curMonsterData)) {
        if (monster) monster->DestroySelf();
        AbortCycle("Monster(" + CurMonsterTemplateKey + ") can't spawn",
                   "the monster template \"" + CurMonsterTemplateKey + "\" cannot be spawned");
        return false;
    }
    monster->SetMonsterData(&boss);
    monster->Ready();
    return true;
}

void GameManager::LetPlayBegin() {
    SetBulletCount(MaxBulletCount);
    UpdateBulletUI();
    isLocked = false;
}

void GameManager::DrawGoldArmy() {
    UserInfo* user = UserInfo::Instance();
    if (user && user->CheckActivatedEffect(EEffectType::GoldArmyTransformation)) {
        const int r = engine::Random::Range(0, 100);
        if (user->EF_GoldArmyTransformationRatio100() > static_cast<float>(r))
            if (Boss_v2* b = CurBoss()) b->RandomTransformArmyToGoldArmy();
    }
}

engine::Routine GameManager::PlayUntilBossDown() {
    for (;;) {
        // 1. the combo step
        UpdateComboTimer(engine::Time::deltaTime());
        // 2. and 3. won once the boss has all its hits or is gone. Reached or
        // passed: a stage whose boss took more hits than it has would otherwise
        // never end, won or lost.
        Boss_v2* b = CurBoss();
        if (!b || b->hitCount >= MaxBossHp()) co_return;
        co_await engine::NextFrame{};
    }
}

engine::Routine GameManager::ClearStage() {
    // 1. play locked: any projectile still in flight disappears
    isLocked = true;
    // 2. the boss and the monster go
    if (Boss_v2* b = CurBoss()) b->DestroySelf();
    if (Monster_v2* m = CurMonster()) m->DestroySelf();
    // 3. a full combo: every boss hit in one combo
    IGameScreen* ui = GameUI();
    if (MaxBossHp() == CurCombo) {
        if (ComboPanel* combo = ui ? ui->IngameComboUI() : nullptr) combo->Close();
        if (FullComboPanel* fullCombo = ui ? ui->IngameFullComboUI() : nullptr) {
            fullCombo->SetData(CurCombo, CurCombo);
            fullCombo->Open();
            fullCombo->UpdateUI();
            co_await fullCombo->WaitForClose();
        }
    }
}

void GameManager::GrantBossClearExp() {
    ClearedBossIds.push_back(CurBossTemplateKey);
    IGameScreen* ui = GameUI();
    BossClearPanel* bossClear = ui ? ui->IngameBossClearUI() : nullptr;
    UserInfo* user = UserInfo::Instance();
    if (bossClear && user) {
        bossClear->SetData(0, user->MaxExp(), 50, user->CurExp(), user->CurLevel());
        bossClear->Open();
    }
    // Both are whole numbers, the setting at most a million and the bonus at
    // most 40: their sum is exact as a whole number (in single precision it
    // would round to 2^31, then wrap, near the top of a whole number).
    if (user) user->AddExp(GameSettingManager::BossClearExp() + user->EF_BonusExp());
}

void GameManager::SaveClearedStage() {
    if (UserInfo* user = UserInfo::Instance()) user->SaveToLocal();
}

engine::Routine GameManager::WaitForBossClearPanels() {
    IGameScreen* ui = GameUI();
    if (BossClearPanel* bossClear = ui ? ui->IngameBossClearUI() : nullptr) co_await bossClear->WaitForClose();
    co_await engine::NextFrame{};
    co_await engine::WaitWhile{[] {
        IGameScreen* u = GameUI();
        NewLevelPanel* newLevel = u ? u->NewLevelEffectUI() : nullptr;
        return newLevel && newLevel->isOpened();
    }};
}

// --- steps of the classic cycle ------------------------------------------------------------

void GameManager::DrawFirstNormalLook() {
    // The last look is never the first of a game.
    DataManager* data = DataManager::Instance();
    const int count = data ? static_cast<int>(data->NormalStageBossTemplateKeys().size()) : 0;
    CurNormalStageBossTemplateKeyIdx = count >= 2 ? engine::Random::Range(0, count - 1) : 0;
}

void GameManager::MoveNormalLookOn() {
    // Each time a boss stage's units are spawned, the replay of a continued boss stage included.
    DataManager* data = DataManager::Instance();
    const int count = data ? static_cast<int>(data->NormalStageBossTemplateKeys().size()) : 0;
    if (count > 0) CurNormalStageBossTemplateKeyIdx = (CurNormalStageBossTemplateKeyIdx + 1) % count;
}

TutorialPanel* GameManager::OpenStageTutorial(ETutorialFlag flag, const char* textKey, engine::Vector3 maskWorldPos,
                                              engine::Vector2 maskSize, engine::Vector3 offset) {
    UserInfo* user = UserInfo::Instance();
    IGameScreen* ui = GameUI();
    TutorialPanel* tutorial = ui ? ui->TutorialUI() : nullptr;
    if (!user || !tutorial || user->IsClearedTutorial(flag)) return nullptr;
    engine::Time::SetTimeScale(0);
    if (Character_v2* c = Character.Get()) c->IsLocked = true;
    tutorial->SetData(2, maskWorldPos, maskSize, offset, engine::Localization::Term(textKey), nullptr);
    tutorial->Open();
    return tutorial;
}

void GameManager::CloseStageTutorial(ETutorialFlag flag) {
    NetworkManager::SetTutorialFlag(flag, nullptr);
    if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
    if (Character_v2* c = Character.Get()) c->IsLocked = false;
    engine::Time::SetTimeScale(1);
}

// --- building a stage ------------------------------------------------------------------------

engine::Vector3 GameManager::BossSpawnPoint() const {
    return BossSpawnPos ? BossSpawnPos->transform().Position() : engine::Vector3{0, 0, 0};
}

engine::Vector3 GameManager::MonsterSpawnPoint() const {
    // A little below halfway between the character and the boss.
    const engine::Vector3 boss = BossSpawnPoint();
    const engine::Vector3 character =
        IngameCharacterPos ? IngameCharacterPos->transform().Position() : engine::Vector3{0, 0, 0};
    return {boss.x, (boss.y - character.y) * 0.5f + character.y - 0.4f, boss.z};
}

void GameManager::CountStageProjectiles() {
    MaxBulletCount = curBossData->maxHp() + (curMonsterData ? curMonsterData->maxHp() : 0);
}

bool GameManager::BuildClassicStage(std::string& problem) {
    DataManager* data = DataManager::Instance();
    ResourceManager* catalogue = ResourceManager::Instance();
    if (!data || !catalogue) {
        problem = "the data tables or the resource catalogue are not loaded";
        return false;
    }
    // The type by the level: every sixth a boss stage, the third of six a bonus stage.
    const int L = StageLevel;
    const int m = L % 6;
    CurStageType = m == 0 ? EStageType::Boss : (m == 3 ? EStageType::Bonus : EStageType::Normal);

    // The definition of the stage.
    const std::string dataKey = data->GetRandomBossDataKey(L, CurStageType);
    const BossDefinition* definition = data->BossDatas().Find(dataKey);
    if (!definition) {
        const char* typeName = CurStageType == EStageType::Boss    ? "boss"
                               : CurStageType == EStageType::Bonus ? "bonus"
                                                                   : "normal";
        problem = "stage " + std::to_string(L) + ": " +
                  (dataKey.empty() ? std::string("no ") + typeName + " stage definition for it"
                                   : "the boss definition \"" + dataKey + "\"") +
                  " in " + DataManager::kBossDataCollection;
        return false;
    }
    const auto& normalLooks = data->NormalStageBossTemplateKeys();
    const engine::Vector3 bossSpawnPos = BossSpawnPoint();

    // The look, position, gold state and extra hit point of the boss.
    engine::Vector3 spawnPos = bossSpawnPos;
    bool isGoldBoss = false;
    int addHp = 0;
    switch (CurStageType) {
        case EStageType::Normal:
            if (normalLooks.empty() || CurNormalStageBossTemplateKeyIdx < 0 ||
                CurNormalStageBossTemplateKeyIdx >= static_cast<int>(normalLooks.size())) {
                problem = "stage " + std::to_string(L) + ": there is no normal-stage boss look at index " +
                          std::to_string(CurNormalStageBossTemplateKeyIdx) + " of " +
                          DataManager::kNormalStageTemplateCollection;
                return false;
            }
            CurBossTemplateKey = normalLooks[CurNormalStageBossTemplateKeyIdx];
            break;
        case EStageType::Bonus:
            CurBossTemplateKey = "boss_3_1";
            isGoldBoss = true;
            if (UserInfo* user = UserInfo::Instance(); user && user->CheckActivatedEffect(EEffectType::BonusAttack)) {
                const int r = engine::Random::Range(0, 100);
                if (user->EF_BonusAttackRatio100() > static_cast<float>(r)) addHp = 1;
            }
            break;
        case EStageType::Boss:
            CurBossTemplateKey = data->GetRandomBossStageBossTemplateKey(GameSettingManager::GetRandomClass());
            spawnPos = bossSpawnPos + engine::Vector3{0, 1, 0};
            if (CurBossTemplateKey.empty()) {
                problem = "stage " + std::to_string(L) + ": no boss-stage look of the drawn class in " +
                          DataManager::kBossStageTemplateCollection;
                return false;
            }
            break;
    }
    SetCurBossData(std::make_shared<quorvane::BossData>(spawnPos, *definition, isGoldBoss, addHp));

    // The monster of a boss stage: the look named by the shared normal look, the
    // definition's first monster entry. A monster without hit points could never
    // be beaten, so none is placed (and none counted in the projectiles).
    SetCurMonsterData(nullptr);
    CurMonsterTemplateKey.clear();
    if (CurStageType == EStageType::Boss) {
        BossMonsterEntry entry = definition->GetMonsterData(0);
        if (entry.hp > 0) {
            const Boss_v2* normalLook = nullptr;
            const std::string lookKey = CurNormalStageBossTemplateKeyIdx >= 0 &&
                                                CurNormalStageBossTemplateKeyIdx < static_cast<int>(normalLooks.size())
                                            ? normalLooks[CurNormalStageBossTemplateKeyIdx]
                                            : std::string();
            if (lookKey.empty() || !catalogue->TryGetTemplate(lookKey, normalLook) || !normalLook) {
                problem = "stage " + std::to_string(L) + ": the normal-stage boss look \"" + lookKey +
                          "\" is not a boss template of the catalogue";
                return false;
            }
            CurMonsterTemplateKey = normalLook->MonsterKey();
            SetCurMonsterData(std::make_shared<MonsterData>(MonsterSpawnPoint(), std::move(entry)));
        }
    }

    // The projectiles of the stage.
    CountStageProjectiles();
    return true;
}

bool GameManager::BuildChallengeStage(const ChallengeStageData& stage, std::string& problem) {
    const int L = StageLevel;
    const bool isBoss = stage.stageType == EStageType::Boss;

    // The look and the definition come with the stage; a challenge stage is never
    // a gold stage and takes no extra hit point, whatever its type.
    CurBossTemplateKey = stage.bossTemplateKey;
    if (CurBossTemplateKey.empty()) {
        problem = "challenge \"" + CurChallengeId + "\" stage " + std::to_string(L) + ": no boss template";
        return false;
    }
    const engine::Vector3 spawnPos = isBoss ? BossSpawnPoint() + engine::Vector3{0, 1, 0} : BossSpawnPoint();
    SetCurBossData(std::make_shared<quorvane::BossData>(spawnPos, stage.bossData, false, 0));

    // The monster of a Boss stage: its own look, the definition's first monster
    // entry, placed as in classic play. As there, a monster without hit points
    // is not placed.
    SetCurMonsterData(nullptr);
    CurMonsterTemplateKey.clear();
    if (isBoss) {
        BossMonsterEntry entry = stage.bossData.GetMonsterData(0);
        if (entry.hp > 0) {
            CurMonsterTemplateKey = stage.monsterTemplateKey;
            SetCurMonsterData(std::make_shared<MonsterData>(MonsterSpawnPoint(), std::move(entry)));
        }
    }

    // The projectiles of the stage.
    CountStageProjectiles();
    return true;
}

void GameManager::AbortStageBuild(const std::string& problem) {
    AbortCycle("Stage(" + std::to_string(StageLevel) + ") can't be built: " + problem, problem);
}

void GameManager::AbortCycle(const std::string& logLine, const std::string& problem) {
    engine::Log::Error(logLine);
    engine::ReportProblem(
        (CurGameMode == EGameMode::Challenge ? "the challenge game stopped: " : "the classic game stopped: ") +
        problem);
    engine::Time::SetTimeScale(1);
    if (Character_v2* character = Character.Get()) character->IsLocked = false;
    if (Boss_v2* boss = CurBoss()) boss->DestroySelf();
    if (Monster_v2* monster = CurMonster()) monster->DestroySelf();
    ResetCombo();
    if (MaxScore < CurScore) SetMaxScore(CurScore);
    if (UserInfo* user = UserInfo::Instance()) user->SaveToLocal();
    isLocked = false;
    FinishGame();
}

}  // namespace quorvane
