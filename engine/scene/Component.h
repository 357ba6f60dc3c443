// Components live on scene objects and give them behaviour. The scene calls
// their steps: Awake (creation, once, when the object is first active or at
// instantiation when active), OnEnable (each time it becomes active and
// enabled), Start (once, before its first Update or FixedUpdate), Update (per frame),
// FixedUpdate (per 0.02 s fixed step), OnDisable, OnDestroy. OnContactEnter is
// called on the fixed step in which one of the object's colliders starts to
// overlap another.
#pragma once
#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

namespace engine {

class GameObject;
class Scene;
class Collider2D;
class Fields;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject* gameObject() const { return m_owner; }
    Transform& transform() const;
    const std::string& name() const;
    Scene& scene() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // True between OnEnable and OnDisable.
    bool IsActiveAndEnabled() const { return m_enabledState; }

    // Routines owned by this component (see engine/routine/Routine.h).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRunning(RoutineHandle handle) const;

    // The designer-set fields of this component, read from a template or
    // written out for inspection. Derived classes list theirs and call the base.
    virtual void VisitFields(Fields&) {}
    // The registered type name (set when made through the component registry).
    const std::string& TypeName() const { return m_typeName; }

    SlotId Id() const { return m_id; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnContactEnter(Collider2D* /*other*/) {}

private:
    friend class Scene;
    friend class GameObject;
    friend class ComponentRegistry;
    friend class PhysicsWorld;
    GameObject* m_owner = nullptr;
    SlotId m_id;
    std::string m_typeName;
    bool m_enabled = true;        // the designer/script switch
    bool m_enabledState = false;  // OnEnable has run and OnDisable has not
    bool m_awoken = false;
    bool m_started = false;
    bool m_destroyed = false;
};

}  // namespace engine
