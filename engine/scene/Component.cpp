/*
 * Forwards a component's calls to its owner object and that object's scene, whose scheduler runs
 * the Routines. The accessors need an owner; the other methods test for one first.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Transform& Component::transform() const { return m_owner->transform(); }
const std::string& Component::name() const { return m_owner->name(); }
Scene& Component::scene() const { return m_owner->scene(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    // Stored even without an owner; the scene is told only when there is one.
    m_enabled = enabled;
    if (!m_owner) return;
    if (enabled) m_owner->scene().EnableComponent(this);
    else m_owner->scene().DisableComponent(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // A component of an inactive object, or a disabled one, cannot start Routines.
    if (!m_owner || !m_owner->activeInHierarchy() || !m_enabled || m_destroyed) return {};
    // When refused above, the Routine is destroyed unrun and the empty handle reads as not
    // running.
    return scene().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (m_owner) scene().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (m_owner) scene().Routines().StopAll(this);
}

bool Component::IsRunning(RoutineHandle handle) const { return m_owner && scene().Routines().IsRunning(handle); }

}  // namespace engine
