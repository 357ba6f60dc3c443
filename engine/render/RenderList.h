// What one frame draws, backend-neutral, in the order it is drawn: clears of
// camera viewports, textured triangles (world sprites and UI images, masks
// already applied), and text labels. Positions are screen pixels with the
// origin at the top left (y down), as a drawing backend takes them.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Label;

struct RenderVertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

// How a batch of triangles is shaded; each is drawn from textures prepared
// once per picture (a grey copy, a white silhouette) and blend modes.
enum class RenderShader {
    Default,              // the picture tinted by the vertex colour
    GrayScale,            // "Sprites/GrayScale": the grey copy, by "_EffectAmount"
    Overlay,              // "Sprites/Overlay": the white silhouette in "_OverlayColor" over it, by "_OverlayAmount"
    ScrollingBackground,  // "Sprites/ScrollingBackground": a tinted picture and a second one scrolling over it
};

struct RenderBatch {
    std::string image;  // the PNG's name in the resource store; empty: plain colour
    RenderShader shader = RenderShader::Default;
    bool additive = false;           // Default: added onto what is below (glowing particles)
    float amount = 0;                // GrayScale: effect amount; Overlay: overlay amount
    Color overlayColor{1, 1, 1, 1};  // Overlay
    // ScrollingBackground
    std::string subImage;           // the second picture
    Color mainTint{1, 1, 1, 1};     // multiplies the first picture
    Color subTint{1, 1, 1, 1};      // the second picture's colour; its alpha is the mask amount
    float subScroll = 0;            // 0..1 of the second picture's height
    Vector2 subTileSize{512, 512};  // screen pixels one copy of the second picture covers
    std::vector<RenderVertex> vertices;
    std::vector<int> indices;  // three per triangle
};

struct RenderText {
    const Label* label = nullptr;
    // The label's own space (canvas pixels, origin at its pivot) to the screen:
    // screen = origin + x * axisX + y * axisY.
    Vector2 origin, axisX, axisY;
    float pixelsPerUnit = 1;  // screen pixels per canvas pixel (for crisp glyphs)
    // Masks above the label (screen pixels): glyphs only inside `mask`, or
    // only outside it when `maskInverted`.
    bool masked = false;
    bool maskInverted = false;
    std::vector<Vector2> mask;
};

struct RenderCommand {
    enum class Type { Clear, Triangles, Text };
    Type type = Type::Triangles;
    // Clear: the viewport (screen pixels, top left origin) and colour.
    // Triangles with `clipped`: drawn only inside the viewport (a camera's).
    Rect viewport;
    bool clipped = false;
    Color clearColor;
    RenderBatch batch;
    RenderText text;
};

struct RenderList {
    int screenWidth = 0, screenHeight = 0;
    std::vector<RenderCommand> commands;
    // Counts for benchmarks and tests.
    int SpriteCount() const;
};

// Clipping convex polygons (a triangle, a quad) with convex polygons: how the
// masks of the UI cut what they hold. Points go counter-clockwise or clockwise alike.
using Polygon = std::vector<RenderVertex>;
// The part of `subject` inside the convex polygon `clip` (its corners only matter).
Polygon ClipInside(const Polygon& subject, const std::vector<Vector2>& clip);
// The parts of `subject` outside the convex polygon `clip`, as disjoint convex pieces.
std::vector<Polygon> ClipOutside(const Polygon& subject, const std::vector<Vector2>& clip);
// The intersection of two convex polygons.
std::vector<Vector2> IntersectConvex(const std::vector<Vector2>& a, const std::vector<Vector2>& b);

}  // namespace engine
