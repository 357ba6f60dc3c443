/*
 * Shows or hides a manager by switching its whole game object, directly or by action name; other
 * names do nothing.
 */
#include "game/ui/UIManagerBase.h"

namespace quorvane {

void UIManagerBase::Open() { gameObject()->SetActive(true); }

void UIManagerBase::Close() { gameObject()->SetActive(false); }

void UIManagerBase::InvokeAction(std::string_view action) {
    if (action == "Open") Open();
    else if (action == "Close") Close();
}

}  // namespace quorvane
