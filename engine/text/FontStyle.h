// Font styles: the look a text run takes from its font material ("BMJUA_ttf
// Material - S1" in <material=...>, or a label's own material). A style is a
// face colour (or the run's own), an outline of a colour and a width (a
// fraction of the font size), a drop shadow, and boldness. Names not listed
// draw plain in the run's colour.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

struct FontStyle {
    std::optional<Color> face;  // none: the run's colour
    Color outline{0, 0, 0, 1};
    float outlineWidth = 0;  // fraction of the font size; 0: none
    Color shadow{0, 0, 0, 0.5f};
    float shadowOffset = 0;  // fraction of the font size, down and right; 0: none
    bool bold = false;

    // The style of a font material name; the plain style for "" or a name not known.
    static const FontStyle& Find(std::string_view material);
    // Whether the name is one of the styles.
    static bool Known(std::string_view material);
};

}  // namespace engine
