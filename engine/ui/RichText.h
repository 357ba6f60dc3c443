// The rich-text model of labels. Tags (names in any case):
//   <color=red> <color=#RGB> <color=#RGBA> <color=#RRGGBB> <color=#RRGGBBAA> ... </color>
//                                                                 (colour names with their HTML values)
//   <size=48> <size=48px> <size=150%> ... </size>                 (percent of the label's own size)
//   <material=Name> ... </material>                               (a named font style)
//   <b> ... </b>
//   <sprite=3> <sprite name=Coin> <sprite="Icons" name="Coin">    (inline sprite of the text's sprite set)
// Values may be quoted. A tag begins right after its '<' ("1 < b > 2" is
// text). A tag that is not one of these, or does not parse, stays in the text
// as it was written, and so does the closing tag that pairs with it; a closing
// tag with nothing open is dropped. Line breaks: "\n\r" (the game's break
// inside literals), "\r\n", "\n" and "\r" each count as one.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct RichTextStyle {
    Color color{1, 1, 1, 1};
    float size = 36;
    std::string material;
    bool bold = false;
};

// A stretch of one line in one style: text, or a single inline sprite.
struct RichRun {
    std::string text;
    RichTextStyle style;
    std::string spriteSet;   // inline sprite: the set named in the tag ("" = the label's)
    std::string spriteName;  // inline sprite by name ...
    int spriteIndex = -1;    // ... or by index in the set
    bool IsSprite() const { return !spriteName.empty() || spriteIndex >= 0; }
};

struct RichLine {
    std::vector<RichRun> runs;
    std::string Text() const;  // the line's text without tags (sprites left out)
};

// Parses text into lines of runs, starting in `base` style. Never fails.
std::vector<RichLine> ParseRichText(std::string_view text, const RichTextStyle& base = {});
// The text as shown: tags removed, lines joined with '\n'.
std::string RichTextToPlain(std::string_view text);

}  // namespace engine
