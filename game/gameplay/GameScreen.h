// The screen as the game drives it. The game UI manager (game/screens)
// implements IGameScreen and registers itself with GameManager::SetGameUI
// while it lives; its panels derive from the faces below, each saying what the
// game sets on that panel and how it waits for it (open, close and "is open"
// are every panel's own, UIBase). The game, the replays and the in-game HUD
// reach the screen through them, never through the screens themselves. The
// names are those of the game UI manager's, so a step reads as before:
//
//   IGameScreen* ui = GameManager::GameUI();
//   StageBannerPanel* banner = ui ? ui->IngameStageUI() : nullptr;  // the stage banner
//   banner->SetData(text, 1.4f, true);
//   banner->Open();
//   co_await banner->WaitClose();
#pragma once
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "game/core/GameTypes.h"
#include "game/ui/UIBase.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace quorvane {

// --- the panels, as the game sees them -------------------------------------------------

// The stage line of play (IngameStageDirectorUI).
class StageDirectorPanel : public UIBase {
public:
    virtual void SetData(const std::string& stageName) = 0;
};

// The banner that announces a bonus or boss stage (IngameStageUI).
class StageBannerPanel : public UIBase {
public:
    virtual void SetData(const std::string& stageName, float duration, bool isBoss) = 0;
    // Until the banner has closed.
    virtual engine::Routine WaitClose() = 0;
};

// The combo counter (IngameComboUI).
class ComboPanel : public UIBase {
public:
    virtual void SetData(int combo, int score) = 0;
    virtual void UpdateUI() = 0;
};

// The full-combo panel (IngameFullComboUI); its opening sends the bonus points as score particles.
class FullComboPanel : public UIBase {
public:
    virtual void SetData(int combo, int score) = 0;
    virtual void UpdateUI() = 0;
    // Until the panel has closed.
    virtual engine::Routine WaitForClose() = 0;
};

// The boss-clear panel (IngameBossClearUI); on a level-up it opens the new-level panel.
class BossClearPanel : public UIBase {
public:
    virtual void SetData(int minExp, int maxExp, int addExp, int startExp, int startLevel) = 0;
    // Until the panel has closed.
    virtual engine::Routine WaitForClose() = 0;
};

// The continue screen (IngameContinueUI): continuing calls GameManager::ContinueGame,
// giving up or running out of time GameManager::EndGameProc.
class ContinuePanel : public UIBase {
public:
    virtual void SetData(const std::string& stageName, EGameMode gameMode, int curScore, float startTime,
                         const std::string& projectileId) = 0;
};

// The tutorial overlay (TutorialUI).
class TutorialPanel : public UIBase {
public:
    virtual void SetData(float lockTime, engine::Vector3 maskWorldPos, engine::Vector2 maskSize,
                         engine::Vector3 messageWorldPos, const std::string& message,
                         std::function<void()> onCloseCallback = nullptr) = 0;
    bool IsOpen() const { return isOpened(); }
};

// The banner of a level effect that has just fired (EffectChanceUI).
class EffectChancePanel : public UIBase {
public:
    virtual void SetData(EEffectType effectType, float duration) = 0;
    // Until the banner has closed.
    virtual engine::Routine WaitClose() = 0;
};

// The reveal of an item just unlocked (NewItemUI).
class NewItemPanel : public UIBase {
public:
    virtual void SetData(const std::string& itemId, std::function<void()> onClose = nullptr) = 0;
    virtual void UpdateUI() = 0;
};

// The new-level panel (NewLevelEffectUI), opened by the boss-clear panel on a level-up.
class NewLevelPanel : public UIBase {
public:
    virtual void SetData(EEffectType effectType) = 0;
    virtual void UpdateUI() = 0;
};

// A unit's floating hit counter (HpUI), taken from the pool under kPoolKey.
class HitCounterPanel : public UIBase {
public:
    static constexpr const char* kPoolKey = "HpUI";
    // Attaches to a unit and takes the boss or monster style.
    virtual void SetTarget(engine::GameObject* target, bool isBoss) = 0;
    // Shows the hits still needed.
    virtual void SetHp(int hp) = 0;
    virtual int Hp() const = 0;
    virtual engine::GameObject* Target() const = 0;
};

// --- the screen ----------------------------------------------------------------------------

class IGameScreen {
public:
    virtual ~IGameScreen() = default;

    // The screen's mode (home, in game, result), and the openings of each.
    virtual EGameUIMode CurrentGameUIMode() const = 0;
    virtual void OpenHomeUI() = 0;
    virtual void OpenIngameUI() = 0;
    virtual void OpenResultUI() = 0;
    // The animated background.
    virtual void ChangeBGMaterialMaskAmount(float duration, bool isDirect, float subTexScrollSpeed,
                                            EStageType stageType, float subTexMaskAmount) = 0;

    // The layer the units' hit counters are placed in.
    virtual engine::GameObject* MidCanvas() const = 0;
    // The running score of play.
    virtual engine::Label* IngameCurScoreTxt() const = 0;
    // Gold and score particles: `amount` of them fly from worldPos to the gold
    // counter (worth 1 or 5 gold each) or to the score (1 point each).
    virtual void ShowTakeGoldParticle(engine::Vector3 worldPos, int amount) = 0;
    virtual void ShowTakeGoldParticle5(engine::Vector3 worldPos, int amount) = 0;
    virtual void ShowTakeScoreParticle(engine::Vector3 worldPos, int amount) = 0;

    // The panels (none where the screen has no such panel).
    virtual StageDirectorPanel* IngameStageDirectorUI() const = 0;
    virtual StageBannerPanel* IngameStageUI() const = 0;
    virtual ComboPanel* IngameComboUI() const = 0;
    virtual FullComboPanel* IngameFullComboUI() const = 0;
    virtual BossClearPanel* IngameBossClearUI() const = 0;
    virtual ContinuePanel* IngameContinueUI() const = 0;
    virtual TutorialPanel* TutorialUI() const = 0;
    virtual EffectChancePanel* EffectChanceUI() const = 0;
    virtual NewItemPanel* NewItemUI() const = 0;
    virtual NewLevelPanel* NewLevelEffectUI() const = 0;
};

}  // namespace quorvane
