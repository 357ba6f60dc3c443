/*
 * Cuts convex polygons along the edges of other convex polygons, one edge at a time, blending
 * colour and uv at each new corner. ClipInside keeps narrowing one polygon, while ClipOutside also
 * collects what each edge cuts off. Both take the clip's winding from its signed area, so either
 * corner order works.
 */
#include "engine/render/RenderList.h"

#include <cmath>

namespace engine {

// Six indices make one quad, so this is an estimate once masks have cut the triangles: a batch of
// 9 indices counts as 1.
int RenderList::SpriteCount() const {
    int n = 0;
    for (const auto& c : commands)
        if (c.type == RenderCommand::Type::Triangles) n += static_cast<int>(c.batch.indices.size() / 6);
    return n;
}

namespace {

RenderVertex Lerp(const RenderVertex& a, const RenderVertex& b, float t) {
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return {
        {mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
        {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
        {mix(a.uv.x, b.uv.x), mix(a.uv.y, b.uv.y)}};
}

float Cross(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Signed area: positive when the corners go counter-clockwise (in y-up terms).
float Area(const std::vector<Vector2>& poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vector2 p = poly[i], q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Keeps the side of the edge a->b where `sign` * cross >= 0 (Sutherland-Hodgman, one edge).
Polygon ClipEdge(const Polygon& in, Vector2 a, Vector2 b, float sign) {
    Polygon out;
    if (in.empty()) return out;
    for (size_t i = 0; i < in.size(); ++i) {
        const RenderVertex& p = in[i];
        const RenderVertex& q = in[(i + 1) % in.size()];
        const float dp = sign * Cross(a, b, p.position), dq = sign * Cross(a, b, q.position);
        if (dp >= 0) out.push_back(p);
        // Only a strict change of side adds a corner, so one lying exactly on the edge is not
        // doubled and dp - dq is never zero. With dp = 20 and dq = -60 the cut is at t = 0.25.
        if ((dp > 0 && dq < 0) || (dp < 0 && dq > 0)) out.push_back(Lerp(p, q, dp / (dp - dq)));
    }
    // A mere touch leaves a point or a line; emptying it lets the callers' loops stop early.
    if (out.size() < 3) out.clear();
    return out;
}

}  // namespace

Polygon ClipInside(const Polygon& subject, const std::vector<Vector2>& clip) {
    if (clip.size() < 3) return {};
    const float sign = Area(clip) >= 0 ? 1.f : -1.f;
    Polygon out = subject;
    for (size_t i = 0; i < clip.size() && !out.empty(); ++i)
        out = ClipEdge(out, clip[i], clip[(i + 1) % clip.size()], sign);
    return out;
}

std::vector<Polygon> ClipOutside(const Polygon& subject, const std::vector<Vector2>& clip) {
    if (clip.size() < 3) return {subject};
    const float sign = Area(clip) >= 0 ? 1.f : -1.f;
    // Outside a convex polygon = outside edge 1, or inside edge 1 and outside edge 2, ... (disjoint pieces).
    std::vector<Polygon> pieces;
    Polygon rest = subject;
    for (size_t i = 0; i < clip.size() && !rest.empty(); ++i) {
        const Vector2 a = clip[i], b = clip[(i + 1) % clip.size()];
        // The outside piece must be taken before `rest` shrinks to the inner side, or it would be
        // lost. A clip square strictly inside a larger square gives four pieces, one per edge.
        Polygon outside = ClipEdge(rest, a, b, -sign);
        if (!outside.empty()) pieces.push_back(std::move(outside));
        rest = ClipEdge(rest, a, b, sign);
    }
    return pieces;
}

std::vector<Vector2> IntersectConvex(const std::vector<Vector2>& a, const std::vector<Vector2>& b) {
    Polygon subject;
    // Colour and uv stay at their defaults, since only positions are read back.
    for (Vector2 p : a) subject.push_back({p, {}, {}});
    std::vector<Vector2> out;
    for (const auto& v : ClipInside(subject, b)) out.push_back(v.position);
    return out;
}

}  // namespace engine
