// Weak handles to scene objects and components: an index plus a generation
// into the scene's slot tables. A handle reads as none once its target has been
// destroyed, and a zero-initialised handle is none.
#pragma once
#include <cstdint>
#include <type_traits>

namespace engine {

class GameObject;
class Component;

struct SlotId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = none; every slot generation is unique in the process
    constexpr bool IsNone() const { return generation == 0; }
    constexpr bool operator==(const SlotId&) const = default;
};

// Handle to a scene object.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const GameObject* object);  // nullptr gives none
    GameObject* Get() const;              // nullptr once destroyed
    GameObject* operator->() const { return Get(); }
    GameObject& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return id == o.id; }
    SlotId id;
};

// Untyped handle to a component; Ref<T> below is the typed face of it.
class ComponentRefBase {
public:
    Component* GetComponent() const;
    bool operator==(const ComponentRefBase& o) const { return id == o.id; }
    void Bind(const Component* component);  // nullptr gives none
    SlotId id;
};

template <class T>
class Ref : public ComponentRefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* component) { Bind(component); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) {
        id = other.id;
    }
    T* Get() const { return static_cast<T*>(GetComponent()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return GetComponent() != nullptr; }
    Ref& operator=(const T* component) {
        Bind(component);
        return *this;
    }
};

}  // namespace engine
