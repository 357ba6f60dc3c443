#include "game/ui/ScreenLockUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/UITween.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(ScreenLockUI);

void ScreenLockUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("BackgroundImg", BackgroundImg);
    f("messageTxt", messageTxt);
    f("loadingImg2", loadingImg2);
}

void ScreenLockUI::SetData(float delay, float time) {
    m_Delay = delay;
    m_Time = time;
}

void ScreenLockUI::StopFades() {
    // Only the current opening's fade counts: an earlier one (and its pulse) stops.
    m_loadingFade.Kill();
    m_loadingPulse.Kill();
    m_veilFade.Kill();
}

void ScreenLockUI::Open() {
    // 1. Activate: the veil takes touches at once, while still invisible.
    UIBase::Open();
    StopFades();
    // 2. The loading picture fades in after the delay, then pulses for as long as it lasts.
    if (engine::Image* loading = loadingImg2.Get()) {
        loading->SetColor({1, 1, 1, 0});
        engine::Ref<ScreenLockUI> self(this);
        m_loadingFade = engine::DOColor(*loading, {1, 1, 1, 1}, m_Time)
                            .SetEase(engine::Ease::InCubic)
                            .SetDelay(m_Delay)
                            .SetUpdate(true)
                            .OnComplete([self] {
                                ScreenLockUI* lock = self.Get();
                                engine::Image* img = lock ? lock->loadingImg2.Get() : nullptr;
                                if (!img) return;
                                lock->m_loadingPulse = engine::DOColor(*img, {1, 1, 1, 0.5f}, 1.f)
                                                           .SetLoops(-1, engine::LoopType::Yoyo)
                                                           .SetUpdate(true);
                            });
    }
    // 3. The veil darkens after the delay.
    if (engine::Image* veil = BackgroundImg.Get()) {
        veil->SetColor({0, 0, 0, 0});
        m_veilFade = engine::DOColor(*veil, {0, 0, 0, 0.5f}, m_Time)
                         .SetEase(engine::Ease::InCubic)
                         .SetDelay(m_Delay)
                         .SetUpdate(true);
    }
}

void ScreenLockUI::Close() {
    UIBase::Close();
    StopFades();
    if (engine::Label* msg = messageTxt.Get()) msg->SetText("");
}

}  // namespace quorvane
