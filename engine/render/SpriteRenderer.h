// Draws a sprite (by its key in the resource catalogue) at its object's
// transform, tinted by a colour, with a material (by key) whose float and
// colour properties can be set per renderer.
#pragma once
#include <map>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class SpriteRenderer : public Component {
public:
    std::string sprite;
    Color color{1, 1, 1, 1};
    std::string material;
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    // Per-renderer material properties ("_FlashAmount", "_Color" ...).
    std::map<std::string, float> floatProperties;
    std::map<std::string, Color> colorProperties;
    void SetFloat(const std::string& property, float value) { floatProperties[property] = value; }
    float GetFloat(const std::string& property, float fallback = 0) const {
        auto it = floatProperties.find(property);
        return it == floatProperties.end() ? fallback : it->second;
    }
    void SetColor(const std::string& property, Color value) { colorProperties[property] = value; }
    Color GetColor(const std::string& property, Color fallback = Color::White()) const {
        auto it = colorProperties.find(property);
        return it == colorProperties.end() ? fallback : it->second;
    }

    void VisitFields(Fields& f) override;
};

}  // namespace engine
