// The scene owns every scene object (and so every component), hands out weak
// handles into its slot tables, runs the per-frame and fixed steps of active
// components, holds the Routines, and destroys objects at the end of a frame.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/GameObject.h"

namespace engine {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that handles resolve against (one game scene at a time).
    static Scene* Current();
    static void SetCurrent(Scene* scene);

    // A new active object with no components, under `parent` (nullptr: a root).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Deactivates the object at once and destroys it, with its children, at the end of the frame.
    void Destroy(GameObject* object);
    // Destroys at once (teardown and tests).
    void DestroyImmediate(GameObject* object);
    // Destroys everything waiting since Destroy; run at the end of each frame.
    void FlushDestroyed();
    // Destroys every object, roots in reverse order of creation.
    void Clear();

    const std::vector<GameObject*>& Roots() const { return m_roots; }
    // By a path of names from a root ("Canvas/Overlay").
    GameObject* Find(std::string_view path) const;
    // The first object with this name, depth-first in hierarchy order, active or not.
    GameObject* FindByName(std::string_view name) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto* root : m_roots)
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* root : m_roots) {
            auto part = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    RoutineScheduler& Routines() { return m_routines; }

    // The steps of one frame that belong to the scene (see engine/Engine.h).
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();

    // Every live component in creation order (for systems such as physics).
    template <class Fn>
    void ForEachComponent(Fn&& fn) const {
        for (size_t i = 0, n = m_updateOrder.size(); i < n; ++i)
            if (Component* c = ResolveComponent(m_updateOrder[i]); c && !c->m_destroyed) fn(c);
    }

    GameObject* ResolveObject(SlotId id) const;
    Component* ResolveComponent(SlotId id) const;
    size_t ObjectCount() const { return m_liveObjects; }

private:
    friend class GameObject;
    friend class Component;

    struct ObjectSlot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 1;
    };
    struct ComponentSlot {
        Component* component = nullptr;
        uint32_t generation = 1;
    };

    void RegisterComponent(Component* component);
    // Runs Start of the component at update slot i if it is due; answers
    // whether the component is there and enabled for its step.
    bool StartIfDue(size_t i);
    void PropagateActive(GameObject* object, bool active);
    void EnableComponent(Component* component);
    void DisableComponent(Component* component);
    void DestroyTree(GameObject* object);
    void RemoveFromParent(GameObject* object);

    std::vector<ObjectSlot> m_objectSlots;
    std::vector<uint32_t> m_freeObjectSlots;
    std::vector<ComponentSlot> m_componentSlots;
    std::vector<uint32_t> m_freeComponentSlots;
    std::vector<SlotId> m_updateOrder;  // components in creation order
    std::vector<GameObject*> m_roots;
    std::vector<ObjectRef> m_pendingDestroy;
    // Working stacks of PropagateActive (it recurses and its steps may call it
    // again): each call pushes the ids it walks on top and takes them off when
    // it returns, so switching objects on and off takes nothing from the heap.
    std::vector<SlotId> m_activeIds;
    std::vector<ObjectRef> m_activeChildren;
    RoutineScheduler m_routines;
    size_t m_liveObjects = 0;
    bool m_clearing = false;
};

}  // namespace engine
