/*
 * Offers the player a timed choice between continuing a game and ending it. SetData fills in the
 * texts and the time, and has to run before the countdown starts; Open then plays the intro with
 * the buttons locked and, after one second, unlocks them and starts Countdown. Both buttons and
 * the time-out lead to Closing, which locks the panel again, animates the parts away and tells
 * GameManager the outcome. Animations handed to Keep are cancelled together when the panel is
 * opened again.
 */
#include "game/hud/IngameContinueUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/GameManager.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIWorldSpace.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(IngameContinueUI);

namespace {

// Takes the common base of the typed references, so one helper serves images, labels, buttons and
// rects. An unset reference gives null, which callers test before animating.
engine::Transform* TransformOf(const engine::ComponentRefBase& ref) {
    engine::Component* c = ref.GetComponent();
    return c ? &c->transform() : nullptr;
}

// Syncs a RectTransform before reading its position, so that the rect's current layout is what
// gets measured. A missing part reads as the origin.
engine::Vector3 WorldPos(engine::Transform* t) {
    if (!t) return {0, 0, 0};
    if (auto* rt = t->gameObject()->GetComponent<engine::RectTransform>()) rt->Sync();
    return t->Position();
}

void PlayPopSound() { AudioManager::PlaySfx("UIAnimation_1", 0.8f, 1.f, 0); }

void ChangeBackground(float duration) {
    if (IGameScreen* ui = GameManager::GameUI())
        ui->ChangeBGMaterialMaskAmount(duration, false, 0.01f, EStageType::Normal, 0.15f);
}

}  // namespace

void IngameContinueUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("curStagePannelRtf", curStagePannelRtf);
    f("curStageTxt", curStageTxt);
    f("curScoreTxt", curScoreTxt);
    f("projectileImg", projectileImg);
    f("remainTimeBarFrameRtf", remainTimeBarFrameRtf);
    f("remainTimeBar", remainTimeBar);
    f("remainTimeFrameRtf", remainTimeFrameRtf);
    f("remainTimeTxt", remainTimeTxt);
    f("continueBtn", continueBtn);
    f("skipBtn", skipBtn);
    f("skipBtnLabel", skipBtnLabel);
}

// The resting places are measured once, before Open shifts the parts. Open and Closing both
// compute their offsets from these stored points; measuring again while a part is displaced would
// make it settle in the wrong place.
void IngameContinueUI::Awake() {
    // A bar drawn by its fill (the template cannot name the image kind: its key is the component's).
    if (engine::Image* bar = remainTimeBar.Get()) bar->type = engine::Image::Type::Filled;
    // The resting places of the parts that fly in and out.
    projectileImgOriginPos = WorldPos(TransformOf(projectileImg));
    curScoreTxtOriginPos = WorldPos(TransformOf(curScoreTxt));
    continueBtnOriginPos = WorldPos(TransformOf(continueBtn));
    skipBtnOriginPos = WorldPos(TransformOf(skipBtn));
    // The listeners hold a handle and test it, so a click arriving after the panel is destroyed
    // does nothing.
    engine::Ref<IngameContinueUI> self(this);
    if (CustomButton* b = continueBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickContinueBtn();
        });
    if (CustomButton* b = skipBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickSkipBtn();
        });
}

void IngameContinueUI::SetData(const std::string& stageName, EGameMode gameMode, int curScore, float startTime,
                               const std::string& projectileId) {
    if (engine::Label* txt = curStageTxt.Get()) {
        txt->SetText(stageName);
        txt->arcDegrees = gameMode == EGameMode::Challenge ? kChallengeArcDegrees : kClassicArcDegrees;
    }
    if (engine::Label* txt = curScoreTxt.Get()) txt->SetText(std::to_string(curScore));
    ProjectileId = projectileId;
    if (engine::Image* img = projectileImg.Get()) img->SetSprite(projectileId);
    // StartTime stays fixed as the full length of the bar, while RemainTime is what Countdown
    // reduces.
    StartTime = startTime;
    RemainTime = startTime;
}

// Covers the delayed steps of the intro as well as its animations, since Open passes both to Keep.
// A cancelled intro therefore cannot unlock the buttons or start a countdown later.
void IngameContinueUI::KillTweens() {
    for (const engine::Tween& t : tweens) t.Kill();
    tweens.clear();
}

// Moves the tag linearly between its two end positions: a fill of 0.25 puts it a quarter of the
// way from the empty end to the full end. The clamp matters on the last frame, when the remaining
// time can drop below zero.
void IngameContinueUI::PlaceTag(float fill) {
    fill = std::clamp(fill, 0.f, 1.f);
    if (engine::RectTransform* tag = remainTimeFrameRtf.Get())
        tag->anchoredPosition.x = kTagXAtEmpty + (kTagXAtFull - kTagXAtEmpty) * fill;
    if (engine::Image* bar = remainTimeBar.Get()) bar->SetFillAmount(fill);
}

// Earlier animations and any old countdown are stopped before the starting pose is set, because
// they would go on writing to the same scales, positions and time.
void IngameContinueUI::Open() {
    KillTweens();
    StopRoutine(countdown);
    // 1. Locked while the intro plays.
    isLocked = true;
    UIBase::Open();
    ChangeBackground(1);
    // 2. The stage panel, the bar frame and the seconds tag start at nothing; the tag at the full end.
    const engine::Vector3 zero{0, 0, 0};
    if (auto* t = TransformOf(curStagePannelRtf)) t->SetLocalScale(zero);
    if (auto* t = TransformOf(remainTimeBarFrameRtf)) t->SetLocalScale(zero);
    if (auto* t = TransformOf(remainTimeFrameRtf)) t->SetLocalScale(zero);
    PlaceTag(1);
    // 3. The other parts start off their resting places.
    const float ppu = UIWorldSpace::PixelsPerUnit(curStagePannelRtf.Get() ? curStagePannelRtf.Get() : rtf());
    const engine::Vector3 squeezed{0.5f, 0, 0};
    if (engine::Image* img = projectileImg.Get()) {
        img->transform().SetLocalScale({3, 3, 0});
        // The offset grows with ppu: at a ppu of 100 the picture starts 800 to the right of and
        // 800 above its resting place.
        img->transform().SetPosition(projectileImgOriginPos + engine::Vector3{8 * ppu, 8 * ppu, 0});
        engine::Color c = img->color();
        c.a = 0;
        img->SetColor(c);
    }
    struct Part {
        engine::Transform* t;
        engine::Vector3 origin;
        float dx;
    };
    // The sign of dx picks the side: the score starts to the left of its place, both buttons to
    // the right.
    const Part parts[] = {{TransformOf(curScoreTxt), curScoreTxtOriginPos, -6},
                          {TransformOf(continueBtn), continueBtnOriginPos, 10},
                          {TransformOf(skipBtn), skipBtnOriginPos, 8}};
    for (const Part& p : parts) {
        if (!p.t) continue;
        p.t->SetLocalScale(squeezed);
        p.t->SetPosition(p.origin + engine::Vector3{p.dx * ppu, 0, 0});
    }
    // 4. The pop sound.
    PlayPopSound();
    // 5. The stage panel pops; the score and the buttons fly back.
    if (auto* t = TransformOf(curStagePannelRtf)) Keep(engine::DOScale(*t, 1.f, 0.4f).SetEase(engine::Ease::OutBack));
    for (const Part& p : parts) {
        if (!p.t) continue;
        Keep(engine::DOMove(*p.t, p.origin, 0.3f).SetEase(engine::Ease::InExpo));
        Keep(engine::DOScale(*p.t, 1.f, 0.3f).SetEase(engine::Ease::InExpo));
    }
    // The steps below run after Open has returned, so they hold a handle to the panel and test it
    // first.
    engine::Ref<IngameContinueUI> self(this);
    // 6. At 0.7 s the projectile comes in.
    Keep(engine::Tween::DelayedCall(0.7f, [self] {
        if (!self) return;
        PlayPopSound();
        if (engine::Image* img = self->projectileImg.Get()) {
            self->Keep(
                engine::DOMove(img->transform(), self->projectileImgOriginPos, 0.2f).SetEase(engine::Ease::OutExpo));
            self->Keep(engine::DOScale(img->transform(), 1.f, 0.2f).SetEase(engine::Ease::OutExpo));
            self->Keep(engine::DOFade(*img, 1.f, 0.2f).SetEase(engine::Ease::OutExpo));
        }
    }));
    // 7 and 8. At 1 s the bar comes, the buttons come alive and the countdown starts.
    Keep(engine::Tween::DelayedCall(1.f, [self] {
        if (!self) return;
        PlayPopSound();
        // These delays count from this callback, not from Open: the frame starts to pop about 2 s
        // after opening and the tag at about 2.1 s, while the buttons and the countdown are
        // already live.
        if (auto* t = TransformOf(self->remainTimeBarFrameRtf))
            self->Keep(engine::DOScale(*t, 1.f, 0.2f).SetEase(engine::Ease::OutBack).SetDelay(1.f));
        if (auto* t = TransformOf(self->remainTimeFrameRtf)) {
            engine::Transform* tag = t;
            self->Keep(
                engine::DOScale(*t, 1.f, 0.2f).SetEase(engine::Ease::OutBack).SetDelay(1.1f).OnComplete([self, tag] {
                    if (!self) return;
                    // The endless pulse waits for the pop to complete because both drive the scale
                    // of the same transform.
                    self->Keep(engine::DOScale(*tag, engine::Vector3{0.92f, 0.92f, 1}, 0.5f)
                                   .SetLoops(-1, engine::LoopType::Yoyo));
                }));
        }
        // Unlocked before the countdown starts, since Countdown closes the panel only when the
        // lock is off.
        self->isLocked = false;
        if (engine::Image* img = self->projectileImg.Get()) {
            // The entrance begun at 0.7 s lasts 0.2 s, so it is over by now and the pulse starts
            // from a scale of exactly 1.
            img->transform().SetLocalScale({1, 1, 1});
            self->Keep(engine::DOScale(img->transform(), engine::Vector3{1.1f, 1.1f, 1}, 0.8f)
                           .SetEase(engine::Ease::OutBack)
                           .SetLoops(-1, engine::LoopType::Yoyo));
        }
        // A panel hidden during the intro gets no countdown, which could otherwise end the game
        // from a closed panel.
        if (!self->isOpened()) return;
        self->StopRoutine(self->countdown);
        self->countdown = self->StartRoutine(self->Countdown());
    }));
}

engine::Routine IngameContinueUI::Countdown() {
    co_await engine::NextFrame{};
    while (true) {
        if (RemainTime > 0) {
            // 1. The seconds left, rounded up; the bar and the tag follow.
            RemainTime -= engine::Time::deltaTime();
            // Rounding up keeps 1 on show until the time is really gone: 0.2 s left reads 1. The
            // max stops a long last frame from showing a negative number.
            if (engine::Label* txt = remainTimeTxt.Get())
                txt->SetText(std::to_string(static_cast<int>(std::ceil(std::max(RemainTime, 0.f)))));
            PlaceTag(StartTime > 0 ? RemainTime / StartTime : 0);
            co_await engine::NextFrame{};
            continue;
        }
        // 2. Time is up: the game ends as a skip would.
        RemainTime = 0;
        PlaceTag(0);
        if (!isLocked) Closing(true);
        co_return;
    }
}

void IngameContinueUI::OnClickContinueBtn() {
    if (isLocked) return;
    Closing(false);
}

void IngameContinueUI::OnClickSkipBtn() {
    if (isLocked) return;
    Closing(true);
}

// Callers must test isLocked themselves, as it is not tested here. The panel stays open for the
// whole exit animation, so during that second it is the lock, not the isOpened test, that turns
// away another click.
void IngameContinueUI::Closing(bool isSkip) {
    if (!isOpened()) return;
    // 1. The countdown stops; no second answer.
    StopRoutine(countdown);
    isLocked = true;
    // 2. The bar and the tag shrink away.
    if (auto* t = TransformOf(remainTimeBarFrameRtf))
        Keep(engine::DOScale(*t, 0.f, 0.2f).SetEase(engine::Ease::OutBack));
    if (auto* t = TransformOf(remainTimeFrameRtf)) {
        // Ends the tag's endless pulse first, or it would compete with the shrink for the same
        // scale.
        engine::Tween::KillLinked(t->gameObject());
        Keep(engine::DOScale(*t, 0.f, 0.2f).SetEase(engine::Ease::OutBack));
    }
    // 3. The stage panel after 0.6 s.
    if (auto* t = TransformOf(curStagePannelRtf)) Keep(engine::DOScale(*t, 0.f, 0.4f).SetDelay(0.6f));
    const float ppu = UIWorldSpace::PixelsPerUnit(curStagePannelRtf.Get() ? curStagePannelRtf.Get() : rtf());
    // 4. The projectile after 0.8 s.
    if (engine::Image* img = projectileImg.Get()) {
        engine::Tween::KillLinked(img->gameObject());
        // The picture came in from the upper right and leaves to the lower left, so it seems to
        // carry on along one line.
        Keep(engine::DOMove(img->transform(), projectileImgOriginPos + engine::Vector3{-8 * ppu, -8 * ppu, 0}, 0.2f)
                 .SetEase(engine::Ease::OutExpo)
                 .SetDelay(0.8f));
        Keep(engine::DOScale(img->transform(), engine::Vector3{0, 0.5f, 0}, 0.2f)
                 .SetEase(engine::Ease::OutExpo)
                 .SetDelay(0.8f));
        Keep(engine::DOFade(*img, 0.f, 0.2f).SetEase(engine::Ease::InExpo).SetDelay(0.8f));
    }
    // 5. The score and the buttons fly off.
    struct Part {
        engine::Transform* t;
        engine::Vector3 origin;
        float dx;
    };
    // The signs are the reverse of those in Open, so each part leaves on the side opposite to the
    // one it came from.
    const Part parts[] = {{TransformOf(curScoreTxt), curScoreTxtOriginPos, 8},
                          {TransformOf(continueBtn), continueBtnOriginPos, -10},
                          {TransformOf(skipBtn), skipBtnOriginPos, -12}};
    for (const Part& p : parts) {
        if (!p.t) continue;
        Keep(engine::DOMove(*p.t, p.origin + engine::Vector3{p.dx * ppu, 0, 0}, 0.4f).SetEase(engine::Ease::InExpo));
        Keep(engine::DOScale(*p.t, engine::Vector3{0.5f, 0, 0}, 0.4f).SetEase(engine::Ease::InExpo));
    }
    // 6. One second of real time later, the hand-over; then hidden.
    engine::Ref<IngameContinueUI> self(this);
    // One second matches the longest exits: the stage panel takes 0.6 + 0.4 s and the projectile
    // 0.8 + 0.2 s. This call is not given to Keep, so KillTweens does not cancel it; if those
    // delays grow, this one has to grow with them.
    engine::Tween::DelayedCall(1.f, [self, isSkip] {
        if (!self) return;
        self->isLocked = false;
        GameManager* gm = GameManager::Instance();
        if (isSkip) {
            if (gm) gm->EndGameProc();
        } else {
            ChangeBackground(0.4f);
            if (gm) gm->ContinueGame();
        }
        // Reached on both paths, even without a GameManager, so the panel is hidden either way.
        self->UIBase::Close();
    });
}

}  // namespace quorvane
