// A designer-set list of object templates by key:
//
//   {"kind": "TemplateCollection",
//    "datas": [{"key": "boss_1_1", "value": "Templates/Bosses/boss_1_1"},
//              {"key": "Fx_Hit", "value": {"root": {"name": "Fx_Hit", ...}}}]}
//
// "value" names a Template asset of the store or holds the template itself.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Template.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

class TemplateCollection {
public:
    struct Data {
        std::string key;
        std::shared_ptr<const engine::Template> value;
        Data() = default;
        Data(std::string k, std::shared_ptr<const engine::Template> v) : key(std::move(k)), value(std::move(v)) {}
    };

    std::vector<Data> m_Datas;
    std::vector<Data>& datas() { return m_Datas; }
    const std::vector<Data>& datas() const { return m_Datas; }

    // The first entry with the key, or nullptr.
    const Data* operator[](const std::string& key) const;
    bool TryGetData(const std::string& key, const Data*& data) const;
    bool TryGetValue(const std::string& key, const engine::Template*& value) const;
    bool ContainsKey(const std::string& key) const;
    void AddData(Data data) { m_Datas.push_back(std::move(data)); }

    // Reads the TemplateCollection asset `name`; false with one line per problem.
    static bool Load(engine::ResourceStore& store, const std::string& name, TemplateCollection& out,
                     std::vector<std::string>& errors);
    // The file the collection was read from ("assets/....json"), for messages.
    const std::string& File() const { return m_file; }

private:
    std::string m_file;
};

}  // namespace quorvane
