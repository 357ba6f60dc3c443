// A sprite: a PNG picture of the resource store, its size in pixels (read
// from the PNG header), a pivot (fractions of the size; (0.5, 0.5) is the
// centre) and how many pixels make one world unit.
//
// A sprite asset is either a bare PNG (pivot at the centre, 100 pixels per
// unit) or a JSON sidecar naming one:
//   {"kind": "Sprite", "image": "Sprites/Items/item_rare", "pivot": [0.5, 0.0], "pixelsPerUnit": 64}
// ("image" defaults to the sidecar's own name), so several sprites may share one picture.
// "border": [left, bottom, right, top] in pixels marks the edges a sliced UI
// image keeps at their size while the middle stretches (frames, buttons).
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class ResourceStore;

struct Sprite {
    std::string name;   // the sprite's asset name (or the place it was described)
    std::string image;  // the PNG's name in the store
    int width = 0;
    int height = 0;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    // Slicing border in pixels: left, bottom, right, top; all 0 when the picture is not sliced.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    bool HasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }

    // Size in world units.
    Vector2 WorldSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
    // One line for logs: "name (image.png 64x64, pivot 0.5,0.5, 100 px/unit)".
    std::string Description() const;

    // The sprite asset `name` (a Sprite sidecar, else a PNG); nullptr with `error` naming the file and field.
    static std::shared_ptr<const Sprite> Load(ResourceStore& store, std::string_view name, std::string* error);
    // A sprite described by a JSON object with the sidecar's members ("image" required).
    // `where` names the file and field in messages.
    static std::shared_ptr<const Sprite> FromJson(ResourceStore& store, const nlohmann::json& j, std::string name,
                                                  const std::string& where, std::string* error);
};

// The largest picture side a sprite may have.
constexpr uint32_t kMaxPictureSide = 4096;
// Width and height from a PNG file's header; false with `error` when it is not a
// PNG or claims a side above kMaxPictureSide.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height, std::string* error);

}  // namespace engine
