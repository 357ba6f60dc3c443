// An invisible element that still takes touches: it asks for no redraw and
// builds no mesh, yet its rectangle blocks or catches touches (a full-screen
// blocker, for one) without the cost of a transparent image.
#pragma once
#include "engine/ui/Graphic.h"

namespace quorvane {

class NonDrawingGraphic : public engine::Graphic {
public:
    void SetVerticesDirty() override {}
    void SetMaterialDirty() override {}

protected:
    void OnPopulateMesh(engine::UIMesh& mesh) override { mesh.Clear(); }
};

}  // namespace quorvane
