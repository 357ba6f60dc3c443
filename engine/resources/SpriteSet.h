// A text's sprite set: the sprites its inline <sprite=N> tags show, by index.
// The asset lists sprite keys (the catalogue's, else sprite assets) in index order:
//   {"kind": "SpriteSet", "sprites": ["Coin"]}
// A label names its set in its spriteSet field, a tag as <sprite="SpriteSets/Icons" index=0>;
// labels that name none use kDefault (sprite 0 there is the coin).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ResourceStore;

struct SpriteSet {
    static constexpr const char* kDefault = "SpriteSets/Default";

    std::string name;                  // the asset's name in the store
    std::vector<std::string> sprites;  // sprite keys, by index

    // The set a label or tag names: its own name, else the default.
    static std::string NameFor(const std::string& tagSet, const std::string& labelSet) {
        return !tagSet.empty() ? tagSet : !labelSet.empty() ? labelSet : kDefault;
    }
    // The sprite set asset `name`; nullptr with `error` naming the file and member.
    static std::shared_ptr<const SpriteSet> Load(ResourceStore& store, std::string_view name, std::string* error);
};

}  // namespace engine
