// Component types by name, so that templates stored as data can make them.
// Register a type once, in its .cpp file:
//   ENGINE_REGISTER_COMPONENT(Boss_v2);
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();

    template <class T>
    static bool Add(const char* name) {
        return AddFactory(name, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
    static bool AddFactory(std::string name, Factory factory);
    // A new component of that type with its type name set, or nullptr when unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
};

}  // namespace engine

#define ENGINE_REGISTER_COMPONENT_AS(Type, Name) \
    static const bool engine_registered_##Type = ::engine::ComponentRegistry::Add<Type>(Name)
#define ENGINE_REGISTER_COMPONENT(Type) ENGINE_REGISTER_COMPONENT_AS(Type, #Type)
