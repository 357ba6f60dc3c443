/*
 * Turns pointers into slot ids and back. Each lookup asks the current scene afresh, so a destroyed
 * target gives nullptr, as does every handle while no scene is current.
 */
#include "engine/scene/Handle.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

ObjectRef::ObjectRef(const GameObject* object) {
    if (object) id = object->Id();
}

GameObject* ObjectRef::Get() const {
    Scene* scene = Scene::Current();
    return scene ? scene->ResolveObject(id) : nullptr;
}

void ComponentRefBase::Bind(const Component* component) { id = component ? component->Id() : SlotId{}; }

Component* ComponentRefBase::GetComponent() const {
    Scene* scene = Scene::Current();
    return scene ? scene->ResolveComponent(id) : nullptr;
}

}  // namespace engine
