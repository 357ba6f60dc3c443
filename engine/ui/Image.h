// A picture: a sprite (by its key in the resource catalogue) tinted by the
// graphic's colour, drawn with its material. A Filled image shows only part of
// itself: fillAmount (0..1) of it, horizontally, vertically or round the
// centre (Radial360), from fillOrigin. A Sliced image keeps the border of its
// sprite (the corners and edges of a frame or a button) at its size and
// stretches only the middle; the renderer, which knows the sprite, asks for
// those nine pieces with BuildSlicedMesh.
#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type : int { Simple = 0, Sliced = 1, Filled = 2 };
    enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 2 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Sliced: canvas pixels per pixel of the sprite's border (2 draws the corners twice as large).
    float pixelsPerUnitMultiplier = 1;

    void VisitFields(Fields& f) override;

    const std::string& sprite() const { return m_sprite; }
    void SetSprite(std::string key);
    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);  // clamped to [0, 1]

    // The nine pieces of a Sliced image, in the element's own space, for a
    // picture of `pictureSize` pixels whose border is left, bottom, right, top
    // pixels. Corners too large for the rectangle shrink together so that they
    // meet; a Filled image is not sliced.
    void BuildSlicedMesh(UIMesh& mesh, Vector2 pictureSize, float left, float bottom, float right, float top) const;

protected:
    void OnPopulateMesh(UIMesh& mesh) override;

    std::string m_sprite;
    float m_fillAmount = 1;
};

}  // namespace engine
