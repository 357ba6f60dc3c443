/*
 * Plays one AdClip on a panel and reports its course to a listener. Play copies the clip, resets
 * the clock, opens the panel and draws time 0; Update then advances the clock and Draw sets the
 * elements from the elapsed time. A clip ends through Finish, when it runs out or the close button
 * is pressed, or through OnDisable, when the panel is hidden from outside. m_playing lets only one
 * of them end it.
 */
#include "game/ads/AdPlayerUI.h"

#include <cmath>

#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/CustomButton.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(AdPlayerUI);

namespace {
constexpr float kIntro = 0.6f;         // the picture and title come in
constexpr float kCaptionFade = 0.35f;  // each caption fades in
constexpr float kPi = 3.14159265f;

// Switches the object only when its state differs, so Update can call this every frame.
void Show(engine::Component* c, bool on) {
    if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}
}  // namespace

void AdPlayerUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("backdrop", backdrop);
    f("heroImg", heroImg);
    f("glowImg", glowImg);
    f("titleTxt", titleTxt);
    f("captionTxt", captionTxt);
    f("ctaBtn", ctaBtn);
    f("countdownTxt", countdownTxt);
    f("badgeTxt", badgeTxt);
    f("adCloseBtn", adCloseBtn);
    f("progressFill", progressFill);
    f("sparks", sparks);
}

void AdPlayerUI::Awake() {
    // The listeners hold a weak handle instead of `this`, so a click after the panel is gone does
    // nothing.
    engine::Ref<AdPlayerUI> self(this);
    if (CustomButton* b = adCloseBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickCloseBtn();
        });
    if (CustomButton* b = ctaBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickCtaBtn();
        });
}

// Returns false while a clip is playing and leaves that clip and its listener alone. `started` is
// sent by the first Update, not from here.
bool AdPlayerUI::Play(const AdClip& clip, Listener listener) {
    if (m_playing) return false;
    m_clip = clip;
    m_listener = std::move(listener);
    m_playing = true;
    m_startedSent = false;
    m_elapsed = 0;
    m_elapsedExact = 0;
    // The old pointer led into the previous clip's captions, which the assignment to m_clip has
    // replaced.
    m_caption = nullptr;
    m_captionSince = 0;
    // Drawn on top of every other panel of its canvas.
    gameObject()->SetAsLastSibling();
    UIBase::Open();
    if (engine::GameObject* tiles = backdrop.Get()) {
        // Only children with an Image take a number, so the tiles must stand in the order of their
        // suffixes.
        int i = 0;
        for (engine::GameObject* tile : tiles->Children())
            if (auto* img = tile->GetComponent<engine::Image>())
                img->SetSprite(m_clip.backdrop + "_" + std::to_string(i++));
    }
    if (engine::Image* img = heroImg.Get()) {
        img->SetSprite(m_clip.hero);
        // The resting place is taken on the first play only. Draw moves the picture, so a later
        // play would read a place still shifted by the bobbing.
        if (auto* rt = img->gameObject()->GetComponent<engine::RectTransform>(); rt && !m_originTaken) {
            m_heroOrigin = rt->anchoredPosition;
            m_originTaken = true;
        }
    }
    if (engine::Image* glow = glowImg.Get()) {
        engine::Color c = m_clip.accent;
        c.a = 0.9f;
        glow->SetColor(c);
    }
    if (engine::Label* t = titleTxt.Get()) {
        t->SetText(m_clip.title.empty() ? std::string() : Text(m_clip.title));
        t->SetColor(m_clip.accent);
    }
    if (CustomButton* cta = ctaBtn.Get()) {
        Show(cta, !m_clip.cta.empty());
        if (engine::Label* label = cta->label(); label && !m_clip.cta.empty()) label->SetText(Text(m_clip.cta));
    }
    if (engine::Label* badge = badgeTxt.Get()) badge->SetText(engine::Localization::Term("Ads/Badge"));
    // Also hides a button left showing by the previous clip; Update brings it back in time.
    Show(adCloseBtn.Get(), m_clip.closeAfter <= 0);
    Draw();
    return true;
}

int AdPlayerUI::SecondsLeft() const {
    const float left = m_clip.seconds - m_elapsed;
    // Rounds up, so 11.2 s left reads 12. The small margin absorbs rounding: 5.00001 reads 5, not
    // 6.
    return left <= 0 ? 0 : static_cast<int>(std::ceil(left - 1e-4f));
}

std::string AdPlayerUI::Text(const std::string& text) const {
    return m_clip.textsAreTerms ? engine::Localization::Term(text) : text;
}

void AdPlayerUI::Update() {
    if (!m_playing) return;
    if (!m_startedSent) {
        // The first frame on screen: the clip starts; its time runs from the next frame.
        m_startedSent = true;
        if (m_listener.started) m_listener.started();
        return;
    }
    // Unscaled time keeps the clip running while game time is slowed or stopped. m_elapsed is
    // copied from the sum each frame and never added to, so its own rounding does not build up.
    m_elapsedExact += engine::Time::unscaledDeltaTime();
    m_elapsed = static_cast<float>(m_elapsedExact);
    // Frame times add up with rounding: a clip of 12 s ends on its 720th frame at 60 frames a second.
    if (m_elapsedExact >= m_clip.seconds - 1e-4) {
        // Setting the exact length makes the last drawing show a full bar and a countdown of 0
        // before the end is reported.
        m_elapsed = m_clip.seconds;
        Draw();
        Finish(true);
        return;
    }
    if (CanClose()) Show(adCloseBtn.Get(), true);
    Draw();
}

// The motion follows elapsed time, not a count of frames, so its speed does not depend on the
// frame rate. The clip's length must be above 0, since the progress bar divides by it.
void AdPlayerUI::Draw() {
    const float t = m_elapsed;
    // The glow behind the picture breathes.
    if (engine::Image* glow = glowImg.Get()) {
        // One breath takes 2.4 s: at 0.6 s the sine is 1 and the scale 1.08, at 1.8 s it is 0.92.
        const float s = 1.f + 0.08f * std::sin(t * 2.f * kPi / 2.4f);
        glow->transform().SetLocalScale({s, s, 1});
        glow->transform().SetLocalRotationZ(-t * 12.f);
    }
    // The picture pops in, then moves as the clip says.
    if (engine::Image* img = heroImg.Get()) {
        // The clamp ends the pop after kIntro; OutBack goes a little past full size before it
        // settles.
        const float in = engine::EvaluateEase(engine::Ease::OutBack, std::min(1.f, t / kIntro));
        float scale = in;
        float rotation = 0;
        engine::Vector2 offset{0, 0};
        // Pulse multiplies the pop's scale so that both show together. The bob's offset, 26 at 0.4
        // s, is added below to the stored origin and not to the current position, so it cannot
        // pile up.
        switch (m_clip.heroMotion) {
            case AdHeroMotion::Spin: rotation = -t * 45.f; break;
            case AdHeroMotion::Bob: offset.y = 26.f * std::sin(t * 2.f * kPi / 1.6f); break;
            case AdHeroMotion::Pulse: scale *= 1.f + 0.07f * std::sin(t * 2.f * kPi / 0.9f); break;
        }
        img->transform().SetLocalScale({scale, scale, 1});
        img->transform().SetLocalRotationZ(rotation);
        if (auto* rt = img->gameObject()->GetComponent<engine::RectTransform>())
            rt->anchoredPosition = {m_heroOrigin.x + offset.x, m_heroOrigin.y + offset.y};
    }
    if (engine::Label* title = titleTxt.Get()) {
        // Starts 0.2 s after the picture and is at full size by 0.8 s; the inner max holds it at
        // the start until then.
        const float in = engine::EvaluateEase(engine::Ease::OutBack, std::min(1.f, std::max(0.f, (t - 0.2f) / kIntro)));
        title->transform().SetLocalScale({in, in, 1});
    }
    // Captions change at their times and fade in.
    if (engine::Label* caption = captionTxt.Get()) {
        const AdCaption* now = m_clip.CaptionAt(t);
        // The test for 0 matters when no caption starts at 0: both pointers are then null, and the
        // previous clip's text would stay on screen.
        if (now != m_caption || t == 0) {
            m_caption = now;
            m_captionSince = t;
            caption->SetText(now ? Text(now->text) : std::string());
        }
        engine::Color c = caption->color();
        // Runs from the frame the caption changed: 0.175 s later the alpha is 0.5.
        c.a = std::min(1.f, (t - m_captionSince) / kCaptionFade);
        caption->SetColor(c);
    }
    // The call to action beats gently once it is in.
    if (CustomButton* cta = ctaBtn.Get(); cta && cta->gameObject()->activeSelf()) {
        // The max cuts off the lower half of the wave, so the button swells to 1.05 and back in
        // 0.6 s, then rests for 0.6 s.
        const float s = 1.f + 0.05f * std::max(0.f, std::sin(t * 2.f * kPi / 1.2f));
        cta->transform().SetLocalScale({s, s, 1});
    }
    // Sparks twinkle, each on its own phase.
    if (engine::GameObject* root = sparks.Get()) {
        size_t i = 0;
        for (engine::GameObject* child : root->Children()) {
            const float phase = static_cast<float>(i) * 0.77f;
            // The period grows with the index as well, 1.3 s for the first spark and 1.5 s for the
            // second, so they drift out of step. The scale stays between 0.2 and 1.
            const float s = 0.6f + 0.4f * std::sin(t * 2.f * kPi / (1.3f + 0.2f * static_cast<float>(i)) + phase);
            child->transform().SetLocalScale({s, s, 1});
            child->transform().SetLocalRotationZ(t * (20.f + 8.f * static_cast<float>(i)));
            ++i;
        }
    }
    // Only the right anchor moves: 3 s into a 12 s clip it stands at 0.25.
    if (engine::RectTransform* fill = progressFill.Get()) { fill->anchorMax = {t / m_clip.seconds, fill->anchorMax.y}; }
    if (engine::Label* countdown = countdownTxt.Get())
        countdown->SetText(
            engine::Localization::Format(engine::Localization::Term("Ads/RewardIn"), {std::to_string(SecondsLeft())}));
}

void AdPlayerUI::OnClickCloseBtn() {
    if (!CanClose()) return;
    // Closing early sends `closed` without `watched`.
    Finish(false);
}

void AdPlayerUI::OnClickCtaBtn() {
    // Only reports the press; the clip plays on.
    if (m_playing && m_listener.leftApplication) m_listener.leftApplication();
}

void AdPlayerUI::Finish(bool watched) {
    if (!m_playing) return;
    // Moving the listener out first means that an OnDisable set off by a callback or by Close
    // finds nothing to send, so `closed` goes out once. `watched` comes before it, while m_playing
    // still makes Play refuse; by the time `closed` is sent, Play can be called again.
    Listener listener = std::move(m_listener);
    m_listener = {};
    if (watched && listener.watched) listener.watched();
    m_playing = false;
    UIBase::Close();
    if (listener.closed) listener.closed();
}

void AdPlayerUI::OnDisable() {
    // Hidden from outside while a clip plays (the screen changed under it):
    // the clip ends as if closed early, so its network still hears of it.
    if (!m_playing) return;
    // The state is cleared before the callback, as in Finish, so a handler of `closed` finds the
    // panel no longer playing. `watched` is not sent here.
    Listener listener = std::move(m_listener);
    m_listener = {};
    m_playing = false;
    if (listener.closed) listener.closed();
}

}  // namespace quorvane
