#include "game/screens/UIManager_Game.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ratio>

#include "engine/input/Input.h"
#include "engine/localization/Localization.h"
#include "engine/platform/Platform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITween.h"
#include "game/ads/RewardBtn.h"
#include "game/core/GameSettingManager.h"
#include "game/core/Saturating.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "game/fx/Fx_ParticleTarget.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/hud/IngameBossClearUI.h"
#include "game/hud/IngameComboUI.h"
#include "game/hud/IngameContinueUI.h"
#include "game/hud/IngameFullComboUI.h"
#include "game/hud/IngameResultUI.h"
#include "game/hud/IngameStageDirectorUI.h"
#include "game/hud/IngameStageUI.h"
#include "game/online/GPGSManager.h"
#include "game/online/NetworkManager.h"
#include "game/profile/DateTimeText.h"
#include "game/profile/UserInfo.h"
#include "game/screens/ChallengeUI.h"
#include "game/screens/EffectChanceUI.h"
#include "game/screens/ExpBoosterInfoUI.h"
#include "game/screens/ItemsUI.h"
#include "game/screens/LevelInfoUI.h"
#include "game/screens/NewItemUI.h"
#include "game/screens/NewLevelEffectUI.h"
#include "game/screens/SettingUI.h"
#include "game/screens/TutorialUI.h"
#include "game/screens/UserGoldUI.h"
#include "game/ui/CustomButton.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(UIManager_Game);

namespace {

constexpr float kPopSeconds = 0.3f;

// The keys' focus takes no default while the result screen is on its way.
void WithholdFocusDefault(bool withheld) {
    if (engine::UISystem* ui = engine::UISystem::Current()) ui->Focus().WithholdDefault(withheld);
}

void PlayPopSound() { AudioManager::PlaySfx("UIAnimation_1", 0.8f, 1.f, 0); }

// A missing GameManager counts as not playing, so the home pop-ins still run without one.
bool IsPlaying() {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->IsPlaying;
}

// Takes a component but switches its whole game object. A null component is skipped, so callers
// can pass the result of Get() unchecked.
void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

void ClosePanel(UIBase* panel) {
    if (panel) panel->Close();
}

// A missing element yields the zero position. PopIn finds no rect for such an element either and
// returns before using it.
engine::Vector3 Anchored(const engine::RectTransform* rt) {
    return rt ? engine::Vector3{rt->anchoredPosition.x, rt->anchoredPosition.y, 0} : engine::Vector3{0, 0, 0};
}

engine::RectTransform* RectOf(engine::Component* c) {
    return c ? c->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

std::string Term(const char* key) { return engine::Localization::Term(key); }

}  // namespace

// ---- designer fields ------------------------------------------------------------------------

void UIManager_Game::VisitFields(engine::Fields& f) {
    UIManagerBase::VisitFields(f);
    ENGINE_VISIT_FIELDS(QV_UIMANAGER_GAME_FIELDS, f)
}

#define ENGINE_FIELD_OWNER UIManager_Game
ENGINE_DEFINE_FIELD_ACCESSORS(QV_UIMANAGER_GAME_FIELDS)
#undef ENGINE_FIELD_OWNER

engine::RectTransform* UIManager_Game::SettingBtnRtf() const { return RectOf(settingBtn.Get()); }

// ---- creation, enable, frame ---------------------------------------------------------

void UIManager_Game::Awake() {
    opendedUIs.clear();
    // The animated background starts from its designer material.
    if (const engine::Material* m = ResourceManager::Instance() && !backgroundMaterial.empty()
                                        ? ResourceManager::Instance()->GetMaterial(backgroundMaterial)
                                        : nullptr)
        backgroundValues = *m;
    backgroundValues.name = backgroundMaterial;
    // 1. The home buttons' click listeners.
    engine::Ref<UIManager_Game> self(this);
    if (CustomButton* b = gameStartBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickGameStartBtn();
        });
    if (CustomButton* b = challengeBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickChallengeBtn();
        });
    if (CustomButton* b = settingBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickSettingBtn();
        });
    if (CustomButton* b = levelInfoBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickLevelInfoBtn();
        });
    if (CustomButton* b = itemsBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickItemsBtn();
        });
    if (CustomButton* b = rankingBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickRankingBtn();
        });
    if (::quorvane::RewardBtn* b = rewardBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickRewardBtn();
        });
    // 2. The designed anchored places of the elements that pop in.
    GameTitleOriginPos = Anchored(gameTitleRtf.Get());
    UserGoldUIOriginPos = Anchored(RectOf(userGoldUI.Get()));
    SettingBtnOriginPos = Anchored(RectOf(settingBtn.Get()));
    LevelInfoBtnOriginPos = Anchored(RectOf(levelInfoBtn.Get()));
    ItemsBtnOriginPos = Anchored(RectOf(itemsBtn.Get()));
    RankingBtnOriginPos = Anchored(RectOf(rankingBtn.Get()));
    RewardBtnOriginPos = Anchored(RectOf(rewardBtn.Get()));
    // 3. The effect group shown.
    SetActive(effectGroupRtf.Get(), true);
    // A coin total settled elsewhere (a game's end, the server's answer) shows on the counter as it is.
    coinTotalToken = UserInfo::CoinTotalSettled().Subscribe([self](int coins) {
        ::quorvane::UserGoldUI* gold = self ? self->userGoldUI.Get() : nullptr;
        if (!gold) return;
        gold->SetData(coins);
        gold->UpdateUI(false);
    });
    // The game plays on this screen.
    GameManager::SetGameUI(this);
}

void UIManager_Game::OnDestroy() {
    WithholdFocusDefault(false);
    UserInfo::CoinTotalSettled().Unsubscribe(coinTotalToken);
    if (GameManager::GameUI() == this) GameManager::SetGameUI(nullptr);
}

void UIManager_Game::OnEnable() {
    // The direct form sets the values at once, so the duration of 0 plays no part. With the timer
    // at 0, the next Update outside play refreshes the reward countdown without waiting a second.
    ChangeBGMaterialMaskAmount(0, true, 0.01f, EStageType::Normal, 0.15f);
    timer = 0;
}

void UIManager_Game::Update() {
    // 1. The back key, in every mode: the oldest open dialog closes, or the quit prompt.
    // A message box already showing is answered by its own buttons: the quit prompt
    // would take its place, and the question it asked (the next-set offer, the
    // update box) would be lost with nothing left to move the game on. So the back
    // key presses the box's "no" (or its only button), as a player's finger would.
    MessageBoxUI* shownBox = engine::Input::BackKeyDown() ? UIManager_Overlay::GetMessageBoxUI() : nullptr;
    if (shownBox && shownBox->isOpened()) {
        if (CustomButton* answer = shownBox->BackButton()) engine::UISystem::Click(answer->gameObject());
    } else if (engine::Input::BackKeyDown()) {
        while (!opendedUIs.empty() && !opendedUIs.front()) opendedUIs.pop_front();  // destroyed dialogs
        if (opendedUIs.empty()) {
            UIManager_Overlay::ShowMessageBoxUI(
                Term("Common/알림"), Term("Message/8"), Term("Common/네"),
                [] {
                    if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
                    if (engine::Platform* platform = engine::Platform::Current()) platform->RequestQuit();
                },
                Term("Common/아니오"),
                [] {
                    if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
                });
        } else {
            opendedUIs.front()->Close();
        }
    }
    // 2. The background's second texture scrolls, and starts again at exactly 0.
    BackgroundMaterialOffset =
        std::clamp(BackgroundMaterialOffset + engine::Time::deltaTime() * BackgroundMaterialScrollSpeed, 0.f, 1.f);
    if (BackgroundMaterialOffset >= 1) BackgroundMaterialOffset = 0;
    static const std::string kScrollOffsetKey =
        "_SubTexScrollOffset";  // made once: a key this long does not fit in place
    backgroundValues.floats[kScrollOffsetKey] = BackgroundMaterialOffset;
    // The background image draws with these values (the material asset itself is shared and stays as designed).
    if (engine::Image* bg = backgroundImage.Get()) {
        for (const auto& [name, value] : backgroundValues.floats) bg->SetMaterialFloat(name, value);
        for (const auto& [name, value] : backgroundValues.colors) bg->SetMaterialColor(name, value);
    }
    // 3. The reward countdown, once a second outside play. The application is up
    // once its root has made the profile.
    if (UserInfo::Instance() && GameUIMode != EGameUIMode::Ingame) {
        if (timer > 0) {
            timer -= engine::Time::deltaTime();
        } else {
            timer = 1;
            UpdateRemainTime();
        }
    }
}

// ---- the register of open dialogs ----------------------------------------------------

void UIManager_Game::EnqueueOpenedUI(UIBase* ui) { opendedUIs.push_back(engine::Ref<UIBase>(ui)); }

// Removes the front entry, whichever dialog is calling. Null means either an empty register or an
// entry whose dialog is already destroyed; in the second case the entry is still removed.
UIBase* UIManager_Game::DequeueOpenedUI() {
    if (opendedUIs.empty()) return nullptr;
    UIBase* head = opendedUIs.front().Get();
    opendedUIs.pop_front();
    return head;
}

// ---- background ------------------------------------------------------------------------

void UIManager_Game::PutBackground() {
    // An empty sprite or material key leaves that part of the image as it is.
    if (engine::Image* bg = backgroundImage.Get()) {
        if (!normalStageBGSprite.empty()) bg->SetSprite(normalStageBGSprite);
        if (!backgroundMaterial.empty()) bg->SetMaterial(backgroundMaterial);
    }
}

void UIManager_Game::ChangeBGMaterialMaskAmount(float duration, bool isDirect, float subTexScrollSpeed,
                                                EStageType /*stageType: the background is the same for all*/,
                                                float subTexMaskAmount) {
    // 1. The background picture and material; the tint of both textures.
    PutBackground();
    const engine::Color tint = engine::Color::Parse(kBackgroundTint).value_or(engine::Color::White());
    // 2. The scroll speed of the second texture; the tweens of an earlier change stop.
    BackgroundMaterialScrollSpeed = subTexScrollSpeed;
    for (const engine::Tween& t : backgroundTweens) t.Kill();
    backgroundTweens.clear();
    engine::Material& m = backgroundValues;
    // 3. Direct: every value at once.
    if (isDirect) {
        m.floats["_MaskAmount"] = 1;
        m.colors["_MainTexColor"] = tint;
        m.floats["_SubTexScrollSpeed"] = subTexScrollSpeed;
        m.colors["_SubTexColor"] = tint;
        m.floats["_SubTexMaskAmount"] = subTexMaskAmount;
        return;
    }
    // 4. Tweens, all from now.
    engine::Ref<UIManager_Game> self(this);
    auto floatTween = [self](const char* name, float to, float seconds) {
        return engine::Tween::To([self, name] { return self ? self->backgroundValues.GetFloat(name) : 0.f; },
                                 [self, name](float v) {
                                     if (self) self->backgroundValues.floats[name] = v;
                                 },
                                 to, seconds)
            .SetLink(self->gameObject());
    };
    auto colorTween = [self](const char* name, engine::Color to, float seconds) {
        return engine::Tween::To(
                   [self, name] { return self ? self->backgroundValues.GetColor(name) : engine::Color{}; },
                   [self, name](engine::Color v) {
                       if (self) self->backgroundValues.colors[name] = v;
                   },
                   to, seconds)
            .SetLink(self->gameObject());
    };
    backgroundTweens.push_back(floatTween("_MaskAmount", 1, duration));
    backgroundTweens.push_back(colorTween("_MainTexColor", tint, duration).SetEase(engine::Ease::OutCirc));
    backgroundTweens.push_back(colorTween("_SubTexColor", tint, duration).SetEase(engine::Ease::OutCirc));
    backgroundTweens.push_back(
        floatTween("_SubTexMaskAmount", subTexMaskAmount, duration).SetEase(engine::Ease::InCirc));
    if (m.GetFloat("_SubTexScrollSpeed") > subTexScrollSpeed)
        backgroundTweens.push_back(
            floatTween("_SubTexScrollSpeed", subTexScrollSpeed, 2).SetEase(engine::Ease::InQuad));
    else m.floats["_SubTexScrollSpeed"] = subTexScrollSpeed;
}

// ---- modes -------------------------------------------------------------------------------

void UIManager_Game::OpenHomeUI() {
    WithholdFocusDefault(false);
    StopAllRoutines();
    StartRoutine(OpeningHomeUI());
}

void UIManager_Game::OpenIngameUI() {
    WithholdFocusDefault(false);
    StopAllRoutines();
    StartRoutine(OpeningIngameUI());
}

void UIManager_Game::OpenResultUI() {
    StopAllRoutines();
    StartRoutine(OpeningResultUI());
}

// OpeningIngameUI passes false because it has just opened the stage director, which must stay
// open; the home and result sequences pass true.
void UIManager_Game::CloseHudPanels(bool includingStageDirector) {
    if (includingStageDirector) ClosePanel(ingameStageDirectorUI.Get());
    ClosePanel(ingameComboUI.Get());
    ClosePanel(ingameContinueUI.Get());
    ClosePanel(ingameStageUI.Get());
    ClosePanel(ingameBossClearUI.Get());
}

// Moves an element in from dy away while it grows from nothing. With origin.y at 100 and dy at
// -800 it starts at -700 and reaches 100 in 0.3 s. `open` wins over `activate`: it calls the
// panel's own Open instead of just switching the object on. With both false, the caller must have
// made the element active already. An element that is null or has no RectTransform is skipped.
void UIManager_Game::PopIn(engine::Component* element, engine::Vector3 origin, float dy, bool guardPlaying,
                           bool activate, bool open, float delay) {
    engine::RectTransform* rt = RectOf(element);
    if (!rt) return;
    // The delayed calls below outlive this method, so they hold a Ref and check it again when they
    // fire.
    engine::Ref<engine::RectTransform> ref(rt);
    auto start = [ref, origin, dy, activate, open] {
        engine::RectTransform* r = ref.Get();
        if (!r) return;
        if (open) {
            if (auto* panel = r->gameObject()->GetComponent<UIBase>()) panel->Open();
        } else if (activate) {
            r->gameObject()->SetActive(true);
        }
        // Place and scale are set after Open or SetActive, so they hold whatever opening the panel
        // did to them.
        r->anchoredPosition = {origin.x, origin.y + dy};
        r->transform().SetLocalScale({0, 0, 0});
    };
    auto animate = [ref, origin] {
        engine::RectTransform* r = ref.Get();
        if (!r) return;
        // Ends tweens still linked to the element, which could otherwise pull it towards another
        // place while the new ones run.
        engine::Tween::KillLinked(r->gameObject());
        engine::DOAnchorPosY(*r, origin.y, kPopSeconds).SetEase(engine::Ease::OutBack);
        engine::DOScale(r->transform(), 1.f, kPopSeconds).SetEase(engine::Ease::OutBack);
    };
    // The two branches differ in when the start state is applied. With the guard it is part of the
    // delayed call, so a cancelled pop-in leaves the element untouched. Without it, the element
    // goes to scale 0 now and stays invisible until its delay is over.
    if (guardPlaying) {
        // Home: the element stays put until its turn, and a game started meanwhile cancels it.
        engine::Tween::DelayedCall(delay, [start, animate] {
            // Checked when the delay ends and not when it is scheduled, because the game may start
            // in between.
            if (IsPlaying()) return;
            PlayPopSound();
            start();
            animate();
        });
    } else {
        // Result: placed now, popped in later, whatever happens meanwhile.
        start();
        engine::Tween::DelayedCall(delay, [animate] {
            PlayPopSound();
            animate();
        });
    }
}

// Starts the elements 0.1 s apart, from 0.5 s to 1.0 s, so the last one settles at about 1.3 s.
// Buttons rise from 800 below and the two top elements drop from 500 above. A change to these
// delays also affects the calls at 1.4 s in the home and result sequences, which follow the end of
// the row.
void UIManager_Game::ScheduleBottomPopIns(bool guardPlaying, bool activate) {
    PopIn(levelInfoBtn.Get(), LevelInfoBtnOriginPos, -800, guardPlaying, activate, false, 0.5f);
    PopIn(itemsBtn.Get(), ItemsBtnOriginPos, -800, guardPlaying, activate, false, 0.6f);
    PopIn(rankingBtn.Get(), RankingBtnOriginPos, -800, guardPlaying, activate, false, 0.7f);
    PopIn(rewardBtn.Get(), RewardBtnOriginPos, -800, guardPlaying, activate, false, 0.8f);
    // The gold counter is a panel, so `activate` is passed on as `open` and it is shown through
    // its Open method.
    PopIn(userGoldUI.Get(), UserGoldUIOriginPos, 500, guardPlaying, false, activate, 0.9f);
    PopIn(settingBtn.Get(), SettingBtnOriginPos, 500, guardPlaying, activate, false, 1.0f);
}

engine::Routine UIManager_Game::OpeningHomeUI() {
    // 1. Home mode; the reward countdown refreshes at once.
    timer = 0;
    GameUIMode = EGameUIMode::Home;
    // 2. The background of home.
    ChangeBGMaterialMaskAmount(0.6f, false, 0.01f, EStageType::Normal, 0.15f);
    // 3. The ambient effects on.
    ShowBackgroundFxs(true);
    // 4. The panels of play and the result screen closed, the score hidden.
    CloseHudPanels(true);
    ClosePanel(ingameResultUI.Get());
    SetActive(ingameCurScoreTxt.Get(), false);
    // 5. The title shown; the buttons that pop in closed until their turn.
    SetActive(gameTitleRtf.Get(), true);
    ClosePanel(expBoosterInfoUI.Get());
    ClosePanel(userGoldUI.Get());
    ClosePanel(settingBtn.Get());
    ClosePanel(gameStartBtn.Get());
    ClosePanel(challengeBtn.Get());
    // 6. The challenge button styled by the player's level.
    StyleChallengeBtn();
    // 7. The challenge screen closed.
    ClosePanel(challengeUI.Get());
    // 8. The bottom row shown, its buttons hidden until they pop in.
    SetActive(bottomBtnGroupRtf.Get(), true);
    SetActive(levelInfoBtn.Get(), false);
    SetActive(itemsBtn.Get(), false);
    SetActive(rankingBtn.Get(), false);
    SetActive(rewardBtn.Get(), false);
    // 9. The pop sound.
    PlayPopSound();
    // 10. The title pops, then floats.
    PopInTitle();
    // 11. The staggered pop-ins, on real time; each does nothing once a game has started.
    ScheduleBottomPopIns(true, true);
    engine::Ref<UIManager_Game> self(this);
    engine::Tween::DelayedCall(1.4f, [self] {
        if (IsPlaying() || !self) return;
        PopInBigButton(self->gameStartBtn.Get(), false);
    });
    engine::Tween::DelayedCall(1.6f, [self] {
        if (IsPlaying() || !self) return;
        PopInBigButton(self->challengeBtn.Get(), true);
    });
    engine::Tween::DelayedCall(2.0f, [self] {
        if (IsPlaying() || !self || !self->expBoosterInfoUI) return;
        PlayPopSound();
        self->PopInBoosterBtn();
    });
    co_return;
}

void UIManager_Game::StyleChallengeBtn() {
    // Grey until level 2 (a new profile is level 0). The label's style goes
    // through its localized text, so the pop-in's activation writes the term
    // in the same style.
    const bool closed = ChallengeIsClosed();
    CustomButton* b = challengeBtn.Get();
    if (!b) return;
    const std::string material = closed ? ResourceManager::kSpriteGrayScale : "";
    if (engine::Image* img = b->image()) img->SetMaterial(material);
    if (engine::Image* icon = challengeBtnIcon.Get()) icon->SetMaterial(material);
    if (engine::Label* label = b->label())
        LocalizedLabel::SetStyle(*label,
                                 closed ? "<material=\"BMJUA_ttf Material - S2\">{0}</material>"
                                        : "<material=\"BMJUA_ttf Material - S8\">{0}</material>",
                                 "CHALLENGE");
}

void UIManager_Game::PopInTitle() {
    engine::RectTransform* title = gameTitleRtf.Get();
    if (!title) return;
    engine::Tween::KillLinked(title->gameObject());
    title->anchoredPosition = {GameTitleOriginPos.x, GameTitleOriginPos.y};
    title->transform().SetLocalScale({0, 0, 0});
    engine::Ref<engine::RectTransform> ref(title);
    const float y = GameTitleOriginPos.y;
    engine::DOScale(title->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutBack).OnComplete([ref, y] {
        if (!ref) return;
        ref->anchoredPosition.y = y;
        engine::DOAnchorPosY(*ref, y + 10, 3).SetEase(engine::Ease::OutCubic).SetLoops(-1, engine::LoopType::Yoyo);
    });
}

void UIManager_Game::PopInBigButton(CustomButton* b, bool readyCharacter) {
    if (!b) return;
    PlayPopSound();
    b->gameObject()->SetActive(true);
    engine::Image* img = b->image();
    engine::Label* label = b->label();
    for (engine::Graphic* g : {static_cast<engine::Graphic*>(img), static_cast<engine::Graphic*>(label)}) {
        if (!g) continue;
        engine::Color c = g->color();
        c.a = 0;
        g->SetColor(c);
    }
    b->transform().SetLocalScale({3, 3, 3});
    if (img) engine::DOFade(*img, 1.f, 0.3f).SetEase(engine::Ease::OutBack);
    if (label) engine::DOFade(*label, 1.f, 0.3f).SetEase(engine::Ease::OutBack);
    engine::DOScale(b->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutBack);
    // The challenge button's pop-in readies the home character.
    if (readyCharacter)
        if (GameManager* gm = GameManager::Instance())
            if (Character_v2* character = gm->Character.Get()) character->ReadyProjectiles(4);
}

void UIManager_Game::PopInBoosterBtn() {
    ::quorvane::ExpBoosterInfoUI* booster = expBoosterInfoUI.Get();
    if (!booster) return;
    booster->Open();
    booster->transform().SetLocalScale({0, 0, 0});
    engine::DOScale(booster->transform(), 1.f, 0.5f).SetEase(engine::Ease::OutBack);
}

void UIManager_Game::ShowLayoutOutsideHome(bool withSettingsAndBottomRow) {
    SetActive(gameTitleRtf.Get(), false);
    ClosePanel(gameStartBtn.Get());
    ClosePanel(challengeBtn.Get());
    ClosePanel(challengeUI.Get());
    ClosePanel(expBoosterInfoUI.Get());
    if (::quorvane::UserGoldUI* gold = userGoldUI.Get()) gold->Open();
    SetActive(settingBtn.Get(), withSettingsAndBottomRow);
    SetActive(bottomBtnGroupRtf.Get(), withSettingsAndBottomRow);
}

void UIManager_Game::ShowBackgroundFxs(bool show) {
    for (const engine::ObjectRef& fx : backgroundFxs)
        if (engine::GameObject* o = fx.Get()) o->SetActive(show);
}

engine::Routine UIManager_Game::OpeningIngameUI() {
    // 1. In-game mode.
    GameUIMode = EGameUIMode::Ingame;
    // 2. The background of play.
    ChangeBGMaterialMaskAmount(0.4f, false, 0.01f, EStageType::Normal, 0.15f);
    // 3. The ambient effects off.
    ShowBackgroundFxs(false);
    // 4. The stage line and the score shown; the other panels of play and the result screen closed.
    if (::quorvane::IngameStageDirectorUI* director = ingameStageDirectorUI.Get()) director->Open();
    SetActive(ingameCurScoreTxt.Get(), true);
    CloseHudPanels(false);
    ClosePanel(ingameResultUI.Get());
    // 5. Of the home layout only the gold counter stays.
    ShowLayoutOutsideHome(false);
    co_return;
}

engine::Routine UIManager_Game::OpeningResultUI() {
    // 1. Result mode, from the next frame.
    GameUIMode = EGameUIMode::Result;
    co_await engine::NextFrame{};
    // 2. The sound of the loss; the background of home.
    AudioManager::PlaySfx("Lose_1", 0.5f);
    ChangeBGMaterialMaskAmount(0.6f, false, 0.01f, EStageType::Normal, 0.15f);
    // 3. The items unlocked in the game, the last one first.
    UserInfo* user = UserInfo::Instance();
    while (user && !user->NewItems.empty()) {
        const std::string id = user->NewItems.back();
        user->NewItems.pop_back();
        ::quorvane::NewItemUI* reveal = newItemUI.Get();
        if (!reveal) continue;
        reveal->SetData(id, nullptr);
        reveal->Open();
        reveal->UpdateUI();
        co_await engine::WaitWhile{
            [ref = engine::Ref<::quorvane::NewItemUI>(reveal)] { return ref && ref->isOpened(); }};
    }
    // 4. The ambient effects on; the panels of play closed, the score hidden.
    ShowBackgroundFxs(true);
    CloseHudPanels(true);
    SetActive(ingameCurScoreTxt.Get(), false);
    // 5. The result screen filled with the game's stage and score.
    if (::quorvane::IngameResultUI* result = ingameResultUI.Get()) {
        const GameManager* gm = GameManager::Instance();
        const int stage = gm ? gm->StageLevel : 0;
        const int score = gm ? gm->CurScore : 0;
        if (gm && gm->CurGameMode == EGameMode::Challenge) result->SetChallengeData(stage, score);
        else result->SetData(stage, score);
    }
    // 6. The home layout without its title and big buttons: the gold counter, the settings button, the bottom row.
    // They take no default focus: the keys' focus waits for the result screen's retry, so a fire key
    // still held from play does not press the level or settings button as it pops in.
    WithholdFocusDefault(true);
    ShowLayoutOutsideHome(true);
    // 7. The home row pops in around the result screen.
    ScheduleBottomPopIns(false, false);
    // 8. The booster button pops in.
    engine::Ref<UIManager_Game> self(this);
    engine::Tween::DelayedCall(1.1f, [self] {
        if (!self) return;
        PlayPopSound();
        self->PopInBoosterBtn();
    });
    // 9. The result screen opens.
    engine::Tween::DelayedCall(1.4f, [self] {
        if (!self) return;
        if (::quorvane::IngameResultUI* result = self->ingameResultUI.Get()) result->Open();
    });
}

// ---- home actions ----------------------------------------------------------------------------

void UIManager_Game::OnClickGameStartBtn() {
    if (GameManager* gm = GameManager::Instance()) gm->StartClassicGame();
}

bool UIManager_Game::ChallengeIsClosed() {
    const UserInfo* user = UserInfo::Instance();
    return user && user->CurLevel() < 2;
}

void UIManager_Game::OnClickChallengeBtn() {
    if (ChallengeIsClosed()) {
        UIManager_Overlay::ShowMessageBoxUI(Term("Common/알림"), Term("Message/13"), Term("Common/확인"), [] {
            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
        });
        return;
    }
    if (::quorvane::ChallengeUI* challenge = challengeUI.Get()) challenge->Open();
}

void UIManager_Game::OnClickSettingBtn() {
    if (::quorvane::SettingUI* settings = settingUI.Get()) settings->Open();
}

void UIManager_Game::OnClickLevelInfoBtn() {
    if (::quorvane::LevelInfoUI* info = levelInfoUI.Get()) info->Open();
}

void UIManager_Game::OnClickItemsBtn() {
    ::quorvane::ItemsUI* items = itemsUI.Get();
    if (!items) return;
    // The items panel gets its data before it opens and redraws once it is open. The item reveal
    // above keeps the same order.
    items->SetData();
    items->Open();
    items->UpdateUI();
}

void UIManager_Game::OnClickRankingBtn() {
    // Without game services there is no leaderboard to show: say so instead of doing nothing.
    if (!GPGSManager::Provider()) {
        UIManager_Overlay::ShowMessageBoxUI(Term("Common/알림"), Term(kRankingSignInMessage), Term("Common/확인"), [] {
            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
        });
        return;
    }
    if (GPGSManager* gpgs = GPGSManager::Instance()) gpgs->ShowLeaderboardUI();
}

// Writes hours and minutes with at least two digits each: 5 gives "00:05", 125 gives "02:05" and
// 1500 gives "25:00", as hours do not wrap into days. Callers clamp the value first, so no
// negative number arrives. The buffer has room for two full-length numbers.
std::string UIManager_Game::FormatRemainTime(long long minutes) {
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", minutes / 60, minutes % 60);
    return text;
}

// Only paints the button, by the device clock. Whether a claim is granted is decided in
// OnClickRewardBtn by the server's time, so the two can differ when the device clock is off.
void UIManager_Game::UpdateRemainTime() {
    ::quorvane::RewardBtn* button = rewardBtn.Get();
    const UserInfo* user = UserInfo::Instance();
    if (!button || !user) return;
    engine::Label* label = button->label();
    // 1. The device's clock.
    const auto now = std::chrono::system_clock::now();
    // 2. Minutes left of the reward's turn by the device clock.
    DateTimeText::TimePoint last;
    if (DateTimeText::TryParse(user->LastRewardedTime(), last)) {
        // The cast drops the started minute, so the time left is rounded up. With a turn of 60
        // minutes and 45 min 30 s gone, 45 are counted and "00:15" is shown.
        const long long elapsedMinutes = std::chrono::duration_cast<std::chrono::minutes>(now - last).count();
        // A claim stamped later than this device's clock (a clock set back) still waits one turn at most.
        const long long turm = GameSettingManager::TimeRewardTurm();
        // If the claim lies 30 minutes in the device's future, 60 - (-30) = 90 is cut to 60. The
        // turn must not be negative, since std::clamp needs a lower bound no greater than the
        // upper one.
        const long long remaining = std::clamp(turm - elapsedMinutes, 0LL, turm);
        if (remaining > 0) {
            if (label) label->SetText(FormatRemainTime(remaining));
            button->ShowCooltimeEffect();
            return;
        }
    }
    // 3. Never claimed, unreadable, or due.
    if (label) label->SetText("");
    button->ShowTouchEffect();
}

void UIManager_Game::OnClickRewardBtn() {
    // 1. Presses during the cooldown do nothing at all.
    const ::quorvane::RewardBtn* button = rewardBtn.Get();
    if (button && button->isCooltiming) return;
    // 2. The server's clock decides.
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    engine::Ref<UIManager_Game> self(this);
    NetworkManager::GetTime(
        NetworkManager::TimeResultCallback([self](const std::string& result, NetworkManager::TimePoint serverTime) {
            // 3. No server time (an error, or nobody signed in): no reward. Played
            // without a server, the box says that the reward needs the game server
            // and how to start with one; a server that did not answer, at sign-in or
            // now, is worth another try.
            if (result != NetworkManager::RESULT_SUCCESS) {
                UIManager_Overlay::HideScreenLockUI();
                const bool noServer = result == NetworkManager::RESULT_LOCAL_PROC && !NetworkManager::BackendClient();
                const char* message = noServer ? kTimeRewardNeedsServerMessage : "Message/14";
                UIManager_Overlay::ShowMessageBoxUI(Term("Common/알림"), Term(message), Term("Common/확인"), [] {
                    if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
                });
                return;
            }
            const UserInfo* user = UserInfo::Instance();
            const int turm = GameSettingManager::TimeRewardTurm();
            const int amount = GameSettingManager::TimeRewardAmount();
            DateTimeText::TimePoint last;
            if (user && DateTimeText::TryParse(user->LastRewardedTime(), last)) {
                // 4. A later claim: granted once the turn has passed by the server's clock.
                const auto elapsed = serverTime - last;
                const double elapsedMinutes = std::chrono::duration<double, std::ratio<60>>(elapsed).count();
                if (elapsedMinutes >= turm) {
                    NetworkManager::TakeTimeReward(amount, serverTime, [self](const std::string& r) {
                        if (self) self->OnTakeTimeReward(r, true);
                    });
                    return;
                }
                UIManager_Overlay::HideScreenLockUI();
                const long long wholeMinutes = std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
                const long long remaining =
                    std::clamp(static_cast<long long>(turm) - wholeMinutes, 0LL, static_cast<long long>(turm));
                std::string message = Term("Message/15");
                if (const size_t at = message.find("{0}"); at != std::string::npos)
                    message.replace(at, 3, FormatRemainTime(remaining));
                UIManager_Overlay::ShowMessageBoxUI(Term("Common/알림"), message, Term("Common/확인"), [] {
                    if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
                });
                return;
            }
            // 5. The first claim ever needs no waiting.
            UIManager_Overlay::HideScreenLockUI();
            UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
            NetworkManager::TakeTimeReward(amount, serverTime, [self](const std::string& r) {
                if (self) self->OnTakeTimeReward(r, false);
            });
        }));
}

// 7. Both claim handlers: the coins fly to the counter when granted; the lock
// goes and the profile is kept whatever the result.
void UIManager_Game::OnTakeTimeReward(const std::string& result, bool laterClaim) {
    if (result == NetworkManager::RESULT_SUCCESS || result == NetworkManager::RESULT_LOCAL_PROC)
        ShowTakeGoldParticle5(Fx_ParticleTarget::WorldPositionOf(gameObject()),
                              GameSettingManager::TimeRewardAmount() / 5);
    UIManager_Overlay::HideScreenLockUI();
    if (UserInfo* user = UserInfo::Instance()) user->SaveToLocal();
    if (laterClaim) UpdateRemainTime();
}

// ---- gold and score particles -----------------------------------------------------------------

void UIManager_Game::ShowTakeParticle(const char* fxKey, engine::GameObject* target, engine::Vector3 worldPos,
                                      int amount, int worth, std::function<void(int)> onArrive) {
    // 1. Nothing to show for no amount.
    if (amount <= 0) return;
    // 2. The effect from the pool at the start.
    Fx_ParticleTarget* fx = nullptr;
    if (!SpawnMaster::TrySpawnFx(fxKey, worldPos, 0.f, fx)) return;
    // 3. One particle at a time, 0.05 s apart (SetFx sets the burst): exactly amount particles of `worth`
    //    each. A larger amount than the stream can carry (kMaxTakeParticles, and what the emitter lets out
    //    in its designed duration) flies as that many, sharing amount x worth: each is worth the whole
    //    share, and the last (total mod count) one more, so that together they carry the total exactly.
    const int count = std::max(1, std::min({amount, kMaxTakeParticles, fx->StreamRoom(kTakeParticleInterval)}));
    const int64_t total = static_cast<int64_t>(amount) * worth;
    const int share = static_cast<int>(total / count);
    const int firstWithMore = count - static_cast<int>(total % count);
    fx->SetFx(target, count, kTakeParticleInterval, false,
              [onArrive = std::move(onArrive), share, firstWithMore, landed = 0](engine::Vector3) mutable {
                  onArrive(landed++ < firstWithMore ? share : share + 1);
              });
    fx->Play();
}

void UIManager_Game::ShowTakeGoldParticle(engine::Vector3 worldPos, int amount) {
    // ShowTakeParticle has the same check, but it is needed here too, so that an empty request
    // does not change the count or the last position.
    if (amount <= 0) return;
    ++takeGoldParticleCount;
    lastTakeGoldParticlePos = worldPos;
    ShowTakeGold(worldPos, amount, 1);
}

// Five gold per coin: an amount of 20 adds 100. Unlike the single-gold version, it leaves the
// count and the last position alone.
void UIManager_Game::ShowTakeGoldParticle5(engine::Vector3 worldPos, int amount) { ShowTakeGold(worldPos, amount, 5); }

// `amount` coins worth `worth` gold each fly to the gold counter; each one adds its worth as it lands.
void UIManager_Game::ShowTakeGold(engine::Vector3 worldPos, int amount, int worth) {
    ::quorvane::UserGoldUI* gold = UserGoldUI();
    engine::GameObject* icon = gold && gold->GoldIcon() ? gold->GoldIcon()->gameObject() : nullptr;
    engine::Ref<::quorvane::UserGoldUI> goldRef = gold;
    ShowTakeParticle("Fx_TakeGoldParticle", icon, worldPos, amount, worth, [goldRef](int value) {
        AudioManager::PlaySfx("Gold_Hit_1");
        if (::quorvane::UserGoldUI* g = goldRef.Get()) {
            g->goldAmount = SaturatingAdd(g->goldAmount, value);
            g->UpdateUI(true);
        }
    });
}

void UIManager_Game::ShowTakeScoreParticle(engine::Vector3 worldPos, int amount) {
    engine::Label* score = IngameCurScoreTxt();
    ShowTakeParticle("Fx_TakeScoreParticle", score ? score->gameObject() : nullptr, worldPos, amount, 1, [](int value) {
        AudioManager::PlaySfx("Score_Hit_1");
        if (GameManager* gm = GameManager::Instance()) gm->AddCurScore(value);
    });
}

// ---- end of the particle block -----------------------------------------------------------------

}  // namespace quorvane
