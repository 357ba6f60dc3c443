// The flash: a full-screen colour that fades in once, over Duration seconds of
// real time, and vanishes at its peak (a hit flash). The peak is drawn once
// before it goes, however short the flash and long the frame.
#pragma once
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/ui/UIBase.h"

namespace quorvane {

class FlashUI : public UIBase {
public:
    engine::Image* FlashImage() const { return flashImage.Get(); }
    engine::Color FlashColor() const { return m_FlashColor; }
    float Duration() const { return m_Duration; }

    void SetData(engine::Color flashColor, float duration);
    void Open() override;

    void VisitFields(engine::Fields& f) override;

private:
    engine::Routine CloseOnceDrawn();

    engine::Ref<engine::Image> flashImage;
    engine::Color m_FlashColor{1, 1, 1, 1};
    float m_Duration = 0;
    engine::Tween m_fade;
    engine::RoutineHandle m_closing;
};

}  // namespace quorvane
