#include "game/ui/FlashUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/UITween.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(FlashUI);

void FlashUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("flashImage", flashImage);
}

void FlashUI::SetData(engine::Color flashColor, float duration) {
    m_FlashColor = flashColor;
    m_Duration = duration;
}

void FlashUI::Open() {
    // 1. Activate.
    UIBase::Open();
    engine::Image* image = flashImage.Get();
    if (!image) return;
    // 2. The flash colour, transparent.
    engine::Color start = m_FlashColor;
    start.a = 0;
    image->SetColor(start);
    // 3. Fade to the colour's own opacity, once; a flash still running is replaced.
    m_fade.Kill();
    StopRoutine(m_closing);
    engine::Ref<FlashUI> self(this);
    m_fade = engine::DOColor(*image, m_FlashColor, m_Duration)
                 .SetEase(engine::Ease::OutCubic)
                 .SetUpdate(true)
                 // 4. Gone at its peak.
                 .OnComplete([self] {
                     if (FlashUI* flash = self.Get()) flash->m_closing = flash->StartRoutine(flash->CloseOnceDrawn());
                 });
}

// A flash shorter than a frame reaches its peak in the tween pass of the frame
// it began in; the peak is drawn at the end of that frame, and the flash closes
// in the next, before anything else is drawn.
engine::Routine FlashUI::CloseOnceDrawn() {
    co_await engine::NextFrame{};
    Close();
}

}  // namespace quorvane
