// Draws a part of a UI canvas in a sorting order of its own: the element it
// sits on and everything under it join the main camera's drawing order at
// `sortingOrder` instead of their canvas's, so a dialog in the background
// canvas (behind the field) can cover the field's sprites while it is open.
// Layout and touches are unchanged: they follow the canvas as before.
//   {"type": "SortingOverride", "sortingOrder": 50}
#pragma once
#include "engine/scene/Component.h"

namespace engine {

class SortingOverride : public Component {
public:
    int sortingOrder = 0;

    void VisitFields(Fields& f) override;
};

}  // namespace engine
