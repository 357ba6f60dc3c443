// Marks the element the keyboard's or gamepad's focus goes to first when it
// shows (the home screen's start button, a message box's confirming button):
// put it on the object of the button. See UIFocus.h.
#pragma once
#include "engine/scene/Component.h"

namespace engine {

class FocusDefault : public Component {
public:
    void VisitFields(Fields&) override {}
};

}  // namespace engine
