/*
 * Holds a label's text and turns it into lines of styled runs on demand. Lines parses only when
 * the text, the style or the rich text switch differs from the last parse, and PlainText reads the
 * same result. Because Lines compares values instead of dirty flags, a change made through
 * VisitFields or SetSmallTextScale is picked up on the next call.
 */
#include "engine/ui/Label.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Label);

void Label::VisitFields(Fields& f) {
    Graphic::VisitFields(f);
    f("text", m_text);
    f("fontSize", m_fontSize);
    f("alignment", alignment);
    f("verticalAlignment", verticalAlignment);
    f("richText", richText);
    f("spriteSet", spriteSet);
    f("arcDegrees", arcDegrees);
    f("wordWrap", wordWrap);
}

void Label::SetText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    SetVerticesDirty();
}

void Label::SetFontSize(float size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    SetVerticesDirty();
}

void Label::SetSmallTextScale(float scale, float below) {
    s_smallTextScale = scale > 0 ? scale : 1;
    s_smallTextBelow = below;
}

float Label::DrawnFontSize() const {
    if (s_smallTextScale == 1 || m_fontSize >= s_smallTextBelow) return m_fontSize;
    // With scale 1.5 and a limit of 30, size 16 becomes 24, while 24 would become 36 and stops at
    // 30, so a small label never outgrows one set at the limit.
    return std::min(m_fontSize * s_smallTextScale, s_smallTextBelow);
}

const std::vector<RichLine>& Label::Lines() const {
    RichTextStyle style;
    // The runs take the label's colour opaque: its alpha (a translucent label, a
    // fade) is applied once, over every run, where the label is drawn.
    style.color = {m_color.r, m_color.g, m_color.b, 1};
    style.size = DrawnFontSize();
    style.material = m_material;
    // Alpha is fixed at 1 in this key, so a fade does not parse the text again. A new parse
    // rewrites m_lines, so references into earlier lines do not outlast it.
    const bool styleSame = style.color == m_parsedStyle.color && style.size == m_parsedStyle.size &&
                           style.material == m_parsedStyle.material;
    if (m_parsed && m_parsedFrom == m_text && styleSame && m_parsedRich == richText) return m_lines;
    if (richText) {
        m_lines = ParseRichText(m_text, style);
    } else {
        // Plain text: only the line breaks count.
        std::string escaped;
        // Starts with one line so that back() is valid, even for empty text.
        m_lines.assign(1, RichLine{});
        for (size_t i = 0; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '\n' || c == '\r') {
                const char next = i + 1 < m_text.size() ? m_text[i + 1] : '\0';
                // A mixed pair such as "\r\n" is one break, while "\n\n" is two and leaves an
                // empty line without runs between them.
                if (next != c && (next == '\n' || next == '\r')) ++i;
                if (!escaped.empty()) m_lines.back().runs.push_back({escaped, style, {}, {}, -1});
                escaped.clear();
                m_lines.emplace_back();
                continue;
            }
            escaped += c;
        }
        if (!escaped.empty()) m_lines.back().runs.push_back({escaped, style, {}, {}, -1});
    }
    m_parsedFrom = m_text;
    m_parsedStyle = style;
    m_parsedRich = richText;
    m_parsed = true;
    return m_lines;
}

std::string Label::PlainText() const {
    std::string out;
    const auto& lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i].Text();
    }
    return out;
}

}  // namespace engine
