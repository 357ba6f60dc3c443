#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

TextLayoutResult LayoutText(const std::vector<RichLine>& lines, const Rect& rect, Label::Align align,
                            Label::VerticalAlign verticalAlign, const MeasureRun& measure) {
    TextLayoutResult out;
    struct LineBox {
        float width = 0, ascent = 0, descent = 0;
        std::vector<RunMetrics> runs;
    };
    std::vector<LineBox> boxes;
    float total = 0;
    for (const RichLine& line : lines) {
        LineBox box;
        for (const RichRun& run : line.runs) {
            RunMetrics m = measure(run);
            box.width += m.width;
            box.ascent = std::max(box.ascent, m.ascent);
            box.descent = std::max(box.descent, m.descent);
            box.runs.push_back(m);
        }
        if (line.runs.empty()) {  // an empty line keeps the height of the text around it
            RichRun blank;
            if (!lines.empty() && !lines.front().runs.empty()) blank.style = lines.front().runs.front().style;
            const RunMetrics m = measure(blank);
            box.ascent = m.ascent;
            box.descent = m.descent;
        }
        total += box.ascent + box.descent;
        boxes.push_back(std::move(box));
    }
    float top = rect.y + rect.height;
    switch (verticalAlign) {
        case Label::VerticalAlign::Top: break;
        case Label::VerticalAlign::Middle: top = rect.y + (rect.height + total) / 2; break;
        case Label::VerticalAlign::Bottom: top = rect.y + total; break;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        const LineBox& box = boxes[i];
        const float baseline = top - box.ascent;
        float x = rect.x;
        if (align == Label::Align::Center) x = rect.x + (rect.width - box.width) / 2;
        else if (align == Label::Align::Right) x = rect.x + rect.width - box.width;
        out.lineWidths.push_back(box.width);
        out.lineCentres.push_back(x + box.width / 2);
        out.baselines.push_back(baseline);
        for (size_t r = 0; r < box.runs.size(); ++r) {
            out.runs.push_back({i, r, x, baseline, box.runs[r]});
            x += box.runs[r].width;
        }
        top -= box.ascent + box.descent;
    }
    return out;
}

ArcPoint PlaceOnArc(float lineCentreX, float baseline, float lineWidth, float arcDegrees, float along) {
    const float sweep = arcDegrees * kDeg2Rad;
    if (std::abs(sweep) < 1e-4f || lineWidth <= 0) return {{lineCentreX + along, baseline}, 0};
    const float radius = lineWidth / sweep;
    const float angle = along / radius;
    return {{lineCentreX + radius * std::sin(angle), baseline - radius + radius * std::cos(angle)},
            -angle * kRad2Deg};
}

}  // namespace engine
