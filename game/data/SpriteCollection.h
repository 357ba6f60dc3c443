// A designer-set list of sprites by key:
//
//   {"kind": "SpriteCollection",
//    "datas": [{"key": "boss_1_1", "sprite": "Sprites/Bosses/boss_1_1"},
//              {"key": "PROJ_1", "sprite": {"image": "Sprites/Items/item_normal", "pixelsPerUnit": 128}}]}
//
// "sprite" names a sprite asset (a PNG, or a Sprite sidecar) or describes one
// in place with the sidecar's members, so many entries can share one picture.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Sprite.h"
#include "game/data/OrderedDictionary.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

class SpriteCollection {
public:
    struct Data {
        std::string key;
        std::shared_ptr<const engine::Sprite> sprite;

        Data() = default;
        Data(std::string k, std::shared_ptr<const engine::Sprite> s) : key(std::move(k)), sprite(std::move(s)) {}
        void SetData(const Data& other) {
            key = other.key;
            sprite = other.sprite;
        }
        void Initialize() {
            key.clear();
            sprite.reset();
        }
    };

    std::vector<Data> datas;

    int Count() const { return static_cast<int>(datas.size()); }
    const Data* operator[](const std::string& key) const;
    bool TryGetData(const std::string& key, const Data*& data) const;
    bool TryGetValue(const std::string& key, const engine::Sprite*& sprite) const;
    bool ContainsKey(const std::string& key) const;
    void AddData(Data data) { datas.push_back(std::move(data)); }
    // Adds every entry's sprite in list order; present keys are skipped (logged). With
    // `log`, each added entry writes "AddToDictionary Key : <key> , Sprite : <description>".
    void AddToDictionary(OrderedDictionary<std::shared_ptr<const engine::Sprite>>& map, bool log = false) const;
    void CopyTo(SpriteCollection& other) const;

    static bool Load(engine::ResourceStore& store, const std::string& name, SpriteCollection& out,
                     std::vector<std::string>& errors);
    const std::string& File() const { return m_file; }

private:
    std::string m_file;
};

}  // namespace quorvane
