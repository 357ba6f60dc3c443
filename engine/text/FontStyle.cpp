#include "engine/text/FontStyle.h"

#include <array>
#include <utility>

namespace engine {

namespace {

Color Hex(uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 0xFF) / 255.f, static_cast<float>((rgba >> 16) & 0xFF) / 255.f,
            static_cast<float>((rgba >> 8) & 0xFF) / 255.f, static_cast<float>(rgba & 0xFF) / 255.f};
}

// The game's font materials: a deep violet outline for titles and banners
// (S1), a muted grey for what is not available yet (S2), a heavy dark outline
// for labels on bright buttons (S8), and a warm outline with a shadow for the
// combo counter.
const std::array<std::pair<std::string_view, FontStyle>, 4>& Styles() {
    static const std::array<std::pair<std::string_view, FontStyle>, 4> styles = {{
        {"BMJUA_ttf Material - S1", FontStyle{std::nullopt, Hex(0x2A1840FF), 0.08f, Hex(0x00000066), 0.04f, true}},
        {"BMJUA_ttf Material - S2", FontStyle{Hex(0x9A9AA6FF), Hex(0x3A3A44FF), 0.06f, Hex(0x00000000), 0, true}},
        {"BMJUA_ttf Material - S8", FontStyle{std::nullopt, Hex(0x3B2300FF), 0.09f, Hex(0x00000055), 0.04f, true}},
        {"BMJUA_ttf Material - Combo", FontStyle{std::nullopt, Hex(0x7A2E00FF), 0.08f, Hex(0x00000080), 0.05f, true}},
    }};
    return styles;
}

}  // namespace

const FontStyle& FontStyle::Find(std::string_view material) {
    static const FontStyle plain{};
    for (const auto& [name, style] : Styles())
        if (name == material) return style;
    return plain;
}

bool FontStyle::Known(std::string_view material) {
    for (const auto& [name, style] : Styles())
        if (name == material) return true;
    return false;
}

}  // namespace engine
