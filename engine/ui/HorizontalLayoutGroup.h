// Lines up the active children of its object in a row, left to right in
// hierarchy order, `spacing` apart, the row aligned left, centred or right in
// the rectangle. It sets each child's horizontal anchors to the centre and its
// anchored x; the children's sizes and vertical places stay theirs. It arranges
// after each frame's steps (LateUpdate), or at once with Arrange().
#pragma once
#include "engine/scene/Component.h"

namespace engine {

class HorizontalLayoutGroup : public Component {
public:
    enum class Alignment : int { Left = 0, Center = 1, Right = 2 };
    float spacing = 0;
    float paddingLeft = 0;
    float paddingRight = 0;
    Alignment childAlignment = Alignment::Center;

    void VisitFields(Fields& f) override;
    void Arrange();

protected:
    void OnEnable() override { Arrange(); }
    void LateUpdate() override { Arrange(); }
};

}  // namespace engine
