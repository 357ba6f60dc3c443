// A material: the shader a renderer draws with and the shader's float and
// colour properties.
//   {"kind": "Material", "shader": "Sprites/GrayScale",
//    "floats": {"_EffectAmount": 1}, "colors": {"_Color": "#FFFFFFFF"},
//    "textures": {"_SubTex": "Bg_Sub"}}
// A texture property names a sprite by its key (the second texture of the
// scrolling background, say).
// A colour is an HTML colour ("#RRGGBB", "#RRGGBBAA"), a colour name, or [r, g, b, a] in 0..1.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class ResourceStore;

struct Material {
    std::string name;
    std::string shader;
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    std::map<std::string, std::string> textures;

    float GetFloat(const std::string& property, float fallback = 0) const {
        auto it = floats.find(property);
        return it == floats.end() ? fallback : it->second;
    }
    Color GetColor(const std::string& property, Color fallback = Color::White()) const {
        auto it = colors.find(property);
        return it == colors.end() ? fallback : it->second;
    }
    std::string GetTexture(const std::string& property) const {
        auto it = textures.find(property);
        return it == textures.end() ? std::string() : it->second;
    }
    std::string Description() const { return name + " (shader " + shader + ")"; }

    // The Material asset `name`; nullptr with `error` naming the file and field.
    static std::shared_ptr<const Material> Load(ResourceStore& store, std::string_view name, std::string* error);
    // A material described by a JSON object with the asset's members; `where` names the file and field.
    static std::shared_ptr<const Material> FromJson(const nlohmann::json& j, std::string name, const std::string& where,
                                                    std::string* error);
};

}  // namespace engine
