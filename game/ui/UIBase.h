// The base of every panel: a component on a scene object of the UI, open
// exactly while that object is active in the hierarchy. Closing keeps all of
// a panel's state; opening resets nothing unless a panel's own Open does.
#pragma once
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace quorvane {

class UIBase : public engine::Component, public engine::IActionTarget {
public:
    // The panel's own layout rectangle (designer-set as "m_Rtf").
    engine::RectTransform* rtf() const { return m_Rtf.Get(); }
    bool isOpened() const { return gameObject()->activeInHierarchy(); }

    virtual void Open();
    virtual void Close();

    void VisitFields(engine::Fields& f) override;

    // Designer-wired events (a close button's onClick) can call "Open" and "Close".
    bool HasAction(std::string_view action) const override { return action == "Open" || action == "Close"; }
    void InvokeAction(std::string_view action) override;

protected:
    engine::Ref<engine::RectTransform> m_Rtf;
};

}  // namespace quorvane
