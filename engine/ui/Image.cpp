/*
 * Builds the triangles of a picture: a full quad, a part of it for a filled image, or nine pieces
 * for a sliced one. The setters only store a value and mark the graphic dirty; the geometry is
 * worked out from the current rectangle when a mesh is asked for. OnPopulateMesh draws Simple and
 * Sliced alike as one quad, since the border sizes reach this code only as arguments of
 * BuildSlicedMesh.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Image);

void Image::VisitFields(Fields& f) {
    Graphic::VisitFields(f);
    f("sprite", m_sprite);
    // "type" names the component itself in a template, so the image's own type is "imageType".
    f("imageType", type);
    f("fillMethod", fillMethod);
    f("fillOrigin", fillOrigin);
    f("fillClockwise", fillClockwise);
    f("fillAmount", m_fillAmount);
    f("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
    // The visitor is handed the member itself, past SetFillAmount, so the range is restored here.
    m_fillAmount = mathf::Clamp01(m_fillAmount);
    // Written as a negated test so that NaN also falls back to 1, along with zero and negative
    // values.
    if (!(pixelsPerUnitMultiplier > 0)) pixelsPerUnitMultiplier = 1;
}

void Image::BuildSlicedMesh(UIMesh& mesh, Vector2 pictureSize, float left, float bottom, float right, float top) const {
    mesh.Clear();
    const RectTransform* rt = rectTransform();
    if (!rt || pictureSize.x <= 0 || pictureSize.y <= 0) return;
    const Rect r = rt->rect();
    // The border on screen, in canvas pixels; when the two sides of an axis do
    // not fit, both shrink by the same factor.
    float l = left * pixelsPerUnitMultiplier, rr = right * pixelsPerUnitMultiplier;
    float b = bottom * pixelsPerUnitMultiplier, t = top * pixelsPerUnitMultiplier;
    const float w = std::fabs(r.width), h = std::fabs(r.height);
    // Borders of 40 and 60 in a width of 50 give k = 0.5 and become 20 and 30: they meet, and the
    // middle column is left with no width. The sum is also tested against 0 so the division stays
    // defined.
    if (l + rr > w && l + rr > 0) {
        const float k = w / (l + rr);
        l *= k, rr *= k;
    }
    if (b + t > h && b + t > 0) {
        const float k = h / (b + t);
        b *= k, t *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
    const float ys[4] = {r.y, r.y + b, r.y + r.height - t, r.y + r.height};
    // Texture coordinates come from the unscaled border, so a shrunk or enlarged corner still
    // shows its whole part of the picture.
    const float us[4] = {0, left / pictureSize.x, 1 - right / pictureSize.x, 1};
    const float vs[4] = {0, bottom / pictureSize.y, 1 - top / pictureSize.y, 1};
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy]) continue;  // an empty piece
            mesh.AddQuad({xs[ix], ys[iy]}, {xs[ix + 1], ys[iy + 1]}, m_color, {us[ix], vs[iy]},
                         {us[ix + 1], vs[iy + 1]});
        }
}

void Image::SetSprite(std::string key) {
    if (key == m_sprite) return;
    m_sprite = std::move(key);
    SetMaterialDirty();
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    amount = mathf::Clamp01(amount);
    // Compared after clamping, so asking for 1.5 on a full image causes no rebuild.
    if (amount == m_fillAmount) return;
    m_fillAmount = amount;
    SetVerticesDirty();
}

namespace {
// Where a ray from the centre of `r` at `degrees` (0 = up, clockwise) leaves it.
Vector2 EdgePoint(const Rect& r, float degrees) {
    const float rad = degrees * kDeg2Rad;
    const Vector2 dir{std::sin(rad), std::cos(rad)};
    const float hx = r.width / 2, hy = r.height / 2;
    // A direction almost parallel to an axis never reaches the sides across it; the huge distance
    // lets the other axis win the min. At 90 degrees in a 100 by 40 rectangle, tx is 50 and the
    // point is the middle of the right side.
    const float tx = std::fabs(dir.x) > 1e-6f ? hx / std::fabs(dir.x) : 1e30f;
    const float ty = std::fabs(dir.y) > 1e-6f ? hy / std::fabs(dir.y) : 1e30f;
    const float t = std::min(tx, ty);
    return {r.x + hx + dir.x * t, r.y + hy + dir.y * t};
}
}  // namespace

void Image::OnPopulateMesh(UIMesh& mesh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const Vector2 lo{r.x, r.y}, hi{r.x + r.width, r.y + r.height};
    if (type != Type::Filled || m_fillAmount >= 1) {
        mesh.AddQuad(lo, hi, m_color);
        return;
    }
    const float f = m_fillAmount;
    if (f <= 0) return;
    switch (fillMethod) {
        // The uv range is cut together with the quad, so the picture is uncovered rather than
        // squeezed: 0.25 of a width of 200 from the right draws the last 50 pixels with u from
        // 0.75 to 1.
        case FillMethod::Horizontal:
            if (fillOrigin == 1) mesh.AddQuad({hi.x - r.width * f, lo.y}, hi, m_color, {1 - f, 0}, {1, 1});
            else mesh.AddQuad(lo, {lo.x + r.width * f, hi.y}, m_color, {0, 0}, {f, 1});
            break;
        case FillMethod::Vertical:
            if (fillOrigin == 1) mesh.AddQuad({lo.x, hi.y - r.height * f}, hi, m_color, {0, 1 - f}, {1, 1});
            else mesh.AddQuad(lo, {hi.x, lo.y + r.height * f}, m_color, {0, 0}, {1, f});
            break;
        // Origins 0 to 3 start at 180, 90, 0 and -90 degrees; the double modulo wraps other values
        // into that range, so -1 counts as 3.
        case FillMethod::Radial360: {
            // A fan round the centre, from the origin side, sweeping f of a turn.
            const float start = 180.f - 90.f * static_cast<float>(((fillOrigin % 4) + 4) % 4);
            const float sweep = 360.f * f * (fillClockwise ? 1.f : -1.f);
            // Steps shrink with the fill to keep the angle per triangle near 360 / 64 degrees: a
            // quarter fill takes 16 of them.
            const int segments = std::max(2, static_cast<int>(std::ceil(64 * f)));
            const Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
            auto uv = [&](Vector2 p) {
                return Vector2{r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0};
            };
            // Indices count from the start of the whole mesh, so they are offset by the vertices
            // already in it.
            const int base = static_cast<int>(mesh.vertices.size());
            mesh.vertices.push_back({centre, m_color, uv(centre)});
            for (int i = 0; i <= segments; ++i) {
                const Vector2 p = EdgePoint(r, start + sweep * static_cast<float>(i) / static_cast<float>(segments));
                mesh.vertices.push_back({p, m_color, uv(p)});
            }
            // The centre is vertex 0 and the edge points are 1 to segments + 1, hence the
            // inclusive loop above; the last triangle ends on the last point.
            for (int i = 0; i < segments; ++i)
                for (int k : {0, i + 1, i + 2}) mesh.indices.push_back(base + k);
            break;
        }
    }
}

}  // namespace engine
