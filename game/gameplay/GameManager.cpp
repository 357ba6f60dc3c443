#include "game/gameplay/GameManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Label.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/MonsterData.h"
#include "game/gameplay/Monster_v2.h"
#include "game/online/NetworkManager.h"
#include "game/online/UrlOpener.h"
#include "game/online/UsageEvents.h"
#include "game/profile/UserInfo.h"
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
    // When registration is refused the rest is skipped, so such an instance does not load the
    // stored best score.
    if (!RegisterSingleton()) return;
    engine::Prefs* prefs = engine::Prefs::Current();
    // Without a preference store the best score starts at 0. With one, this reads the value and
    // hands the same value back, which SetMaxScore recognizes and does not write again.
    SetMaxScore(prefs ? prefs->GetInt(kMaxScorePrefKey, 0) : 0);
}

// --- the units of the stage ----------------------------------------------------

Boss_v2* GameManager::CurBoss() const { return curBoss.Get(); }
Monster_v2* GameManager::CurMonster() const { return curMonster.Get(); }

void GameManager::RegistBoss(Boss_v2* boss) { curBoss = boss; }
// The argument is not compared with the slot, so any call empties it. A leaving boss therefore has
// to unregister before its successor registers. The monster's slot works the same way.
void GameManager::UnregistBoss(Boss_v2*) { curBoss = nullptr; }
void GameManager::RegistMonster(Monster_v2* monster) { curMonster = monster; }
void GameManager::UnregistMonster(Monster_v2*) { curMonster = nullptr; }

// Reads the stage data and not the living boss, so the value stays valid after the boss is
// destroyed. ClearStage relies on that when it checks for a full combo.
int GameManager::MaxBossHp() const { return curBossData ? curBossData->maxHp() : 0; }

// Unlike the boss's maximum, this needs a registered monster: once the monster is gone it gives 0,
// even though the stage data still holds its hit points.
int GameManager::MaxMonsterHp() const { return CurMonster() && curMonsterData ? curMonsterData->maxHp() : 0; }

// Hit points are not stored but derived from the hits taken: a boss of 8 with a hitCount of 3 has
// 5 left. With no boss registered the result is 0.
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
    // A negative count becomes 0, so the character is not asked for a negative number of
    // projectiles.
    CurBulletCount = std::max(0, count);
    UpdateBulletUI();
    if (Character) Character->ReadyProjectiles(CurBulletCount);
}

void GameManager::UpdateBulletUI() {
    // The number is shown by the units themselves, so each one present is told to refresh. Between
    // stages neither exists and nothing happens.
    if (Boss_v2* boss = CurBoss()) boss->UpdateHpUI();
    if (Monster_v2* monster = CurMonster()) monster->UpdateHpUI();
}

// Gives the player exactly one projectile for each hit still needed. A boss with 5 left and a
// monster with 2 left make 7; a unit that is gone adds 0.
void GameManager::ReCalculateBulletCount() { SetBulletCount(CurBossHp() + CurMonsterHp()); }

// --- score ------------------------------------------------------------------------

void GameManager::SetMaxScore(int score) {
    // The member is set before the early return below, so the best score is right in memory even
    // when nothing has to be written.
    MaxScore = score;
    engine::Prefs* prefs = engine::Prefs::Current();
    // Start-up sets the stored best again: that is no change to save.
    if (prefs && prefs->HasKey(kMaxScorePrefKey) && prefs->GetInt(kMaxScorePrefKey) == score) return;
    if (prefs) {
        // Reached when the value differs or the key does not exist yet, so a first start with a
        // best of 0 still creates the key.
        prefs->SetInt(kMaxScorePrefKey, score);
        prefs->Save();
    }
}

void GameManager::InitCurScore() {
    CurScore = 0;
    IGameScreen* ui = GameUI();
    if (engine::Label* scoreTxt = ui ? ui->IngameCurScoreTxt() : nullptr) scoreTxt->SetText("0");
}

void GameManager::AddCurScore(int score) {
    CurScore = SaturatingAdd(CurScore, score);
    IGameScreen* ui = GameUI();
    engine::Label* scoreTxt = ui ? ui->IngameCurScoreTxt() : nullptr;
    if (!scoreTxt) return;
    scoreTxt->SetText(std::to_string(CurScore));
    // A punch on every point: the previous one is cut short and starts again.
    scorePunchTween.Kill();
    scoreTxt->transform().SetLocalScale({1.2f, 1.2f, 1});
    scorePunchTween =
        engine::DOScale(scoreTxt->transform(), engine::Vector3{1, 1, 1}, 0.1f).SetEase(engine::Ease::OutBack);
}

// --- combo ------------------------------------------------------------------------

float GameManager::ComboTime() {
    UserInfo* user = UserInfo::Instance();
    // One second is the base, and the player's effect adds to it: an increase of 0.5 gives 1.5
    // seconds between hits. Without a loaded profile the base applies alone.
    return 1.f + (user && user->data ? user->EF_ComboTimeInc() : 0.f);
}

void GameManager::AddCombo() {
    CurCombo += 1;
    ComboResetTimer = ComboTime();
    IGameScreen* ui = GameUI();
    if (ComboPanel* comboUI = ui ? ui->IngameComboUI() : nullptr) {
        comboUI->SetData(CurCombo, 0);
        comboUI->Open();
        comboUI->UpdateUI();
    }
}

void GameManager::ResetCombo() {
    CurCombo = 0;
    IGameScreen* ui = GameUI();
    if (ComboPanel* comboUI = ui ? ui->IngameComboUI() : nullptr) comboUI->Close();
}

void GameManager::UpdateComboTimer(float deltaTime) {
    // 1. A running combo counts down.
    if (CurCombo >= 1 && ComboResetTimer > 0) {
        // The timer may drop below zero here, and the combo then lapses on the next call. With
        // 0.01 left and a step of 0.016 it becomes -0.006, this call returns, and the following
        // one resets the combo.
        ComboResetTimer -= deltaTime;
        return;
    }
    // 2. Otherwise it lapses.
    ComboResetTimer = 0;
    ResetCombo();
}

// --- game flow --------------------------------------------------------------------

void GameManager::ShowCoinsWithoutAnimation() {
    if (const UserInfo* user = UserInfo::Instance()) UserInfo::CoinTotalSettled().Invoke(user->Coin());
}

namespace {

std::string Term(const char* key) { return engine::Localization::Term(key); }

// A result worked out on the device while offline counts as good, just like a success from the
// server.
bool IsGoodResult(const std::string& result) {
    return result == NetworkManager::RESULT_SUCCESS || result == NetworkManager::RESULT_LOCAL_PROC;
}

}  // namespace

std::string GameManager::StageDirectorText(EStageType stageType, int stageLevel) {
    const std::string line = "<color=white>Stage " + std::to_string(stageLevel) + "</color>";
    switch (stageType) {
        case EStageType::Boss: return line + "\n\r<material=\"BMJUA_ttf Material - S1\"><color=#f65b5bff>BOSS</color>";
        case EStageType::Bonus:
            return line + "\n\r<material=\"BMJUA_ttf Material - S1\"><color=#ffe400ff>BONUS</color>";
        case EStageType::Normal: break;
    }
    return line;
}

// Takes the number of the set counted from 1, so callers pass the index plus 1. Only Boss gets a
// second line; a Bonus stage in a challenge is announced like a normal one.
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
    // The highest band is tested first, and the limits belong to the lower band: 30 gives 1_30, 31
    // gives 31_60, 60 gives 31_60 and 61 gives the last name. Stages above 90 also use the last
    // name.
    if (stageLevel > 60) return "classic_game_over_61_90";
    if (stageLevel > 30) return "classic_game_over_31_60";
    return "classic_game_over_1_30";
}

void GameManager::StartClassicGame() {
    IsPlaying = true;
    CurGameMode = EGameMode::Classic;
    // A classic game belongs to no challenge: a challenge played before it in this
    // run leaves nothing in its state (its replay plays alike wherever it is checked).
    CurChallengeId.clear();
    CurChallengeSetIdx = 0;
    // One cycle at a time: a second start (a double tap) replaces the first.
    StopAllRoutines();
    BeginGame([](GameManager& gm) { gm.StartRoutine(gm.GameCycle_Normal(false)); });
}

void GameManager::BeginGame(std::function<void(GameManager&)> startCycle) {
    // Signed in, the server opens the game and gives it its seed, which decides
    // the game (its replay is checked against it): the cycle starts with the
    // answer, behind the screen lock. Offline the answer comes at once and the
    // game goes on from the random source as it stands.
    const engine::Ref<GameManager> self(this);
    const int serial = ++startSerial;
    // The last game's combo time ends with it (the new cycle starts with no combo).
    ComboResetTimer = 0;
    const bool waits = NetworkManager::IsClientLoggedIn();
    if (waits) UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    NetworkManager::StartGame(
        CurGameMode, CurChallengeId, CurChallengeSetIdx,
        [self, serial, waits, startCycle](const std::string& result, const std::string& gameId, int seed) {
            GameManager* gm = self.Get();
            // A later start (or the end of the game) has replaced this one.
            if (!gm || serial != gm->startSerial || !gm->IsPlaying) return;
            if (waits) UIManager_Overlay::HideScreenLockUI();
            if (result == NetworkManager::RESULT_SUCCESS) engine::Random::Seed(static_cast<uint64_t>(seed));
            if (IGameRecorder* recorder = Recorder()) recorder->OnGameStarted(gameId);
            startCycle(*gm);
        });
}

bool GameManager::StartChallengeGame(const std::string& challengeDataId, int startChallengeSetIdx) {
    // 1. The set to start from.
    CurChallengeSetIdx = startChallengeSetIdx;
    // 2. The challenge, looked up in the data tables.
    DataManager* data = DataManager::Instance();
    const ChallengeDefinition* challenge = data ? data->challengeDatas().Find(challengeDataId) : nullptr;
    if (!challenge) {
        engine::Log::Error("ChallengeData not found.");
        return false;
    }
    curChallengeData = *challenge;
    // 3. A set of the challenge: the game starts.
    const int setCount = static_cast<int>(curChallengeData.StageSetDatas().size());
    if (CurChallengeSetIdx >= 0 && CurChallengeSetIdx < setCount) {
        CurGameMode = EGameMode::Challenge;
        CurChallengeId = challengeDataId;
        IsPlaying = true;
        // One cycle at a time, as with a classic start.
        StopAllRoutines();
        BeginGame([](GameManager& gm) { gm.StartRoutine(gm.GameCycle_Challenge(false)); });
        return true;
    }
    // 4. Past the sets nothing starts (a negative index is as much out of them as one past the last).
    engine::Log::Error("CurChallengeSetIdx(" + std::to_string(CurChallengeSetIdx) + "/" + std::to_string(setCount) +
                       ") is out of length");
    return false;
}

void GameManager::ContinueGame() {
    IsPlaying = true;
    StopAllRoutines();
    if (CurGameMode == EGameMode::Challenge) StartRoutine(GameCycle_Challenge(true));
    else StartRoutine(GameCycle_Normal(true));
}

void GameManager::RetryGame() {
    if (CurGameMode == EGameMode::Challenge) {
        StartChallengeGame(CurChallengeData().Id(), CurChallengeSetIdx);
        return;
    }
    IsPlaying = true;
    CurGameMode = EGameMode::Classic;
    StopAllRoutines();
    BeginGame([](GameManager& gm) { gm.StartRoutine(gm.GameCycle_Normal(false)); });
}

void GameManager::EndGameProc() {
    // The game's result is known: its recording is finished (a replay played back ends here).
    if (IGameRecorder* recorder = Recorder(); recorder && recorder->OnGameEnded(GameEnd::GameOver)) return;
    if (CurGameMode == EGameMode::Challenge) EndGame_Challenge();
    else EndGame_Classic();
}

void GameManager::FinishGame() {
    // 1. No game in play.
    IsPlaying = false;
    if (Character_v2* character = Character.Get()) {
        character->isDie = false;
        // 2. the home screen readies its own projectiles
        if (HomeCharacterPos) character->SetOriginPos(HomeCharacterPos->transform().Position());
        character->ReadyProjectiles(0);
    }
    // 3. The home screen.
    if (IGameScreen* ui = GameUI()) ui->OpenHomeUI();
}

// --- game over --------------------------------------------------------------------

void GameManager::GameOver() {
    ++gameOverCount;
    // The cycle has to stop first. Otherwise it would see the boss disappear in GameOvering, take
    // that as a win and go on to clear the stage.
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
    IGameScreen* ui = GameUI();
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
                if (EffectChancePanel* chance = ui ? ui->EffectChanceUI() : nullptr) {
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
    ContinuePanel* continueUI = ui ? ui->IngameContinueUI() : nullptr;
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
    // 1. The screen lock.
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    // 2. One more classic game played.
    UserInfo* user = UserInfo::Instance();
    if (user) user->ClassicModePlayCount = SaturatingAdd(user->ClassicModePlayCount, 1);
    // 3. The usage event of the game over.
    const int playCount = user ? user->ClassicModePlayCount : 1;
    UsageEvents::Send(ClassicGameOverEventName(StageLevel), {{"stage", UsageEvents::BandOfThree(StageLevel)},
                                                             {"play_count", UsageEvents::BandOfThree(playCount)}});
    // 4. the server time, then 5. the game result
    const engine::Ref<GameManager> self(this);
    NetworkManager::GetTime(NetworkManager::ResultCallback([self](const std::string&) {
        GameManager* gm = self.Get();
        if (!gm) return;
        NetworkManager* network = NetworkManager::Instance();
        const NetworkManager::TimePoint utcNow = network ? network->recvedUtcTime : NetworkManager::DeviceUtcNow();
        NetworkManager::GameResultProc_Classic(gm->CurTakeGold, gm->CurScore, gm->StageLevel, gm->ClearedBossIds,
                                               utcNow, [self](const std::string&) {
                                                   // 6. whatever the answer: the lock goes, the profile is
                                                   // saved and shown, the result screen opens
                                                   UIManager_Overlay::HideScreenLockUI();
                                                   if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
                                                   ShowCoinsWithoutAnimation();
                                                   if (IGameScreen* ui = GameUI()) ui->OpenResultUI();
                                                   // 7. The review reward offer.
                                                   if (GameManager* g = self.Get()) g->OfferReviewReward();
                                               });
    }));
}

void GameManager::EndGame_Challenge() {
    // 1. The screen lock.
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    // 2. One more challenge game played.
    UserInfo* user = UserInfo::Instance();
    if (user) user->ChallengeModePlayCount = SaturatingAdd(user->ChallengeModePlayCount, 1);
    // 3. The usage event of the game over.
    const int playCount = user ? user->ChallengeModePlayCount : 1;
    UsageEvents::Send("challenge_game_over_1_30", {{"stage", UsageEvents::BandOfThree(StageLevel)},
                                                   {"play_count", UsageEvents::BandOfThree(playCount)}});
    // 5. whatever the answer: the lock goes, the profile is saved and shown, the result screen opens
    auto done = [](const std::string&) {
        UIManager_Overlay::HideScreenLockUI();
        if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
        ShowCoinsWithoutAnimation();
        if (IGameScreen* ui = GameUI()) ui->OpenResultUI();
    };
    // 4. The coins taken in the unfinished set go to the server, which answers the
    // balance. Offline they are already in the profile: each was added as it was
    // taken, so adding them again here would count them twice.
    if (NetworkManager::IsClientLoggedIn()) NetworkManager::AddGold(CurTakeGold, done);
    else done(NetworkManager::RESULT_LOCAL_PROC);
}

engine::Routine GameManager::EndGame_Challenge_2() {
    // 1. The items the set unlocked, the last one first.
    UserInfo* user = UserInfo::Instance();
    while (user && !user->NewItems.empty()) {
        const std::string id = user->NewItems.back();
        user->NewItems.pop_back();
        IGameScreen* ui = GameUI();
        NewItemPanel* reveal = ui ? ui->NewItemUI() : nullptr;
        if (!reveal) continue;
        reveal->SetData(id, nullptr);
        reveal->Open();
        reveal->UpdateUI();
        co_await engine::WaitWhile{[ref = engine::Ref<NewItemPanel>(reveal)] { return ref && ref->isOpened(); }};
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
    // The review page is the title's own (the settings file's or the game server's);
    // with none known there is nothing to review at, and the offer waits for one.
    const std::string reviewPage = UrlOpener::ReviewPageUrl();
    if (reviewPage.empty()) return;
    // 1. the offer counts as made before the player answers
    NetworkManager::SetUserEventFlag(EUserEventFlag::ReviewReward, nullptr);
    user->SaveToLocal();
    // 2. The offer in the message box.
    const int reward = GameSettingManager::ReviewRewardAmount();
    const std::string yesLabel =
        Term("Common/네") + "\n\r<size=120%><sprite=0></size><color=yellow>+" + std::to_string(reward) + "</color>";
    const engine::Ref<GameManager> self(this);
    UIManager_Overlay::ShowMessageBoxUI(
        Term("Common/알림"), Term("Message/10"), yesLabel,
        // 3. yes: the store page, then the reward
        [self, reward, reviewPage] {
            UrlOpener::Open(reviewPage);
            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
            UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
            NetworkManager::AddGold(reward, [self, reward](const std::string& result) {
                if (IsGoodResult(result)) {
                    GameManager* gm = self.Get();
                    if (IGameScreen* ui = GameUI(); ui && gm)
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
