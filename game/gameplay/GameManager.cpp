#include "game/gameplay/GameManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Label.h"
#include "game/core/GLOBAL.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/MonsterData.h"
#include "game/gameplay/Monster_v2.h"
#include "game/hud/IngameBossClearUI.h"
#include "game/hud/IngameComboUI.h"
#include "game/hud/IngameContinueUI.h"
#include "game/hud/IngameFullComboUI.h"
#include "game/hud/IngameStageDirectorUI.h"
#include "game/hud/IngameStageUI.h"
#include "game/online/NetworkManager.h"
#include "game/online/UrlOpener.h"
#include "game/online/UsageEvents.h"
#include "game/profile/UserInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/screens/EffectChanceUI.h"
#include "game/screens/NewItemUI.h"
#include "game/screens/NewLevelEffectUI.h"
#include "game/screens/TutorialUI.h"
#include "game/screens/UIManager_Game.h"
#include "game/screens/UserGoldUI.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(GameManager);

void GameManager::VisitFields(engine::Fields& f) {
    BaseComponentSingleton<GameManager>::VisitFields(f);
    f("IngameCharacterPos", IngameCharacterPos);
    f("HomeCharacterPos", HomeCharacterPos);
    f("BossSpawnPos", BossSpawnPos);
    f("Character", Character);
}

void GameManager::Awake() {
    if (!RegisterSingleton()) return;
    engine::Prefs* prefs = engine::Prefs::Current();
    SetMaxScore(prefs ? prefs->GetInt(kMaxScorePrefKey, 0) : 0);
}

// --- the units of the stage ----------------------------------------------------

Boss_v2* GameManager::CurBoss() const { return curBoss.Get(); }
Monster_v2* GameManager::CurMonster() const { return curMonster.Get(); }

void GameManager::RegistBoss(Boss_v2* boss) { curBoss = boss; }
void GameManager::UnregistBoss(Boss_v2*) { curBoss = nullptr; }
void GameManager::RegistMonster(Monster_v2* monster) { curMonster = monster; }
void GameManager::UnregistMonster(Monster_v2*) { curMonster = nullptr; }

int GameManager::MaxBossHp() const { return curBossData ? curBossData->maxHp() : 0; }

int GameManager::MaxMonsterHp() const { return CurMonster() && curMonsterData ? curMonsterData->maxHp() : 0; }

int GameManager::CurBossHp() const {
    Boss_v2* boss = CurBoss();
    return boss ? MaxBossHp() - boss->hitCount : 0;
}

int GameManager::CurMonsterHp() const {
    Monster_v2* monster = CurMonster();
    return monster ? MaxMonsterHp() - monster->hitCount : 0;
}

// --- projectiles ------------------------------------------------------------------

void GameManager::SetBulletCount(int count) {
    CurBulletCount = std::max(0, count);
    UpdateBulletUI();
    if (Character) Character->ReadyProjectiles(CurBulletCount);
}

void GameManager::UpdateBulletUI() {
    if (Boss_v2* boss = CurBoss()) boss->UpdateHpUI();
    if (Monster_v2* monster = CurMonster()) monster->UpdateHpUI();
}

void GameManager::ReCalculateBulletCount() { SetBulletCount(CurBossHp() + CurMonsterHp()); }

// --- score ------------------------------------------------------------------------

void GameManager::SetMaxScore(int score) {
    MaxScore = score;
    engine::Prefs* prefs = engine::Prefs::Current();
    // Start-up sets the stored best again: that is no change to save.
    if (prefs && prefs->HasKey(kMaxScorePrefKey) && prefs->GetInt(kMaxScorePrefKey) == score) return;
    if (prefs) {
        prefs->SetInt(kMaxScorePrefKey, score);
        prefs->Save();
    }
}

void GameManager::InitCurScore() {
    CurScore = 0;
    UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    if (engine::Label* scoreTxt = ui ? ui->IngameCurScoreTxt() : nullptr) scoreTxt->SetText("0");
}

void GameManager::AddCurScore(int score) {
    CurScore += score;
    UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    engine::Label* scoreTxt = ui ? ui->IngameCurScoreTxt() : nullptr;
    if (!scoreTxt) return;
    scoreTxt->SetText(std::to_string(CurScore));
    // A punch on every point: the previous one is cut short and starts again.
    scorePunchTween.Kill();
    scoreTxt->transform().SetLocalScale({1.2f, 1.2f, 1});
    scorePunchTween = engine::DOScale(scoreTxt->transform(), engine::Vector3{1, 1, 1}, 0.1f).SetEase(engine::Ease::OutBack);
}

// --- combo ------------------------------------------------------------------------

float GameManager::ComboTime() {
    UserInfo* user = UserInfo::Instance();
    return 1.f + (user && user->data ? user->EF_ComboTimeInc() : 0.f);
}

void GameManager::AddCombo() {
    CurCombo += 1;
    ComboResetTimer = ComboTime();
    UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    if (IngameComboUI* comboUI = ui ? ui->IngameComboUI() : nullptr) {
        comboUI->SetData(CurCombo, 0);
        comboUI->Open();
        comboUI->UpdateUI();
    }
}

void GameManager::ResetCombo() {
    CurCombo = 0;
    UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    if (IngameComboUI* comboUI = ui ? ui->IngameComboUI() : nullptr) comboUI->Close();
}

void GameManager::UpdateComboTimer(float deltaTime) {
    // 1. A running combo counts down.
    if (CurCombo >= 1 && ComboResetTimer > 0) {
        ComboResetTimer -= deltaTime;
        return;
    }
    // 2. Otherwise it lapses.
    ComboResetTimer = 0;
    ResetCombo();
}

// --- game flow --------------------------------------------------------------------

namespace {

UIManager_Game* GameUI() { return UIManagerBase::GetManager<UIManager_Game>(); }

std::string Term(const char* key) { return engine::Localization::Term(key); }

// The coin display shows the player's coins, without animation.
void ShowCoinsWithoutAnimation() {
    UIManager_Game* ui = GameUI();
    UserGoldUI* gold = ui ? ui->UserGoldUI() : nullptr;
    UserInfo* user = UserInfo::Instance();
    if (!gold || !user) return;
    gold->SetData(user->Coin());
    gold->UpdateUI(false);
}

bool IsGoodResult(const std::string& result) {
    return result == NetworkManager::RESULT_SUCCESS || result == NetworkManager::RESULT_LOCAL_PROC;
}

}  // namespace

std::string GameManager::StageDirectorText(EStageType stageType, int stageLevel) {
    const std::string line = "<color=white>Stage " + std::to_string(stageLevel) + "</color>";
    switch (stageType) {
        case EStageType::Boss:
            return line + "\n\r<material=\"BMJUA_ttf Material - S1\"><color=#f65b5bff>BOSS</color>";
        case EStageType::Bonus:
            return line + "\n\r<material=\"BMJUA_ttf Material - S1\"><color=#ffe400ff>BONUS</color>";
        case EStageType::Normal:
            break;
    }
    return line;
}

std::string GameManager::ChallengeDirectorText(EStageType stageType, int setNumber) {
    const std::string line = "<color=white>Challenge " + std::to_string(setNumber) + "</color>";
    if (stageType == EStageType::Boss)
        return line + "\n\r<material=\"BMJUA_ttf Material - S1\"><color=red>BOSS</color>";
    return line;
}

std::string GameManager::NextChallengeSetMessage(int nextSetNumber) {
    return engine::Localization::Format(
        Term("Message/11"), {"<b><color=yellow>Challenge " + std::to_string(nextSetNumber) + "</color></b>"});
}

std::string GameManager::ClassicGameOverEventName(int stageLevel) {
    if (stageLevel > 60) return "classic_game_over_61_90";
    if (stageLevel > 30) return "classic_game_over_31_60";
    return "classic_game_over_1_30";
}

void GameManager::StartClassicGame() {
    IsPlaying = true;
    CurGameMode = EGameMode::Classic;
    NetworkManager::StartGame(EGameMode::Classic, "", 0, nullptr);
    // One cycle at a time: a second start (a double tap) replaces the first.
    StopAllRoutines();
    ReplaySystem::OnGameStarted();
    StartRoutine(GameCycle_Normal(false));
}

bool GameManager::StartChallengeGame(const std::string& challengeDataId, int startChallengeSetIdx) {
    // 1.
    CurChallengeSetIdx = startChallengeSetIdx;
    // 2.
    DataManager* data = DataManager::Instance();
    const ChallengeDefinition* challenge = data ? data->challengeDatas().Find(challengeDataId) : nullptr;
    if (!challenge) {
        engine::Log::Error("ChallengeData not found.");
        return false;
    }
    curChallengeData = *challenge;
    // 3.
    const int setCount = static_cast<int>(curChallengeData.StageSetDatas().size());
    if (CurChallengeSetIdx >= 0 && CurChallengeSetIdx < setCount) {
        CurGameMode = EGameMode::Challenge;
        CurChallengeId = challengeDataId;
        IsPlaying = true;
        NetworkManager::StartGame(EGameMode::Challenge, CurChallengeId, CurChallengeSetIdx, nullptr);
        // One cycle at a time, as with a classic start.
        StopAllRoutines();
        ReplaySystem::OnGameStarted();
        StartRoutine(GameCycle_Challenge(false));
        return true;
    }
    // 4. (a negative index is as much out of the sets as one past the last)
    engine::Log::Error("CurChallengeSetIdx(" + std::to_string(CurChallengeSetIdx) + "/" + std::to_string(setCount) +
                       ") is out of length");
    return false;
}

void GameManager::ContinueGame() {
    IsPlaying = true;
    StopAllRoutines();
    if (CurGameMode == EGameMode::Challenge)
        StartRoutine(GameCycle_Challenge(true));
    else
        StartRoutine(GameCycle_Normal(true));
}

void GameManager::RetryGame() {
    if (CurGameMode == EGameMode::Challenge) {
        StartChallengeGame(CurChallengeData().Id(), CurChallengeSetIdx);
        return;
    }
    IsPlaying = true;
    CurGameMode = EGameMode::Classic;
    NetworkManager::StartGame(EGameMode::Classic, "", 0, nullptr);
    StopAllRoutines();
    ReplaySystem::OnGameStarted();
    StartRoutine(GameCycle_Normal(false));
}

void GameManager::EndGameProc() {
    // The game's result is known: its replay is finished (a replay played back ends here).
    if (ReplaySystem::OnGameEnded(ReplayResult::End::GameOver)) return;
    if (CurGameMode == EGameMode::Challenge)
        EndGame_Challenge();
    else
        EndGame_Classic();
}

void GameManager::FinishGame() {
    // 1.
    IsPlaying = false;
    if (Character_v2* character = Character.Get()) {
        character->isDie = false;
        // 2. the home screen readies its own projectiles
        if (HomeCharacterPos) character->SetOriginPos(HomeCharacterPos->transform().Position());
        character->ReadyProjectiles(0);
    }
    // 3.
    if (UIManager_Game* ui = GameUI()) ui->OpenHomeUI();
}

// --- steps both cycles share ------------------------------------------------------------

void GameManager::ResetRunState() {
    usedSecondChance = usedSecondLife = usedLastLife = false;
    UIManager_Game* ui = GameUI();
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
        UpdateComboTimer(engine::Time::deltaTime());
        Boss_v2* b = CurBoss();
        // Reached or passed: a stage whose boss took more hits than it has
        // would otherwise never end, won or lost.
        if (!b || b->hitCount >= MaxBossHp()) co_return;
        co_await engine::NextFrame{};
    }
}

engine::Routine GameManager::ClearStage() {
    isLocked = true;
    if (Boss_v2* b = CurBoss()) b->DestroySelf();
    if (Monster_v2* m = CurMonster()) m->DestroySelf();
    UIManager_Game* ui = GameUI();
    if (MaxBossHp() == CurCombo) {
        if (IngameComboUI* combo = ui ? ui->IngameComboUI() : nullptr) combo->Close();
        if (IngameFullComboUI* fullCombo = ui ? ui->IngameFullComboUI() : nullptr) {
            fullCombo->SetData(CurCombo, CurCombo);
            fullCombo->Open();
            fullCombo->UpdateUI();
            co_await fullCombo->WaitForClose();
        }
    }
}

void GameManager::GrantBossClearExp() {
    ClearedBossIds.push_back(CurBossTemplateKey);
    UIManager_Game* ui = GameUI();
    IngameBossClearUI* bossClear = ui ? ui->IngameBossClearUI() : nullptr;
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
    UIManager_Game* ui = GameUI();
    if (IngameBossClearUI* bossClear = ui ? ui->IngameBossClearUI() : nullptr) co_await bossClear->WaitForClose();
    co_await engine::NextFrame{};
    co_await engine::WaitWhile{[] {
        UIManager_Game* u = GameUI();
        NewLevelEffectUI* newLevel = u ? u->NewLevelEffectUI() : nullptr;
        return newLevel && newLevel->isOpened();
    }};
}

// --- the classic cycle ----------------------------------------------------------------

bool GameManager::BuildClassicStage(std::string& problem) {
    DataManager* data = DataManager::Instance();
    ResourceManager* catalogue = ResourceManager::Instance();
    if (!data || !catalogue) {
        problem = "the data tables or the resource catalogue are not loaded";
        return false;
    }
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
    const engine::Vector3 bossSpawnPos = BossSpawnPos ? BossSpawnPos->transform().Position() : engine::Vector3{0, 0, 0};
    const engine::Vector3 characterPos =
        IngameCharacterPos ? IngameCharacterPos->transform().Position() : engine::Vector3{0, 0, 0};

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
            const engine::Vector3 monsterPos{bossSpawnPos.x,
                                             (bossSpawnPos.y - characterPos.y) * 0.5f + characterPos.y - 0.4f,
                                             bossSpawnPos.z};
            SetCurMonsterData(std::make_shared<MonsterData>(monsterPos, std::move(entry)));
        }
    }

    // The projectiles of the stage.
    MaxBulletCount = curBossData->maxHp() + (curMonsterData ? curMonsterData->maxHp() : 0);
    return true;
}

void GameManager::AbortCycle(const std::string& logLine, const std::string& problem) {
    engine::Log::Error(logLine);
    engine::ReportProblem((CurGameMode == EGameMode::Challenge ? "the challenge game stopped: " : "the classic game stopped: ") +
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

engine::Routine GameManager::GameCycle_Normal(bool isContinue) {
    // --- Start ---
    // 1.
    UIManager_Game* ui = GameUI();
    if (ui) ui->OpenIngameUI();
    // 2.
    if (isContinue) {
        StageLevel = lastStageLevel;
    } else {
        DataManager* data = DataManager::Instance();
        const int count = data ? static_cast<int>(data->NormalStageBossTemplateKeys().size()) : 0;
        CurNormalStageBossTemplateKeyIdx = count >= 2 ? engine::Random::Range(0, count - 1) : 0;
        StageLevel = 0;
        ResetRunState();
    }
    // 3.
    ResetCombo();
    ReadyCharacter();

    // 4. stage after stage, until GameOver stops the Routine
    for (;;) {
        // --- Next stage ---
        // 1.
        isLocked = true;
        // 2. a continue replays the lost stage as it was
        if (isContinue) {
            isContinue = false;
            StageLevel = lastStageLevel + 1;
        } else {
            // 3.
            lastStageLevel = StageLevel;
            StageLevel += 1;
            std::string problem;
            if (!BuildClassicStage(problem)) {
                AbortCycle("Stage(" + std::to_string(StageLevel) + ") can't be built: " + problem, problem);
                co_return;
            }
        }
        // 4. the announcement
        ui = GameUI();
        IngameStageDirectorUI* director = ui ? ui->IngameStageDirectorUI() : nullptr;
        IngameStageUI* banner = ui ? ui->IngameStageUI() : nullptr;
        if (director) director->SetData(StageDirectorText(CurStageType, StageLevel));
        if (CurStageType == EStageType::Boss && banner) {
            banner->SetData("<color=#f65b5bff>BOSS</color>\n\rSTAGE", 1.4f, true);
            banner->Open();
            co_await banner->WaitClose();
        } else if (CurStageType == EStageType::Bonus && banner) {
            banner->SetData("<color=#ffe400ff>BONUS</color>\n\rSTAGE", 1, false);
            banner->Open();
            co_await banner->WaitClose();
        } else if (CurStageType == EStageType::Normal) {
            co_await engine::WaitSeconds{0.3f};
        }

        // --- Spawn ---
        // 1.
        ui = GameUI();
        if (IngameStageUI* b = ui ? ui->IngameStageUI() : nullptr) b->Close();
        ResetCombo();
        // 2.
        const engine::Vector3 bossSpawnPos =
            BossSpawnPos ? BossSpawnPos->transform().Position() : engine::Vector3{0, 0, 0};
        Unit_v2::PlayOneTimeFx("Fx_SpawnBoss", bossSpawnPos);
        // 3.
        if (ui && CurStageType == EStageType::Bonus) ui->ChangeBGMaterialMaskAmount(0.3f, false, 0.08f, EStageType::Bonus, 0.5f);
        if (ui && CurStageType == EStageType::Boss) ui->ChangeBGMaterialMaskAmount(0.3f, false, 0.08f, EStageType::Boss, 0.5f);
        // 4. the boss
        Boss_v2* boss = SpawnBoss();
        if (!boss) co_return;
        // 5. the monster of a boss stage; then the next normal look
        if (CurStageType == EStageType::Boss) {
            if (curMonsterData && !SpawnMonster(*boss)) co_return;
            // The look moves on each time a boss stage's units are spawned, the
            // replay of a continued boss stage included.
            DataManager* data = DataManager::Instance();
            const int count = data ? static_cast<int>(data->NormalStageBossTemplateKeys().size()) : 0;
            if (count > 0) CurNormalStageBossTemplateKeyIdx = (CurNormalStageBossTemplateKeyIdx + 1) % count;
        }
        // 6. from here the player can fire
        SetBulletCount(MaxBulletCount);
        UpdateBulletUI();
        isLocked = false;
        // 7. the first-shot tutorial, with the clock stopped
        UserInfo* user = UserInfo::Instance();
        TutorialUI* tutorial = ui ? ui->TutorialUI() : nullptr;
        if (user && tutorial && !user->IsClearedTutorial(ETutorialFlag::IngameTutorial_1)) {
            engine::Time::SetTimeScale(0);
            if (Character_v2* c = Character.Get()) c->IsLocked = true;
            tutorial->SetData(2, {0, 0, 0}, {0, 0}, {0, 0, 0}, Term("Tutorial/1"), nullptr);
            tutorial->Open();
            co_await engine::WaitWhile{[t = engine::Ref<TutorialUI>(tutorial)] { return t && t->IsOpen(); }};
            NetworkManager::SetTutorialFlag(ETutorialFlag::IngameTutorial_1, nullptr);
            if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
            if (Character_v2* c = Character.Get()) c->IsLocked = false;
            engine::Time::SetTimeScale(1);
        }
        // 8. the monster tutorial
        user = UserInfo::Instance();
        Monster_v2* monster = CurMonster();
        if (user && tutorial && monster && !user->IsClearedTutorial(ETutorialFlag::IngameTutorial_4)) {
            engine::Time::SetTimeScale(0);
            if (Character_v2* c = Character.Get()) c->IsLocked = true;
            tutorial->SetData(2, monster->transform().Position(), {300, 300}, {0, 1, 0}, Term("Tutorial/4"), nullptr);
            tutorial->Open();
            co_await engine::WaitWhile{[t = engine::Ref<TutorialUI>(tutorial)] { return t && t->IsOpen(); }};
            NetworkManager::SetTutorialFlag(ETutorialFlag::IngameTutorial_4, nullptr);
            if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
            if (Character_v2* c = Character.Get()) c->IsLocked = false;
            engine::Time::SetTimeScale(1);
        }
        // 9.
        co_await engine::WaitSeconds{0.5f};
        // 10. the gold-army draw
        DrawGoldArmy();
        // 11.
        co_await engine::NextFrame{};

        // --- Play, once per frame ---
        co_await PlayUntilBossDown();

        // --- Clear ---
        // 1. to 3. the units go; the full combo
        co_await ClearStage();
        // 4. a boss stage: experience, and the level-up panel if one comes
        if (CurStageType == EStageType::Boss) GrantBossClearExp();
        SaveClearedStage();
        if (CurStageType == EStageType::Boss) co_await WaitForBossClearPanels();
        // 5.
        ui = GameUI();
        if (ui) ui->ChangeBGMaterialMaskAmount(0.3f, false, 0.01f, EStageType::Normal, 0.15f);
        // 6. on to the next stage
    }
}

// --- the challenge cycle ----------------------------------------------------------------

bool GameManager::BuildChallengeStage(const ChallengeStageData& stage, std::string& problem) {
    const int L = StageLevel;
    const engine::Vector3 bossSpawnPos = BossSpawnPos ? BossSpawnPos->transform().Position() : engine::Vector3{0, 0, 0};
    const engine::Vector3 characterPos =
        IngameCharacterPos ? IngameCharacterPos->transform().Position() : engine::Vector3{0, 0, 0};
    const bool isBoss = stage.stageType == EStageType::Boss;

    // The look and the definition come with the stage; a challenge stage is never
    // a gold stage and takes no extra hit point, whatever its type.
    CurBossTemplateKey = stage.bossTemplateKey;
    if (CurBossTemplateKey.empty()) {
        problem = "challenge \"" + CurChallengeId + "\" stage " + std::to_string(L) + ": no boss template";
        return false;
    }
    const engine::Vector3 spawnPos = isBoss ? bossSpawnPos + engine::Vector3{0, 1, 0} : bossSpawnPos;
    SetCurBossData(std::make_shared<quorvane::BossData>(spawnPos, stage.bossData, false, 0));

    // The monster of a Boss stage: its own look, the definition's first monster
    // entry, a little below halfway between the character and the boss. As in
    // classic play, a monster without hit points is not placed.
    SetCurMonsterData(nullptr);
    CurMonsterTemplateKey.clear();
    if (isBoss) {
        BossMonsterEntry entry = stage.bossData.GetMonsterData(0);
        if (entry.hp > 0) {
            CurMonsterTemplateKey = stage.monsterTemplateKey;
            const engine::Vector3 monsterPos{bossSpawnPos.x,
                                             (bossSpawnPos.y - characterPos.y) * 0.5f + characterPos.y - 0.4f,
                                             bossSpawnPos.z};
            SetCurMonsterData(std::make_shared<MonsterData>(monsterPos, std::move(entry)));
        }
    }

    // The projectiles of the stage.
    MaxBulletCount = curBossData->maxHp() + (curMonsterData ? curMonsterData->maxHp() : 0);
    return true;
}

engine::Routine GameManager::GameCycle_Challenge(bool isContinue) {
    // --- Start ---
    // 1.
    UIManager_Game* ui = GameUI();
    if (ui) ui->OpenIngameUI();
    // 2. A new game counts one stage set: score, coins and rescues start afresh.
    if (isContinue) {
        StageLevel = lastStageLevel;
    } else {
        StageLevel = CurChallengeSetIdx * GLOBAL::ChallengeNomberOfStagesPerSet;
        ResetRunState();
    }
    // 3.
    ResetCombo();
    ReadyCharacter();

    // 4. stage after stage, until a Boss stage is won or GameOver stops the Routine
    for (;;) {
        // --- Next stage ---
        // 1.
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
                const std::string problem = "challenge \"" + CurChallengeId + "\" set " + std::to_string(setIdx) +
                                            " has no stage " + std::to_string(L % GLOBAL::ChallengeNomberOfStagesPerSet);
                AbortCycle("Stage(" + std::to_string(StageLevel) + ") can't be built: " + problem, problem);
                co_return;
            }
            GameOver();
            co_return;
        }
        // 4.
        CurChallengeSetIdx = setIdx;
        CurStageType = stage->stageType;
        // 5. a continue keeps the lost stage's units and data as they were
        if (!replay) {
            std::string problem;
            if (!BuildChallengeStage(*stage, problem)) {
                AbortCycle("Stage(" + std::to_string(StageLevel) + ") can't be built: " + problem, problem);
                co_return;
            }
        }
        // 6. the announcement
        ui = GameUI();
        IngameStageDirectorUI* director = ui ? ui->IngameStageDirectorUI() : nullptr;
        IngameStageUI* banner = ui ? ui->IngameStageUI() : nullptr;
        if (director) director->SetData(ChallengeDirectorText(CurStageType, CurChallengeSetIdx + 1));
        if (CurStageType == EStageType::Boss && banner) {
            banner->SetData("<color=#f65b5bff>BOSS</color>\n\rSTAGE", 1.4f, true);
            banner->Open();
            co_await banner->WaitClose();
        } else if (CurStageType != EStageType::Boss) {
            co_await engine::WaitSeconds{0.3f};
        }

        // --- Spawn ---
        // 1.
        ui = GameUI();
        if (IngameStageUI* b = ui ? ui->IngameStageUI() : nullptr) b->Close();
        ResetCombo();
        const engine::Vector3 bossSpawnPos =
            BossSpawnPos ? BossSpawnPos->transform().Position() : engine::Vector3{0, 0, 0};
        Unit_v2::PlayOneTimeFx("Fx_SpawnBoss", bossSpawnPos);
        // 2. the boss, and on a Boss stage its monster
        if (ui && CurStageType == EStageType::Boss) ui->ChangeBGMaterialMaskAmount(0.3f, false, 0.08f, EStageType::Boss, 0.5f);
        Boss_v2* boss = SpawnBoss();
        if (!boss) co_return;
        if (CurStageType == EStageType::Boss && curMonsterData && !SpawnMonster(*boss)) co_return;
        // 3. from here the player can fire
        SetBulletCount(MaxBulletCount);
        UpdateBulletUI();
        isLocked = false;
        // 4. (no stage tutorials in a challenge; the armies show their own)
        co_await engine::WaitSeconds{0.5f};
        // 5. the gold-army draw
        DrawGoldArmy();
        // 6.
        co_await engine::NextFrame{};

        // --- Play, once per frame ---
        co_await PlayUntilBossDown();

        // --- Clear ---
        // 1. and 2. the units go; the full combo
        co_await ClearStage();
        // 3. not a Boss stage: on to the next stage
        if (CurStageType != EStageType::Boss) {
            SaveClearedStage();
            ui = GameUI();
            if (ui) ui->ChangeBGMaterialMaskAmount(0.3f, false, 0.01f, EStageType::Normal, 0.15f);
            continue;
        }
        // 4. a Boss stage: the set is cleared
        // 4.1 experience
        GrantBossClearExp();
        SaveClearedStage();
        // 4.2 the server time, asked for at once and awaited below
        isRecvedUtcTime = false;
        const engine::Ref<GameManager> self(this);
        NetworkManager::GetTime(NetworkManager::ResultCallback([self](const std::string&) {
            if (GameManager* gm = self.Get()) gm->isRecvedUtcTime = true;
        }));
        // 4.3
        co_await WaitForBossClearPanels();
        // The set is won: its replay is finished (a replay played back ends here).
        if (ReplaySystem::OnGameEnded(ReplayResult::End::SetCleared)) co_return;
        co_await engine::WaitUntil{[self] { return !self || self->isRecvedUtcTime; }};
        // 4.4
        UIManager_Overlay::ShowScreenLockUI(1, 0.5f);
        // 4.5 the report; 4.6 on its answer, whatever it is, the next set is offered
        NetworkManager* network = NetworkManager::Instance();
        const NetworkManager::TimePoint utcNow = network ? network->recvedUtcTime : NetworkManager::DeviceUtcNow();
        NetworkManager::GameResultProc_Challenge(CurChallengeId, CurTakeGold, StageLevel, utcNow,
                                                 [self](const std::string&) {
                                                     UIManager_Overlay::HideScreenLockUI();
                                                     if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
                                                     ShowCoinsWithoutAnimation();
                                                     if (GameManager* gm = self.Get())
                                                         gm->StartRoutine(gm->EndGame_Challenge_2());
                                                 });
        co_return;
    }
}

// --- game over --------------------------------------------------------------------

void GameManager::GameOver() {
    ++gameOverCount;
    StopAllRoutines();
    StartRoutine(GameOvering());
}

engine::Routine GameManager::GameOvering() {
    // 1. The combo ends, a better score is kept as the best, and play is locked.
    ResetCombo();
    if (MaxScore < CurScore) SetMaxScore(CurScore);
    isLocked = true;
    co_await engine::NextFrame{};

    // 2. The score text goes, and so do the boss and the monster.
    UIManager_Game* ui = GameUI();
    if (engine::Label* scoreTxt = ui ? ui->IngameCurScoreTxt() : nullptr) scoreTxt->gameObject()->SetActive(false);
    if (Boss_v2* boss = CurBoss()) boss->DestroySelf();
    if (Monster_v2* monster = CurMonster()) monster->DestroySelf();

    // 3. From stage 4: the continue offer once, then perhaps the last life.
    bool offerContinue = false;
    if (StageLevel >= 4) {
        UserInfo* user = UserInfo::Instance();
        if (!usedSecondLife) {
            usedSecondLife = true;
            offerContinue = true;
        } else if (!usedLastLife && user && user->CheckActivatedEffect(EEffectType::LastLife)) {
            const int r = engine::Random::Range(0, 100);
            if (user->EF_LastLifePerc100() >= static_cast<float>(r)) {
                usedLastLife = true;
                if (EffectChanceUI* chance = ui ? ui->EffectChanceUI() : nullptr) {
                    chance->SetData(EEffectType::LastLife, 2);
                    chance->Open();
                    co_await chance->WaitClose();
                }
                offerContinue = true;
            }
        }
    }
    // 4. Nothing to offer: the end of the game.
    if (!offerContinue) {
        EndGameProc();
        co_return;
    }
    // 5. The continue screen: continuing calls ContinueGame, giving up EndGameProc.
    ui = GameUI();
    IngameContinueUI* continueUI = ui ? ui->IngameContinueUI() : nullptr;
    if (!continueUI) {
        EndGameProc();
        co_return;
    }
    UserInfo* user = UserInfo::Instance();
    const std::string stageName = CurGameMode == EGameMode::Challenge ? ContinueChallengeName(CurChallengeSetIdx + 1)
                                                                       : ContinueStageName(StageLevel);
    continueUI->SetData(stageName, CurGameMode, CurScore, 10,
                        user ? user->CurEquipedProjectileID() : std::string("PROJ_1"));
    continueUI->Open();
}

// --- the end of a game ---------------------------------------------------------------

void GameManager::EndGame_Classic() {
    // 1.
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    // 2.
    UserInfo* user = UserInfo::Instance();
    if (user) user->ClassicModePlayCount += 1;
    // 3.
    const int playCount = user ? user->ClassicModePlayCount : 1;
    UsageEvents::Send(ClassicGameOverEventName(StageLevel),
                      {{"stage", UsageEvents::BandOfThree(StageLevel)}, {"play_count", UsageEvents::BandOfThree(playCount)}});
    // 4. the server time, then 5. the game result
    const engine::Ref<GameManager> self(this);
    NetworkManager::GetTime(NetworkManager::ResultCallback([self](const std::string&) {
        GameManager* gm = self.Get();
        if (!gm) return;
        NetworkManager* network = NetworkManager::Instance();
        const NetworkManager::TimePoint utcNow = network ? network->recvedUtcTime : NetworkManager::DeviceUtcNow();
        NetworkManager::GameResultProc_Classic(gm->CurTakeGold, gm->CurScore, gm->StageLevel, gm->ClearedBossIds,
                                               utcNow, [self](const std::string&) {
                                                   // 6. whatever the answer
                                                   UIManager_Overlay::HideScreenLockUI();
                                                   if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
                                                   ShowCoinsWithoutAnimation();
                                                   if (UIManager_Game* ui = GameUI()) ui->OpenResultUI();
                                                   // 7.
                                                   if (GameManager* g = self.Get()) g->OfferReviewReward();
                                               });
    }));
}

void GameManager::EndGame_Challenge() {
    // 1.
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    // 2.
    UserInfo* user = UserInfo::Instance();
    if (user) user->ChallengeModePlayCount += 1;
    // 3.
    const int playCount = user ? user->ChallengeModePlayCount : 1;
    UsageEvents::Send("challenge_game_over_1_30",
                      {{"stage", UsageEvents::BandOfThree(StageLevel)}, {"play_count", UsageEvents::BandOfThree(playCount)}});
    // 5. whatever the answer
    auto done = [](const std::string&) {
        UIManager_Overlay::HideScreenLockUI();
        if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
        ShowCoinsWithoutAnimation();
        if (UIManager_Game* ui = GameUI()) ui->OpenResultUI();
    };
    // 4. The coins taken in the unfinished set go to the server, which answers the
    // balance. Offline they are already in the profile: each was added as it was
    // taken, so adding them again here would count them twice.
    if (NetworkManager::IsClientLoggedIn())
        NetworkManager::AddGold(CurTakeGold, done);
    else
        done(NetworkManager::RESULT_LOCAL_PROC);
}

engine::Routine GameManager::EndGame_Challenge_2() {
    // 1. The items the set unlocked, the last one first.
    UserInfo* user = UserInfo::Instance();
    while (user && !user->NewItems.empty()) {
        const std::string id = user->NewItems.back();
        user->NewItems.pop_back();
        UIManager_Game* ui = GameUI();
        NewItemUI* reveal = ui ? ui->NewItemUI() : nullptr;
        if (!reveal) continue;
        reveal->SetData(id, nullptr);
        reveal->Open();
        reveal->UpdateUI();
        co_await engine::WaitWhile{[ref = engine::Ref<NewItemUI>(reveal)] { return ref && ref->isOpened(); }};
        user = UserInfo::Instance();
    }
    // 2. After the 30th set, or the challenge's last one, home without an offer.
    const int setCount = static_cast<int>(curChallengeData.StageSetDatas().size());
    if (CurChallengeSetIdx >= kLastChallengeSetIdx || CurChallengeSetIdx + 1 >= setCount) {
        if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
        FinishGame();
        co_return;
    }
    // 3. The offer of the next set.
    const engine::Ref<GameManager> self(this);
    UIManager_Overlay::ShowMessageBoxUI(
        Term("Common/알림"), NextChallengeSetMessage(CurChallengeSetIdx + 2), Term("Common/도전"),
        [self] {
            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
            GameManager* gm = self.Get();
            if (gm && !gm->StartChallengeGame(gm->CurChallengeId, gm->CurChallengeSetIdx + 1)) gm->FinishGame();
        },
        Term("Common/취소"),
        [self] {
            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
            if (GameManager* gm = self.Get()) gm->FinishGame();
        },
        false);
}

void GameManager::OfferReviewReward() {
    UserInfo* user = UserInfo::Instance();
    if (!user || user->IsClearedUserEvent(EUserEventFlag::ReviewReward) || user->CurLevel() < 2 || StageLevel < 6)
        return;
    // 1. the offer counts as made before the player answers
    NetworkManager::SetUserEventFlag(EUserEventFlag::ReviewReward, nullptr);
    user->SaveToLocal();
    // 2.
    const int reward = GameSettingManager::ReviewRewardAmount();
    const std::string yesLabel =
        Term("Common/네") + "\n\r<size=120%><sprite=0></size><color=yellow>+" + std::to_string(reward) + "</color>";
    const engine::Ref<GameManager> self(this);
    UIManager_Overlay::ShowMessageBoxUI(
        Term("Common/알림"), Term("Message/10"), yesLabel,
        // 3. yes: the store page, then the reward
        [self, reward] {
            UrlOpener::Open(GameSettingManager::StorePageUrl());
            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
            UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
            NetworkManager::AddGold(reward, [self, reward](const std::string& result) {
                if (IsGoodResult(result)) {
                    GameManager* gm = self.Get();
                    if (UIManager_Game* ui = GameUI(); ui && gm)
                        ui->ShowTakeGoldParticle5(gm->transform().Position(), reward / 5);
                }
                UIManager_Overlay::HideScreenLockUI();
            });
        },
        Term("Common/아니오"),
        [] {
            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
        },
        false);
}

}  // namespace quorvane
