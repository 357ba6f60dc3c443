// Lays out a label's lines of rich-text runs in the label's rectangle: with
// word wrap, a line wider than the rectangle breaks after the last space that
// fits (a word longer than the whole width stays whole); each line is aligned
// left, centre or right; lines stack from the top, the block aligned top,
// middle or bottom; the pieces of one line share a baseline. Curved text bends
// a line along an arc (PlaceOnArc). Units are the label's own (canvas pixels);
// a measure function gives the size of a run's text.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Label.h"
#include "engine/ui/RichText.h"

namespace engine {

struct RunMetrics {
    float width = 0;
    float ascent = 0;   // above the baseline
    float descent = 0;  // below it (positive)
};

struct PlacedRun {
    size_t line = 0;                 // the line as laid out (after wrapping)
    size_t sourceLine = 0, run = 0;  // the run it comes from
    std::string text;                // the part of the run's text on this line (a sprite: empty)
    float x = 0;                     // left edge
    float baseline = 0;              // y of the baseline (y up)
    RunMetrics metrics;
};

struct TextLayoutResult {
    std::vector<PlacedRun> runs;
    std::vector<float> lineWidths;   // per line
    std::vector<float> lineCentres;  // x of each line's middle
    std::vector<float> baselines;    // per line
};

using MeasureRun = std::function<RunMetrics(const RichRun&)>;

TextLayoutResult LayoutText(const std::vector<RichLine>& lines, const Rect& rect, Label::Align align,
                            Label::VerticalAlign verticalAlign, const MeasureRun& measure, bool wordWrap = false);

// A point `along` units from the middle of a line (negative: left of it) on an
// arc spanning `arcDegrees` over `lineWidth`, its centre below the line; the
// answer is the point on the baseline and the turn of the glyph there (degrees,
// counter-clockwise). A straight line (0 degrees or no width) is the plain point.
struct ArcPoint {
    Vector2 position;
    float rotation = 0;
};
ArcPoint PlaceOnArc(float lineCentreX, float baseline, float lineWidth, float arcDegrees, float along);

}  // namespace engine
