#include "game/gameplay/GameManager.h"

#include <algorithm>
#include <string>

#include "engine/prefs/Prefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Label.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/MonsterData.h"
#include "game/gameplay/Monster_v2.h"
#include "game/hud/IngameComboUI.h"
#include "game/profile/UserInfo.h"
#include "game/screens/UIManager_Game.h"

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
    if (engine::Prefs* prefs = engine::Prefs::Current()) {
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
    UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    if (engine::Label* scoreTxt = ui ? ui->IngameCurScoreTxt() : nullptr) scoreTxt->gameObject()->SetActive(false);
    if (Boss_v2* boss = CurBoss()) boss->DestroySelf();
    if (Monster_v2* monster = CurMonster()) monster->DestroySelf();

    // 3. The continue offer and the end of the game (result report and
    //    screen) come with the continue screen, which this build does not have.
}

}  // namespace quorvane
