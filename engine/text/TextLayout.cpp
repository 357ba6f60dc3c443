/*
 * Places rich-text runs in a rectangle in two stages, since alignment needs sizes that are known
 * only after wrapping. LayoutText first cuts the runs into pieces and gathers them in line boxes,
 * with x counted from the line's start; then it totals the heights and turns the boxes into
 * absolute positions from the top down, with y pointing up. PlaceOnArc is separate arithmetic that
 * bends a point of a line onto an arc.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A run cut into pieces that may end a line: words with the spaces after them.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // A piece ends at the last space of a group: "ab  cd e" gives "ab  ", "cd " and "e".
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' && (i + 1 == text.size() || text[i + 1] != ' ')) {
            out.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

float TrailingSpaceWidth(const std::string& piece, const RichRun& run, const MeasureRun& measure) {
    size_t n = piece.size();
    while (n > 0 && piece[n - 1] == ' ') --n;
    if (n == piece.size()) return 0;
    RichRun spaces = run;
    spaces.text = piece.substr(n);
    return measure(spaces).width;
}

}  // namespace

TextLayoutResult LayoutText(const std::vector<RichLine>& lines, const Rect& rect, Label::Align align,
                            Label::VerticalAlign verticalAlign, const MeasureRun& measure, bool wordWrap) {
    TextLayoutResult out;
    struct LineBox {
        float width = 0, trailing = 0, ascent = 0, descent = 0;
        std::vector<PlacedRun> pieces;  // x relative to the line's start
    };
    std::vector<LineBox> boxes;
    RunMetrics blank{0, 0, 0};
    {
        RichRun r;
        if (!lines.empty() && !lines.front().runs.empty()) r.style = lines.front().runs.front().style;
        // An empty run in the first run's style, measured once to give lines without text their
        // height.
        blank = measure(r);
    }
    for (size_t li = 0; li < lines.size(); ++li) {
        boxes.emplace_back();
        auto add = [&](PlacedRun piece, float trailing) {
            LineBox* box = &boxes.back();
            // Trailing spaces may hang over the edge: at width 80 of 100, a piece of 25 that
            // includes 5 of spaces still fits. The first piece of a line is taken at any width, so
            // no empty line appears before a long word, and 1e-3 absorbs rounding.
            if (wordWrap && !box->pieces.empty() && box->width + piece.metrics.width - trailing > rect.width + 1e-3f) {
                boxes.emplace_back();
                // Fetched again because emplace_back may have moved the boxes in memory.
                box = &boxes.back();
            }
            piece.x = box->width;
            box->width += piece.metrics.width;
            box->trailing = trailing;
            box->ascent = std::max(box->ascent, piece.metrics.ascent);
            box->descent = std::max(box->descent, piece.metrics.descent);
            box->pieces.push_back(std::move(piece));
        };
        const RichLine& line = lines[li];
        for (size_t ri = 0; ri < line.runs.size(); ++ri) {
            const RichRun& run = line.runs[ri];
            if (run.IsSprite()) {
                add({0, li, ri, "", 0, 0, measure(run)}, 0);
                continue;
            }
            for (const std::string& word : wordWrap ? Words(run.text) : std::vector<std::string>{run.text}) {
                RichRun piece = run;
                piece.text = word;
                add({0, li, ri, word, 0, 0, measure(piece)}, wordWrap ? TrailingSpaceWidth(word, run, measure) : 0);
            }
        }
    }
    float total = 0;
    for (LineBox& box : boxes) {
        if (box.pieces.empty() || (box.ascent == 0 && box.descent == 0)) {
            box.ascent = std::max(box.ascent, blank.ascent);  // an empty line keeps the height of the text around it
            box.descent = std::max(box.descent, blank.descent);
        }
        box.width -= box.trailing;  // spaces where a line breaks take no room
        total += box.ascent + box.descent;
    }
    float top = rect.y + rect.height;
    switch (verticalAlign) {
        case Label::VerticalAlign::Top: break;
        // With height 100 and total 40 at y 0, top is 70, leaving 30 above the block and 30 below.
        case Label::VerticalAlign::Middle: top = rect.y + (rect.height + total) / 2; break;
        case Label::VerticalAlign::Bottom: top = rect.y + total; break;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        LineBox& box = boxes[i];
        const float baseline = top - box.ascent;
        float x = rect.x;
        if (align == Label::Align::Center) x = rect.x + (rect.width - box.width) / 2;
        else if (align == Label::Align::Right) x = rect.x + rect.width - box.width;
        out.lineWidths.push_back(box.width);
        out.lineCentres.push_back(x + box.width / 2);
        out.baselines.push_back(baseline);
        for (PlacedRun& piece : box.pieces) {
            // Set only now, because wrapping can make more lines than sourceLine counts.
            piece.line = i;
            piece.x += x;
            piece.baseline = baseline;
            out.runs.push_back(std::move(piece));
        }
        top -= box.ascent + box.descent;
    }
    return out;
}

ArcPoint PlaceOnArc(float lineCentreX, float baseline, float lineWidth, float arcDegrees, float along) {
    const float sweep = arcDegrees * kDeg2Rad;
    // Taken before the division below, which a sweep of 0 would break.
    if (std::abs(sweep) < 1e-4f || lineWidth <= 0) return {{lineCentreX + along, baseline}, 0};
    // For width 100 and 90 degrees the radius is about 63.7; along 50 is then 45 degrees, which
    // lands about 45 to the right and 18.6 below the baseline, turned by -45. A negative arc gives
    // a negative radius and bends the line upward.
    const float radius = lineWidth / sweep;
    const float angle = along / radius;
    return {{lineCentreX + radius * std::sin(angle), baseline - radius + radius * std::cos(angle)}, -angle * kRad2Deg};
}

}  // namespace engine
