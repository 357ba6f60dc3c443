// The UI manager of the game scene: owns every panel of the home screen and
// of play and switches the screen between its three modes (home, in-game,
// result), with the pop-ins of the home buttons and the change of the
// animated background. It also owns the back-key rule and the queue of open
// home dialogs. Found with UIManagerBase::GetManager<UIManager_Game>(). It is
// the screen the game drives (IGameScreen, game/gameplay/GameScreen.h): it
// registers itself with GameManager::SetGameUI while it lives, and the
// accessors of the panels the game drives return the panels themselves.
//
//   ui->OpenIngameUI();                        // a game starts
//   ui->IngameStageUI()->SetData(text, 1.4f, true); ui->IngameStageUI()->Open();
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/resources/Material.h"
#include "engine/routine/Routine.h"
#include "engine/scene/FieldList.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/core/GameTypes.h"
#include "game/gameplay/GameScreen.h"
#include "game/hud/IngameBossClearUI.h"
#include "game/hud/IngameComboUI.h"
#include "game/hud/IngameContinueUI.h"
#include "game/hud/IngameFullComboUI.h"
#include "game/hud/IngameStageDirectorUI.h"
#include "game/hud/IngameStageUI.h"
#include "game/screens/EffectChanceUI.h"
#include "game/screens/NewItemUI.h"
#include "game/screens/NewLevelEffectUI.h"
#include "game/screens/TutorialUI.h"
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
class IngameResultUI;
class UserGoldUI;
class LevelInfoUI;
class ExpBoosterInfoUI;
class ItemsUI;
class SettingUI;
class ChallengeUI;

class UIManager_Game : public UIManagerBase, public IGameScreen {
public:
    // The tint of the background's two textures.
    static constexpr const char* kBackgroundTint = "#5f3e75ff";

    EGameUIMode GameUIMode = EGameUIMode::Home;

    // --- designer-set: each line gives the field, its VisitFields entry and its accessor ---
#define QV_UIMANAGER_GAME_FIELDS(REF, OBJECT, VALUE)                                                   \
    OBJECT(midCanvas, MidCanvas, override) /* the layer the units' hit counters are placed in */       \
    REF(engine::Image, backgroundImage, BackgroundImage)                                               \
    VALUE(std::string, normalStageBGSprite)                                                            \
    VALUE(std::string, backgroundMaterial) /* key of the animated background material */               \
    REF(::quorvane::UserGoldUI, userGoldUI, UserGoldUI)                                                \
    REF(CustomButton, settingBtn, SettingBtn)                                                          \
    REF(engine::RectTransform, bottomBtnGroupRtf, BottomBtnGroupRtf)                                   \
    REF(CustomButton, levelInfoBtn, LevelInfoBtn)                                                      \
    REF(CustomButton, itemsBtn, ItemsBtn)                                                              \
    REF(CustomButton, rankingBtn, RankingBtn)                                                          \
    REF(::quorvane::RewardBtn, rewardBtn, RewardBtn)                                                   \
    REF(engine::RectTransform, gameTitleRtf, GameTitleRtf)                                             \
    REF(CustomButton, gameStartBtn, GameStartBtn)                                                      \
    REF(CustomButton, challengeBtn, ChallengeBtn)                                                      \
    REF(engine::Image, challengeBtnIcon, ChallengeBtnIcon)                                             \
    REF(::quorvane::SettingUI, settingUI, SettingUI)                                                   \
    REF(::quorvane::LevelInfoUI, levelInfoUI, LevelInfoUI)                                             \
    REF(::quorvane::ItemsUI, itemsUI, ItemsUI)                                                         \
    REF(::quorvane::EffectChanceUI, effectChanceUI, EffectChanceUI, override)                          \
    REF(::quorvane::NewItemUI, newItemUI, NewItemUI, override)                                         \
    REF(::quorvane::NewLevelEffectUI, newLevelEffectUI, NewLevelEffectUI, override)                    \
    REF(::quorvane::TutorialUI, tutorialUI, TutorialUI, override)                                      \
    REF(::quorvane::ExpBoosterInfoUI, expBoosterInfoUI, ExpBoosterInfoUI)                              \
    REF(::quorvane::ChallengeUI, challengeUI, ChallengeUI)                                             \
    REF(engine::RectTransform, effectGroupRtf, EffectGroupRtf)                                         \
    REF(::quorvane::IngameStageDirectorUI, ingameStageDirectorUI, IngameStageDirectorUI, override)     \
    REF(::quorvane::IngameStageUI, ingameStageUI, IngameStageUI, override)                             \
    REF(::quorvane::IngameComboUI, ingameComboUI, IngameComboUI, override)                             \
    REF(::quorvane::IngameFullComboUI, ingameFullComboUI, IngameFullComboUI, override)                 \
    REF(::quorvane::IngameContinueUI, ingameContinueUI, IngameContinueUI, override)                    \
    REF(::quorvane::IngameResultUI, ingameResultUI, IngameResultUI)                                    \
    REF(::quorvane::IngameBossClearUI, ingameBossClearUI, IngameBossClearUI, override)                 \
    REF(engine::Label, ingameCurScoreTxt, IngameCurScoreTxt, override) /* the running score in play */ \
    VALUE(std::vector<engine::ObjectRef>, backgroundFxs)               /* ambient effects, shown outside play */
    ENGINE_DECLARE_FIELDS(QV_UIMANAGER_GAME_FIELDS)

    // The settings button's layout rectangle.
    engine::RectTransform* SettingBtnRtf() const;
    const std::deque<engine::Ref<UIBase>>& OpenedUIs() const { return opendedUIs; }

    // The designed anchored positions, taken at creation.
    engine::Vector3 UserGoldUIOriginPos, SettingBtnOriginPos, LevelInfoBtnOriginPos, ItemsBtnOriginPos,
        RankingBtnOriginPos, RewardBtnOriginPos, GameTitleOriginPos;

    // The animated background: its six values as this manager last set them.
    const engine::Material& BackgroundMaterial() const { return backgroundValues; }
    float BackgroundMaterialOffset = 0;
    float BackgroundMaterialScrollSpeed = 0;

    // --- modes -------------------------------------------------------------------------
    EGameUIMode CurrentGameUIMode() const override { return GameUIMode; }
    // Each stops every Routine of the manager, then starts its opening Routine.
    void OpenHomeUI() override;
    void OpenIngameUI() override;
    void OpenResultUI() override;
    void ChangeBGMaterialMaskAmount(float duration, bool isDirect, float subTexScrollSpeed, EStageType stageType,
                                    float subTexMaskAmount) override;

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
    // nothing when amount <= 0. A larger amount than one stream carries (at
    // most kMaxTakeParticles, and what its emitter lets out in its designed
    // duration: 600 in 30 s) flies as that many particles sharing the whole
    // worth (the last ones one more than the others), so that the counter
    // still ends the whole worth higher.
    void ShowTakeGoldParticle(engine::Vector3 worldPos, int amount) override;
    void ShowTakeGoldParticle5(engine::Vector3 worldPos, int amount) override;
    void ShowTakeScoreParticle(engine::Vector3 worldPos, int amount) override;
    static constexpr float kTakeParticleInterval = 0.05f;
    // The most particles one stream lets out: as many as the asset checker lets
    // one designer emitter hold (a pooled emitter keeps the room it was given).
    // A reward at its designed maximum (GameSettingsAsset::kMaxExpOrReward,
    // 200,000 particles of 5) would otherwise ask for hours of stream.
    static constexpr int kMaxTakeParticles = 1000;
    // Observed by tests: the calls of ShowTakeGoldParticle that carried gold.
    int TakeGoldParticleCount() const { return takeGoldParticleCount; }
    engine::Vector3 LastTakeGoldParticlePos() const { return lastTakeGoldParticlePos; }
    // ---- end of the particle block ----------------------------------------------------

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void ShowTakeGold(engine::Vector3 worldPos, int amount, int worth);
    void OnTakeTimeReward(const std::string& result, bool laterClaim);
    // `amount` particles worth `worth` each (at most kMaxTakeParticles, sharing
    // the same total); onArrive gets the worth of each one that lands.
    void ShowTakeParticle(const char* fxKey, engine::GameObject* target, engine::Vector3 worldPos, int amount,
                          int worth, std::function<void(int)> onArrive);
    engine::Routine OpeningHomeUI();
    engine::Routine OpeningIngameUI();
    engine::Routine OpeningResultUI();

    // Steps of the modes' openings.
    // The stage line (when asked), combo, continue, stage banner and boss-clear panels closed.
    void CloseHudPanels(bool includingStageDirector);
    // The ambient background effects on or off.
    void ShowBackgroundFxs(bool show);
    // In play and after a game: no title, big buttons, challenge screen or booster
    // button; the gold counter open; the settings button and the bottom row as asked.
    void ShowLayoutOutsideHome(bool withSettingsAndBottomRow);
    // The challenge button grey with the S2 caption below level 2, in colour with the S8 one from it.
    void StyleChallengeBtn();
    // The title pops in, then floats up and down for good.
    void PopInTitle();
    // The start or challenge button fades and shrinks into place; the challenge
    // button's pop-in also readies the home character's projectiles.
    static void PopInBigButton(CustomButton* button, bool readyCharacter);
    // The booster button opens and grows into place.
    void PopInBoosterBtn();
    // The bottom row, the gold counter and the settings button, one after another.
    void ScheduleBottomPopIns(bool guardPlaying, bool activate);
    void PopIn(engine::Component* element, engine::Vector3 origin, float dy, bool guardPlaying, bool activate,
               bool open, float delay);
    // The background picture and material as designed.
    void PutBackground();

    static inline std::deque<engine::Ref<UIBase>> opendedUIs;
    float timer = 0;
    engine::Material backgroundValues;
    std::vector<engine::Tween> backgroundTweens;
    engine::Tween titleTween;

    engine::Event<int>::Token coinTotalToken = 0;
    int takeGoldParticleCount = 0;
    engine::Vector3 lastTakeGoldParticlePos{0, 0, 0};
};

}  // namespace quorvane
