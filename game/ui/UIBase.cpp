/*
 * Opens and closes a panel by switching its game object active or inactive.
 */
#include "game/ui/UIBase.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(UIBase);

void UIBase::Open() { gameObject()->SetActive(true); }

void UIBase::Close() { gameObject()->SetActive(false); }

void UIBase::VisitFields(engine::Fields& f) { f("m_Rtf", m_Rtf); }

// Calls the virtual Open and Close, so a subclass's override runs; other names do nothing.
void UIBase::InvokeAction(std::string_view action) {
    if (action == "Open") Open();
    else if (action == "Close") Close();
}

}  // namespace quorvane
