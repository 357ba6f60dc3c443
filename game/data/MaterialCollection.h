// A designer-set list of materials by key:
//
//   {"kind": "MaterialCollection",
//    "datas": [{"key": "SpriteGrayScale", "res": "Materials/SpriteGrayScale"},
//              {"key": "SpriteOverlay", "res": {"shader": "Sprites/Overlay", "colors": {"_Color": "#FFFFFF80"}}}]}
//
// "res" names a Material asset or describes the material in place.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Material.h"
#include "game/data/OrderedDictionary.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

class MaterialCollection {
public:
    struct Data {
        std::string key;
        std::shared_ptr<const engine::Material> res;

        Data() = default;
        Data(std::string k, std::shared_ptr<const engine::Material> r) : key(std::move(k)), res(std::move(r)) {}
        void SetData(const Data& other) {
            key = other.key;
            res = other.res;
        }
        void Initialize() {
            key.clear();
            res.reset();
        }
    };

    std::vector<Data> datas;

    const Data* operator[](const std::string& key) const;
    bool TryGetData(const std::string& key, const Data*& data) const;
    bool TryGetValue(const std::string& key, const engine::Material*& material) const;
    bool ContainsKey(const std::string& key) const;
    void AddData(Data data) { datas.push_back(std::move(data)); }
    // Adds every entry's material in list order; present keys are skipped (logged).
    void AddToDictionary(OrderedDictionary<std::shared_ptr<const engine::Material>>& map) const;
    void CopyTo(MaterialCollection& other) const;

    static bool Load(engine::ResourceStore& store, const std::string& name, MaterialCollection& out,
                     std::vector<std::string>& errors);
    const std::string& File() const { return m_file; }

private:
    std::string m_file;
};

}  // namespace quorvane
