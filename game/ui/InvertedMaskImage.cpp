/*
 * Lets the base image choose its material, then changes just the stencil comparison, so the other
 * settings stay as the base set them.
 */
#include "game/ui/InvertedMaskImage.h"

#include "engine/scene/ComponentRegistry.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(InvertedMaskImage);

engine::UIMaterial InvertedMaskImage::GetMaterialForRendering() const {
    engine::UIMaterial material = engine::Image::GetMaterialForRendering();
    material.SetInt("_StencilComp", static_cast<int>(engine::StencilCompare::NotEqual));
    return material;
}

}  // namespace quorvane
