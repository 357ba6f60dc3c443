/*
 * Keeps objects and components in slot tables, where an index plus a generation decides whether a
 * handle still names its target; freeing a slot gives it a new generation, and older handles then
 * read as none. Switching an object on or off walks its components and then its children, and
 * Awake, OnEnable and OnDisable run from that walk. Destroy only switches off and queues;
 * FlushDestroyed does the teardown and drops dead ids from m_updateOrder. Hooks may create, switch
 * or destroy objects in mid-walk, so the activity and step loops hold ids and resolve them again.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

namespace {
Scene* g_current = nullptr;

// Generations are unique across every scene of the process, so that a handle
// kept from an earlier scene (a test's, say) never names an object of a later one.
uint32_t g_lastGeneration = 0;
uint32_t NextGeneration() {
    if (++g_lastGeneration == 0) ++g_lastGeneration;  // 0 stays "none"
    return g_lastGeneration;
}
}  // namespace

Scene* Scene::Current() { return g_current; }
void Scene::SetCurrent(Scene* scene) { g_current = scene; }

Scene::Scene() {
    if (!g_current) g_current = this;
}

Scene::~Scene() {
    // Clear comes first: the hooks it runs may still use m_routines, and handles resolve against
    // g_current, which must still be set.
    Clear();
    m_routines.Clear();
    if (g_current == this) g_current = nullptr;
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    uint32_t index;
    if (!m_freeObjectSlots.empty()) {
        index = m_freeObjectSlots.back();
        m_freeObjectSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(m_objectSlots.size());
        m_objectSlots.emplace_back();
        m_objectSlots.back().generation = NextGeneration();
    }
    ObjectSlot& slot = m_objectSlots[index];
    slot.object.reset(new GameObject(this, std::move(name)));
    GameObject* object = slot.object.get();
    object->m_id = {index, slot.generation};
    ++m_liveObjects;
    if (parent) {
        object->m_parent = parent;
        parent->m_children.push_back(object);
        object->m_activeInHierarchy = parent->m_activeInHierarchy;
    } else {
        m_roots.push_back(object);
    }
    return object;
}

GameObject* Scene::ResolveObject(SlotId id) const {
    if (id.generation == 0 || id.index >= m_objectSlots.size()) return nullptr;
    const ObjectSlot& slot = m_objectSlots[id.index];
    return slot.generation == id.generation ? slot.object.get() : nullptr;
}

Component* Scene::ResolveComponent(SlotId id) const {
    if (id.generation == 0 || id.index >= m_componentSlots.size()) return nullptr;
    const ComponentSlot& slot = m_componentSlots[id.index];
    return slot.generation == id.generation ? slot.component : nullptr;
}

void Scene::RegisterComponent(Component* component) {
    uint32_t index;
    if (!m_freeComponentSlots.empty()) {
        index = m_freeComponentSlots.back();
        m_freeComponentSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(m_componentSlots.size());
        m_componentSlots.emplace_back();
        m_componentSlots.back().generation = NextGeneration();
    }
    ComponentSlot& slot = m_componentSlots[index];
    slot.component = component;
    component->m_id = {index, slot.generation};
    m_updateOrder.push_back(component->m_id);
}

void Scene::EnableComponent(Component* c) {
    GameObject* o = c->m_owner;
    // m_enabled is not asked before Awake: a component switched off on an active object still
    // awakes, but gets no OnEnable. Each flag is set before its hook, so a nested call does not
    // run the hook twice.
    if (!o->m_activeInHierarchy || c->m_destroyed) return;
    if (!c->m_awoken) {
        c->m_awoken = true;
        c->Awake();
    }
    if (o->m_activeInHierarchy && c->m_enabled && !c->m_enabledState && !c->m_destroyed) {
        c->m_enabledState = true;
        c->OnEnable();
    }
}

void Scene::DisableComponent(Component* c) {
    if (!c->m_enabledState) return;
    c->m_enabledState = false;
    m_routines.StopAll(c);
    c->OnDisable();
}

void Scene::PropagateActive(GameObject* object, bool active) {
    object->m_activeInHierarchy = active;
    // Kept apart because a hook may destroy the object; its members are read again only after this
    // id still resolves.
    const SlotId self = object->m_id;
    // Steps may add components or change activity; walk a copy of the ids
    // (by index: a nested call may grow the stack).
    const size_t idsFrom = m_activeIds.size();
    for (auto& c : object->m_components) m_activeIds.push_back(c->m_id);
    const size_t idsTo = m_activeIds.size();
    struct Pop {
        std::vector<SlotId>& ids;
        size_t to;
        ~Pop() { ids.resize(to); }
    } popIds{m_activeIds, idsFrom};
    // A nested call pushes above idsTo and pops before it returns: with ids 0 to 2 walked here, it
    // uses 3 and up and cuts back to 3.
    for (size_t i = idsFrom; i < idsTo; ++i) {
        Component* c = ResolveComponent(m_activeIds[i]);
        if (!c || !ResolveObject(self)) continue;
        if (active) {
            if (!object->m_activeInHierarchy) break;
            EnableComponent(c);
        } else {
            DisableComponent(c);
        }
    }
    if (!ResolveObject(self)) return;
    const size_t childrenFrom = m_activeChildren.size();
    m_activeChildren.insert(m_activeChildren.end(), object->m_children.begin(), object->m_children.end());
    const size_t childrenTo = m_activeChildren.size();
    struct PopChildren {
        std::vector<ObjectRef>& refs;
        size_t to;
        ~PopChildren() { refs.resize(to); }
    } popChildren{m_activeChildren, childrenFrom};
    for (size_t i = childrenFrom; i < childrenTo; ++i) {
        GameObject* child = m_activeChildren[i].Get();
        // An earlier child's hooks may have destroyed this one or moved it to another parent.
        if (!child || child->m_parent != object) continue;
        // With the parent on and the child's m_activeSelf false, target is false and equals the
        // child's present state, so its whole subtree is left alone.
        const bool target = child->m_activeSelf && object->m_activeInHierarchy;
        if (child->m_activeInHierarchy != target) PropagateActive(child, target);
    }
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->m_destroying) return;
    object->m_destroying = true;
    if (object->m_activeSelf) object->SetActive(false);
    m_pendingDestroy.push_back(object->Handle());
}

void Scene::DestroyImmediate(GameObject* object) {
    if (!object) return;
    object->m_destroying = true;
    if (object->m_activeSelf) object->SetActive(false);
    DestroyTree(object);
}

void Scene::FlushDestroyed() {
    while (!m_pendingDestroy.empty()) {
        std::vector<ObjectRef> batch;
        // OnDestroy may call Destroy; those objects go to the emptied list, and the outer loop
        // takes them in the same flush.
        batch.swap(m_pendingDestroy);
        for (ObjectRef ref : batch)
            if (GameObject* o = ref.Get()) DestroyTree(o);
    }
    // Forget the update slots of destroyed components.
    std::erase_if(m_updateOrder, [this](SlotId id) { return ResolveComponent(id) == nullptr; });
}

void Scene::RemoveFromParent(GameObject* object) {
    auto& siblings = object->m_parent ? object->m_parent->m_children : m_roots;
    auto it = std::find(siblings.begin(), siblings.end(), object);
    if (it != siblings.end()) siblings.erase(it);
    object->m_parent = nullptr;
}

void Scene::DestroyTree(GameObject* object) {
    // Children first, last child first, then the object itself.
    while (!object->m_children.empty()) DestroyTree(object->m_children.back());
    // Three passes: all components are disabled, then OnDestroy runs, then the slots are freed, so
    // during OnDestroy the handles of sibling components still resolve.
    for (auto& c : object->m_components) {
        DisableComponent(c.get());
        // Also stops the routines of a component that was not enabled, where DisableComponent
        // returns early, and those that OnDisable started.
        m_routines.StopAll(c.get());
    }
    for (auto& c : object->m_components) {
        if (c->m_awoken && !c->m_destroyed) {
            c->m_destroyed = true;
            c->OnDestroy();
        }
        c->m_destroyed = true;
        m_routines.StopAll(c.get());
    }
    for (auto& c : object->m_components) {
        ComponentSlot& slot = m_componentSlots[c->m_id.index];
        slot.component = nullptr;
        slot.generation = NextGeneration();
        m_freeComponentSlots.push_back(c->m_id.index);
    }
    RemoveFromParent(object);
    const uint32_t index = object->m_id.index;
    ObjectSlot& slot = m_objectSlots[index];
    slot.generation = NextGeneration();
    // The object leaves its slot first and dies last, when the slot, the free list and the count
    // already agree, so its destructor finds the tables consistent.
    std::unique_ptr<GameObject> dying = std::move(slot.object);
    m_freeObjectSlots.push_back(index);
    --m_liveObjects;
    dying.reset();
}

void Scene::Clear() {
    // Hooks run by the teardown may call Clear again; the outer call's loop already takes what is
    // left.
    if (m_clearing) return;
    m_clearing = true;
    FlushDestroyed();
    while (!m_roots.empty()) DestroyImmediate(m_roots.back());
    m_updateOrder.clear();
    m_pendingDestroy.clear();
    m_clearing = false;
}

GameObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    // For "Canvas/Overlay" the head is "Canvas" and root->Find gets "Overlay"; if that fails, the
    // next root of the same name is tried.
    const std::string_view head = path.substr(0, slash);
    for (auto* root : m_roots) {
        if (root->m_name != head) continue;
        if (slash == std::string_view::npos) return root;
        if (auto* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* Scene::FindByName(std::string_view name) const {
    for (auto* root : m_roots)
        if (auto* found = root->FindDeep(name)) return found;
    return nullptr;
}

bool Scene::StartIfDue(size_t i) {
    Component* c = ResolveComponent(m_updateOrder[i]);
    if (!c || !c->m_enabledState) return false;
    if (c->m_started) return true;
    c->m_started = true;
    c->Start();
    // Start may have switched it off or destroyed it.
    return ResolveComponent(m_updateOrder[i]) == c && c->m_enabledState;
}

void Scene::RunFixedUpdate() {
    // Components registered during the walk lie past n and wait for the next one. Entries leave
    // m_updateOrder only in FlushDestroyed and Clear, so neither may run inside a walk.
    const size_t n = m_updateOrder.size();
    for (size_t i = 0; i < n; ++i) {
        // Start comes before a component's first step of either kind.
        if (!StartIfDue(i)) continue;
        ResolveComponent(m_updateOrder[i])->FixedUpdate();
    }
}

void Scene::RunUpdate() {
    const size_t n = m_updateOrder.size();
    for (size_t i = 0; i < n; ++i) {
        if (!StartIfDue(i)) continue;
        ResolveComponent(m_updateOrder[i])->Update();
    }
}

void Scene::RunLateUpdate() {
    const size_t n = m_updateOrder.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = ResolveComponent(m_updateOrder[i]);
        // Start is not run here, so a component added during Update waits for a later fixed or
        // normal step.
        if (c && c->m_enabledState && c->m_started) c->LateUpdate();
    }
}

}  // namespace engine
