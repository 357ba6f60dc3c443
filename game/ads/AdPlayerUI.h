// The video panel: a full-screen ad break that plays one AdClip on real time
// (the game clock may be paused behind it). A small "Ad" badge and a countdown
// to the reward sit at the top, the close control appears once the clip's
// closeAfter has passed, a bar along the bottom fills over the clip, and the
// clip's picture, title, captions and call to action animate in between.
//
// The network that started the clip hears, in this order: started (the first
// frame it shows), watched (the clip reached its end), closed (the panel is
// gone: right after watched, or when the close control was pressed early).
// Pressing the call to action reports leftApplication.
#pragma once
#include <functional>

#include "engine/scene/Handle.h"
#include "game/ads/AdClip.h"
#include "game/ui/UIBase.h"

namespace engine {
class Image;
class Label;
class RectTransform;
}  // namespace engine

namespace quorvane {

class CustomButton;

class AdPlayerUI : public UIBase {
public:
    struct Listener {
        std::function<void()> started;
        std::function<void()> watched;
        std::function<void()> closed;
        std::function<void()> leftApplication;
    };

    // Designer-set.
    engine::ObjectRef backdrop;  // its child images are the backdrop's tiles, in order
    engine::Ref<engine::Image> heroImg;
    engine::Ref<engine::Image> glowImg;
    engine::Ref<engine::Label> titleTxt;
    engine::Ref<engine::Label> captionTxt;
    engine::Ref<CustomButton> ctaBtn;
    engine::Ref<engine::Label> countdownTxt;
    engine::Ref<engine::Label> badgeTxt;  // the "Ad" mark, in the player's language
    engine::Ref<CustomButton> adCloseBtn;
    engine::Ref<engine::RectTransform> progressFill;  // its right edge follows the clip
    engine::ObjectRef sparks;                         // children drift and twinkle

    // Shows the panel and plays `clip` from its start. False (nothing shown)
    // while another clip is playing.
    bool Play(const AdClip& clip, Listener listener);
    bool IsPlaying() const { return m_playing; }
    const AdClip& Clip() const { return m_clip; }
    // Real seconds of the clip shown so far.
    float Elapsed() const { return m_elapsed; }
    bool CanClose() const { return m_playing && m_elapsed >= m_clip.closeAfter; }
    // Whole seconds left until the reward, as the countdown shows them.
    int SecondsLeft() const;

    // The close control: ends the clip early (the reward is lost).
    void OnClickCloseBtn();
    void OnClickCtaBtn();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Draw();
    void Finish(bool watched);
    std::string Text(const std::string& text) const;

    AdClip m_clip;
    Listener m_listener;
    bool m_playing = false;
    bool m_startedSent = false;
    float m_elapsed = 0;
    double m_elapsedExact = 0;
    const AdCaption* m_caption = nullptr;
    float m_captionSince = 0;
    engine::Vector2 m_heroOrigin{0, 0};
    bool m_originTaken = false;
};

}  // namespace quorvane
