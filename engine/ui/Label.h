// A text label: its text (rich text, see RichText.h), colour, font size, font
// style (the graphic's material) and the sprite set its inline sprites come
// from. Lines() answers the parsed lines a text renderer draws; the label
// itself adds no triangles to the UI mesh.
#pragma once
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

class Label : public Graphic {
public:
    enum class Align : int { Left = 0, Center = 1, Right = 2 };
    enum class VerticalAlign : int { Top = 0, Middle = 1, Bottom = 2 };
    Align alignment = Align::Center;
    VerticalAlign verticalAlignment = VerticalAlign::Middle;
    bool richText = true;
    std::string spriteSet;
    // Curved text: each line bends along a circle arc spanning this many
    // degrees over its width, the centre below the text (an arch); 0 is straight.
    float arcDegrees = 0;
    // Lines wider than the rectangle break at spaces (a word wider than it stays whole).
    bool wordWrap = true;

    void VisitFields(Fields& f) override;

    // Larger text (a reader's setting): labels set smaller than `below` canvas
    // pixels are drawn `scale` times as large, at most `below`. 1 draws every
    // label at its own size.
    static void SetSmallTextScale(float scale, float below);
    // The size the label is drawn at: its own, or larger under SetSmallTextScale.
    float DrawnFontSize() const;

    const std::string& text() const { return m_text; }
    void SetText(std::string text);
    float fontSize() const { return m_fontSize; }
    void SetFontSize(float size);

    // The text as lines of styled runs (without rich text: one run per line). A
    // run's colour is the label's, opaque, or its tag's; the label's own alpha
    // multiplies every run where it is drawn.
    const std::vector<RichLine>& Lines() const;
    // The text as shown: tags removed, lines joined with '\n'.
    std::string PlainText() const;

protected:
    void OnPopulateMesh(UIMesh& mesh) override { mesh.Clear(); }

private:
    std::string m_text;
    float m_fontSize = 36;
    mutable std::vector<RichLine> m_lines;
    mutable std::string m_parsedFrom;
    mutable RichTextStyle m_parsedStyle;
    mutable bool m_parsed = false;
    mutable bool m_parsedRich = true;
    static inline float s_smallTextScale = 1, s_smallTextBelow = 0;
};

}  // namespace engine
