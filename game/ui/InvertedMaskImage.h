// An image drawn only outside the mask it sits under: it draws with the
// material it would use anyway (the one carrying the mask's stencil settings)
// with the stencil comparison set to "not equal". The mask's own shape (a
// hole, typically) is cut out of it; it takes touches only where it is drawn.
#pragma once
#include "engine/ui/Image.h"

namespace quorvane {

class InvertedMaskImage : public engine::Image {
public:
    engine::UIMaterial GetMaterialForRendering() const override;
};

}  // namespace quorvane
