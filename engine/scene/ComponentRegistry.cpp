/*
 * Keeps one table from type name to factory function, filled by registrations and read by name
 * when a component is to be made.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
    // Built on first use, because registrations run during static initialisation, whose order
    // across source files is not fixed.
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> table;
    return table;
}
}  // namespace

bool ComponentRegistry::AddFactory(std::string name, Factory factory) {
    // A second registration under the same name replaces the first.
    Table()[std::move(name)] = factory;
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    std::unique_ptr<Component> c = it->second();
    c->m_typeName = it->first;
    return c;
}

bool ComponentRegistry::Has(std::string_view name) { return Table().count(name) != 0; }

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, f] : Table()) out.push_back(name);
    return out;
}

}  // namespace engine
