// The screen lock: a full-screen veil that takes every touch while it is open
// (at once, while still invisible) and, after Delay seconds, fades in to a dark
// veil with a loading picture that then pulses. An optional line of text shows
// progress; closing clears it. One Close ends it however often it was opened.
// The fades run on real time.
#pragma once
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/ui/UIBase.h"

namespace quorvane {

class ScreenLockUI : public UIBase {
public:
    // The full-screen veil; covering the screen, it takes every touch while open.
    engine::Ref<engine::Image> BackgroundImg;

    engine::Label* MessageTxt() const { return messageTxt.Get(); }
    engine::Image* LoadingImg2() const { return loadingImg2.Get(); }
    float Delay() const { return m_Delay; }
    float Time() const { return m_Time; }

    void SetData(float delay, float time);
    // Opens and starts the fade from transparent (again, when already open).
    void Open() override;
    // Closes and clears the message.
    void Close() override;

    void VisitFields(engine::Fields& f) override;

private:
    void StopFades();

    engine::Ref<engine::Label> messageTxt;
    engine::Ref<engine::Image> loadingImg2;
    float m_Delay = 0;
    float m_Time = 0;
    engine::Tween m_loadingFade;
    engine::Tween m_loadingPulse;
    engine::Tween m_veilFade;
};

}  // namespace quorvane
