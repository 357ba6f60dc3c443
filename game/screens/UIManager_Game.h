// The UI manager of the game scene: owns every panel of the home screen and
// of play and switches the screen between its three modes (home, in-game,
// result), with the pop-ins of the home buttons and the change of the
// animated background. It also owns the back-key rule and the queue of open
// home dialogs. Found with UIManagerBase::GetManager<UIManager_Game>().
//
//   ui->OpenIngameUI();                        // a game starts
//   ui->IngameStageUI()->SetData(text, 1.4f, true); ui->IngameStageUI()->Open();
#pragma once
#include <functional>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/resources/Material.h"
#include "engine/routine/Routine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/core/GameTypes.h"
#include "game/ui/UIManagerBase.h"

namespace engine {
class Image;
class Label;
class RectTransform;
}  // namespace engine

namespace quorvane {

class UIBase;
class CustomButton;
class RewardBtn;
class IngameComboUI;
class IngameStageDirectorUI;
class IngameStageUI;
class IngameFullComboUI;
class IngameContinueUI;
class IngameBossClearUI;
class IngameResultUI;
class EffectChanceUI;
class TutorialUI;
class UserGoldUI;
class NewLevelEffectUI;
class NewItemUI;
class LevelInfoUI;
class ExpBoosterInfoUI;
class ItemsUI;
class SettingUI;
class ChallengeUI;

class UIManager_Game : public UIManagerBase {
public:
    // The tint of the background's two textures.
    static constexpr const char* kBackgroundTint = "#5f3e75ff";

    EGameUIMode GameUIMode = EGameUIMode::Home;

    // --- designer-set -----------------------------------------------------------
    engine::ObjectRef midCanvas;
    engine::Ref<engine::Image> backgroundImage;
    std::string normalStageBGSprite;
    std::string backgroundMaterial;  // key of the animated background material
    engine::Ref<::quorvane::UserGoldUI> userGoldUI;
    engine::Ref<CustomButton> settingBtn;
    engine::Ref<engine::RectTransform> bottomBtnGroupRtf;
    engine::Ref<CustomButton> levelInfoBtn;
    engine::Ref<CustomButton> itemsBtn;
    engine::Ref<CustomButton> rankingBtn;
    engine::Ref<::quorvane::RewardBtn> rewardBtn;
    engine::Ref<engine::RectTransform> gameTitleRtf;
    engine::Ref<CustomButton> gameStartBtn;
    engine::Ref<CustomButton> challengeBtn;
    engine::Ref<engine::Image> challengeBtnIcon;
    engine::Ref<::quorvane::SettingUI> settingUI;
    engine::Ref<::quorvane::LevelInfoUI> levelInfoUI;
    engine::Ref<::quorvane::ItemsUI> itemsUI;
    engine::Ref<::quorvane::EffectChanceUI> effectChanceUI;
    engine::Ref<::quorvane::NewItemUI> newItemUI;
    engine::Ref<::quorvane::NewLevelEffectUI> newLevelEffectUI;
    engine::Ref<::quorvane::TutorialUI> tutorialUI;
    engine::Ref<::quorvane::ExpBoosterInfoUI> expBoosterInfoUI;
    engine::Ref<::quorvane::ChallengeUI> challengeUI;
    engine::Ref<engine::RectTransform> effectGroupRtf;
    engine::Ref<::quorvane::IngameStageDirectorUI> ingameStageDirectorUI;
    engine::Ref<::quorvane::IngameStageUI> ingameStageUI;
    engine::Ref<::quorvane::IngameComboUI> ingameComboUI;
    engine::Ref<::quorvane::IngameFullComboUI> ingameFullComboUI;
    engine::Ref<::quorvane::IngameContinueUI> ingameContinueUI;
    engine::Ref<::quorvane::IngameResultUI> ingameResultUI;
    engine::Ref<::quorvane::IngameBossClearUI> ingameBossClearUI;
    engine::Ref<engine::Label> ingameCurScoreTxt;
    std::vector<engine::ObjectRef> backgroundFxs;

    // --- read properties -----------------------------------------------------------
    engine::GameObject* MidCanvas() const { return midCanvas.Get(); }
    engine::Label* IngameCurScoreTxt() const;
    ::quorvane::UserGoldUI* UserGoldUI() const;
    CustomButton* SettingBtn() const;
    engine::RectTransform* SettingBtnRtf() const;
    ::quorvane::RewardBtn* RewardBtn() const;
    ::quorvane::SettingUI* SettingUI() const;
    ::quorvane::LevelInfoUI* LevelInfoUI() const;
    ::quorvane::ItemsUI* ItemsUI() const;
    ::quorvane::EffectChanceUI* EffectChanceUI() const;
    ::quorvane::NewItemUI* NewItemUI() const;
    ::quorvane::NewLevelEffectUI* NewLevelEffectUI() const;
    ::quorvane::TutorialUI* TutorialUI() const;
    ::quorvane::ExpBoosterInfoUI* ExpBoosterInfoUI() const;
    ::quorvane::ChallengeUI* ChallengeUI() const;
    ::quorvane::IngameStageDirectorUI* IngameStageDirectorUI() const;
    ::quorvane::IngameStageUI* IngameStageUI() const;
    ::quorvane::IngameComboUI* IngameComboUI() const;
    ::quorvane::IngameFullComboUI* IngameFullComboUI() const;
    ::quorvane::IngameContinueUI* IngameContinueUI() const;
    ::quorvane::IngameResultUI* IngameResultUI() const;
    ::quorvane::IngameBossClearUI* IngameBossClearUI() const;
    const std::deque<engine::Ref<UIBase>>& OpenedUIs() const { return opendedUIs; }

    // The designed anchored positions, taken at creation.
    engine::Vector3 UserGoldUIOriginPos, SettingBtnOriginPos, LevelInfoBtnOriginPos, ItemsBtnOriginPos,
        RankingBtnOriginPos, RewardBtnOriginPos, GameTitleOriginPos;

    // The animated background: its six values as this manager last set them.
    const engine::Material& BackgroundMaterial() const { return backgroundValues; }
    float BackgroundMaterialOffset = 0;
    float BackgroundMaterialScrollSpeed = 0;

    // --- modes -------------------------------------------------------------------------
    // Each stops every Routine of the manager, then starts its opening Routine.
    void OpenHomeUI();
    void OpenIngameUI();
    void OpenResultUI();
    void ChangeBGMaterialMaskAmount(float duration, bool isDirect, float subTexScrollSpeed, EStageType stageType,
                                    float subTexMaskAmount);

    // The register of open home dialogs, oldest first.
    static void EnqueueOpenedUI(UIBase* ui);
    // Removes and answers the oldest entry; none when the queue is empty.
    static UIBase* DequeueOpenedUI();

    // --- home actions ------------------------------------------------------------------
    void OnClickGameStartBtn();
    void OnClickChallengeBtn();
    // The challenge screen opens from level 2 on; below, the button is grey and answers a notice.
    static bool ChallengeIsClosed();
    void OnClickSettingBtn();
    void OnClickLevelInfoBtn();
    void OnClickItemsBtn();
    // The leaderboards; with no game-services provider a box says they need the game server.
    void OnClickRankingBtn();
    // Claims the time reward, judged by the server's clock; nothing during the cooldown.
    void OnClickRewardBtn();
    // Refreshes the reward button's countdown (once a second outside play).
    void UpdateRemainTime();
    // Minutes as "hours:minutes", two digits each ("01:15" for 75).
    static std::string FormatRemainTime(long long minutes);
    static constexpr const char* kRankingSignInMessage = "Message/RankingSignIn";
    // Played offline (nobody signed in), the time reward says it needs the game server.
    static constexpr const char* kTimeRewardNeedsServerMessage = "Message/TimeRewardNeedsServer";

    // ---- gold and score particles (audio/effects block) ----------------------------
    // Gold and score particles: amount particles fly from worldPos to the gold
    // counter (worth 1 or 5 gold each) or to the score text (1 point each);
    // nothing when amount <= 0.
    void ShowTakeGoldParticle(engine::Vector3 worldPos, int amount);
    void ShowTakeGoldParticle5(engine::Vector3 worldPos, int amount);
    void ShowTakeScoreParticle(engine::Vector3 worldPos, int amount);
    static constexpr float kTakeParticleInterval = 0.05f;
    // Observed by tests: the calls of ShowTakeGoldParticle that carried gold.
    int TakeGoldParticleCount() const { return takeGoldParticleCount; }
    engine::Vector3 LastTakeGoldParticlePos() const { return lastTakeGoldParticlePos; }
    // ---- end of the particle block ----------------------------------------------------

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void ShowTakeGold(engine::Vector3 worldPos, int amount, int worth);
    void OnTakeTimeReward(const std::string& result, bool laterClaim);
    void ShowTakeParticle(const char* fxKey, engine::GameObject* target, engine::Vector3 worldPos, int amount,
                          std::function<void(engine::Vector3)> onArrive);
    engine::Routine OpeningHomeUI();
    engine::Routine OpeningIngameUI();
    engine::Routine OpeningResultUI();
    void CloseHudPanels(bool includingStageDirector);
    void ScheduleBottomPopIns(bool guardPlaying, bool activate);
    void PopIn(engine::Component* element, engine::Vector3 origin, float dy, bool guardPlaying, bool activate,
               bool open, float delay);
    void PutBackground();

    static inline std::deque<engine::Ref<UIBase>> opendedUIs;
    float timer = 0;
    engine::Material backgroundValues;
    std::vector<engine::Tween> backgroundTweens;
    engine::Tween titleTween;

    int takeGoldParticleCount = 0;
    engine::Vector3 lastTakeGoldParticlePos{0, 0, 0};
};

}  // namespace quorvane
