// Where a designer record is being read from: the resource store, the file
// (as "assets/BossData/BossDataCollection.json") and the list that collects
// one line per problem, each naming the file and the field.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class ResourceStore;
}

namespace quorvane {

class LoadContext {
public:
    LoadContext(engine::ResourceStore& store, std::string file, std::vector<std::string>& errors)
        : m_store(store), m_file(std::move(file)), m_errors(errors) {}

    engine::ResourceStore& store() const { return m_store; }
    const std::string& file() const { return m_file; }
    std::vector<std::string>& errors() const { return m_errors; }
    size_t ErrorCount() const { return m_errors.size(); }

    // "assets/<file>: <field>: <what>"; the field is left out when empty.
    void Fail(const std::string& field, const std::string& what) const;

    // The file name used in messages for a store name ("assets/<name>.json").
    static std::string FileOf(const engine::ResourceStore& store, const std::string& name,
                              const char* extension = ".json");

    // Loads the JSON asset `name` and checks that its "kind" is `kind`. On a
    // problem: a line naming `field` of this file (where the name was given)
    // and nullptr. `file` gets the asset's file name for messages.
    const nlohmann::json* LoadKind(const std::string& field, const std::string& name, const char* kind,
                                   std::string* file) const;

private:
    engine::ResourceStore& m_store;
    std::string m_file;
    std::vector<std::string>& m_errors;
};

}  // namespace quorvane
