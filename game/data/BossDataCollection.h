// The boss definitions of classic mode and the stage from which each applies,
// at "BossData/BossDataCollection":
//
//   {"kind": "BossDataCollection",
//    "datas": [{"key": "normal_1", "stage": 1, "res": {"hp": 8, ...}},
//              {"key": "boss_6", "stage": 6, "res": "BossData/Definitions/boss_6"}]}
//
// "res" holds a BossDefinition or names a BossDefinition asset.
#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "game/data/BossDefinition.h"
#include "game/data/OrderedDictionary.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

class BossDataCollection {
public:
    struct Data {
        std::string key;
        int stage = 0;
        BossDefinition res;
        Data() = default;
        Data(std::string k, int s, BossDefinition r) : key(std::move(k)), stage(s), res(std::move(r)) {}
    };

    std::vector<Data> datas;

    const Data* operator[](const std::string& key) const;
    bool TryGetData(const std::string& key, const Data*& data) const;
    // The definition of the first entry with the key, as the asked kind (only BossDefinition is held).
    template <class T>
    bool TryGetValue(const std::string& key, const T*& value) const {
        value = nullptr;
        if constexpr (std::is_same_v<T, BossDefinition>) {
            const Data* d = (*this)[key];
            if (d) value = &d->res;
        }
        return value != nullptr;
    }
    bool ContainsKey(const std::string& key) const;
    void AddData(Data data) { datas.push_back(std::move(data)); }
    // Adds every entry's definition under its key in list order; keys the map has are skipped (logged).
    void AddToDictionary(OrderedDictionary<BossDefinition>& map) const;
    // Empties the other collection and appends all of this one's entries.
    void CopyTo(BossDataCollection& other) const;

    // Reads the BossDataCollection asset `name`; false with one line per problem.
    static bool Load(engine::ResourceStore& store, const std::string& name, BossDataCollection& out,
                     std::vector<std::string>& errors);
    const std::string& File() const { return m_file; }

private:
    std::string m_file;
};

}  // namespace quorvane
