#include "game/hud/IngameBossClearUI.h"

#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"
#include "game/gameplay/GameManager.h"
#include "game/profile/ExpBoosterInfo.h"
#include "game/profile/UserInfo.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(IngameBossClearUI);

void IngameBossClearUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("expSliderBarFrameRtf", expSliderBarFrameRtf);
    f("expSliderBar", expSliderBar);
    f("mainMsgTxt", mainMsgTxt);
    f("levelUpTxt", levelUpTxt);
    f("Duration", Duration);
}

void IngameBossClearUI::Awake() {
    // A bar drawn by its fill (the template cannot name the image kind: its key is the component's).
    if (engine::Image* bar = expSliderBar.Get()) bar->type = engine::Image::Type::Filled;
}

void IngameBossClearUI::SetData(int minExp, int maxExp, int addExp, int startExp, int startLevel) {
    MinExp = minExp;
    MaxExp = maxExp;
    AddExp = addExp;
    StartExp = startExp;
    StartLevel = startLevel;
}

float IngameBossClearUI::GetPosition(float exp) const {
    // An empty span (a broken level table) reads as the bar's start instead of dividing by zero.
    const float span = static_cast<float>(MaxExp - MinExp);
    return span > 0 ? (exp - static_cast<float>(MinExp)) / span : 0;
}

bool IngameBossClearUI::TryGetNewLevelEffect(int level, EEffectType& effectType) {
    // One level below the levels at which the profile switches the effects on, as designed.
    if (level < 1 || level > 7) return false;
    effectType = static_cast<EEffectType>(level);
    return true;
}

bool IngameBossClearUI::IsLevelUpShowing() const {
    const engine::Label* mark = levelUpTxt.Get();
    return mark && mark->gameObject()->activeSelf();
}

void IngameBossClearUI::Open() {
    // The panel takes the middle of the screen: the combo counter makes way
    // (a hit of the next stage shows it again), so it does not stand through
    // this panel and the new-level panel that follows it.
    if (IGameScreen* ui = GameManager::GameUI())
        if (ComboPanel* combo = ui->IngameComboUI(); combo && combo->isOpened()) combo->Close();
    UIBase::Open();
    StopAllRoutines();
    StartRoutine(Opening());
}

void IngameBossClearUI::SetFill(float position) {
    engine::Image* bar = expSliderBar.Get();
    if (position >= 1) {
        if (bar) bar->SetFillAmount(position - std::floor(position));
        ShowLevelUp();
    } else if (bar) {
        bar->SetFillAmount(position);
    }
}

void IngameBossClearUI::ShowLevelUp() {
    engine::Label* mark = levelUpTxt.Get();
    if (!mark || mark->gameObject()->activeSelf()) return;
    // Pure green, blinking in from transparent every 0.4 s.
    mark->gameObject()->SetActive(true);
    mark->SetColor({0, 1, 0, 0});
    levelUpBlink.Kill();
    levelUpBlink =
        engine::DOFade(*mark, 1.f, 0.4f).SetEase(engine::Ease::OutCubic).SetLoops(-1, engine::LoopType::Restart);
}

void IngameBossClearUI::HideLevelUp() {
    levelUpBlink.Kill();
    if (engine::Label* mark = levelUpTxt.Get()) mark->gameObject()->SetActive(false);
}

void IngameBossClearUI::ShowHeadline(const char* text) {
    engine::Label* head = mainMsgTxt.Get();
    if (!head) return;
    engine::Color c = head->color();
    c.a = 0;
    head->SetColor(c);
    head->transform().SetLocalScale({3, 3, 3});
    head->SetText(text);
}

engine::Routine IngameBossClearUI::RunBar(float start, float end, float speed) {
    const float gain = end - start;
    float timer = 0;
    while (true) {
        timer += engine::Time::deltaTime() * speed;
        SetFill(start + timer * gain);
        if (timer >= Duration) break;
        co_await engine::NextFrame{};
    }
}

// One extra gain of experience after the boss's own (the exp booster, the
// bonus-experience effect): its headline pops in over the bar set at `fromExp`,
// then after `pause` the bar runs at double speed to fromExp + gain.
engine::Routine IngameBossClearUI::RunExtraExp(float fromExp, float gain, const char* headline, float pause) {
    const float start = GetPosition(fromExp);
    const float end = GetPosition(fromExp + gain);
    engine::Label* head = mainMsgTxt.Get();
    ShowHeadline(headline);
    HideLevelUp();
    if (engine::Image* bar = expSliderBar.Get()) bar->SetFillAmount(start >= 1 ? start - std::floor(start) : start);
    co_await engine::NextFrame{};
    if (head) {
        engine::DOFade(*head, 1.f, 0.2f).SetEase(engine::Ease::InCubic);
        engine::DOScale(head->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutBack);
    }
    co_await engine::WaitSeconds{pause};
    co_await RunBar(start, end, 2);
    co_await engine::WaitSeconds{0.4f};
}

engine::Routine IngameBossClearUI::Opening() {
    // 1. The bar at the experience before the boss; the headline announces the clear.
    // (Summed as floats: the experience may stand at the top of a whole number.)
    const float afterBoss = static_cast<float>(StartExp) + static_cast<float>(AddExp);
    float start = GetPosition(static_cast<float>(StartExp));
    float end = GetPosition(afterBoss);
    engine::Label* head = mainMsgTxt.Get();
    if (head) {
        head->transform().SetLocalScale({0, 0, 0});
        head->SetText("<color=#fff44f>BOSS</color>\n\rCLEAR");
    }
    HideLevelUp();
    if (engine::Image* bar = expSliderBar.Get()) bar->SetFillAmount(start);
    co_await engine::NextFrame{};
    // 2. The headline, the bar frame and the level-up mark pop in.
    engine::Transform* frame = expSliderBarFrameRtf.Get() ? &expSliderBarFrameRtf->transform() : nullptr;
    engine::Label* mark = levelUpTxt.Get();
    if (frame) frame->SetLocalScale({0, 0, 0});
    if (mark) mark->transform().SetLocalScale({0, 0, 0});
    if (head) engine::DOScale(head->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutBack);
    if (frame) engine::DOScale(*frame, 1.f, 0.3f).SetEase(engine::Ease::OutBack);
    if (mark) engine::DOScale(mark->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutBack);
    co_await engine::WaitSeconds{0.4f};
    // 3. The boss's experience.
    co_await RunBar(start, end, 1);
    co_await engine::WaitSeconds{IsLevelUpShowing() ? 1.f : 0.4f};
    // 4. The exp booster.
    UserInfo* user = UserInfo::Instance();
    float boosterExp = 0;
    ExpBoosterInfo booster;
    if (user && user->TryGetExpBoosterInfo(0, booster) && booster.incExpRatio > 0) {
        boosterExp = booster.incExpRatio * static_cast<float>(AddExp);
        co_await RunExtraExp(afterBoss, boosterExp, "<color=#cbe937>Exp</color>\n\r<color=white>Booster</color>", 0.5f);
    }
    // 5. The bonus-experience level effect.
    if (user && user->CheckActivatedEffect(EEffectType::BonusExp))
        co_await RunExtraExp(afterBoss + boosterExp, static_cast<float>(user->EF_BonusExp()),
                             "<color=#fff44f>Bonus</color>\n\r<color=#cbe937>Exp</color>", 0.4f);
    // 6. After a level-up, the effect of the new level is presented.
    EEffectType effect;
    if (IsLevelUpShowing() && user && TryGetNewLevelEffect(user->CurLevel(), effect)) {
        IGameScreen* ui = GameManager::GameUI();
        if (NewLevelPanel* panel = ui ? ui->NewLevelEffectUI() : nullptr) {
            panel->SetData(effect);
            panel->Open();
            panel->UpdateUI();
        }
    }
    Close();
}

engine::Routine IngameBossClearUI::WaitForClose() {
    co_await engine::NextFrame{};
    co_await engine::WaitWhile{[ref = engine::Ref<IngameBossClearUI>(this)] { return ref && ref->isOpened(); }};
}

}  // namespace quorvane
