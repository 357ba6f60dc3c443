/*
 * Keeps the hierarchy and the active flags of scene objects consistent. A link is stored at both
 * ends, in m_parent and in the parent's m_children (or the scene's roots), and both change
 * together. An object is active in the hierarchy when its own flag and its parent's state allow
 * it; SetActive and SetParent work that out and call the scene only when the result differs.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/scene/Scene.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name) : m_scene(scene), m_name(std::move(name)), m_transform(this) {}

// Frees the components, which this object owns; m_children holds plain pointers, so no child is
// deleted here.
GameObject::~GameObject() = default;

// The component must not be null. Its owner is set and it is stored before the scene enables it,
// so its steps can already use gameObject().
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_owner = this;
    m_components.push_back(std::move(component));
    m_scene->RegisterComponent(raw);
    if (m_activeInHierarchy) m_scene->EnableComponent(raw);
    return raw;
}

void GameObject::SetActive(bool active) {
    if (active && m_destroying) return;  // an object on its way out stays inactive
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // Switching on a child of an inactive parent changes just its own flag: the target stays false
    // and no steps run.
    const bool target = active && (!m_parent || m_parent->m_activeInHierarchy);
    if (target != m_activeInHierarchy) m_scene->PropagateActive(this, target);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return;  // no cycles
    // World values are read before the link changes, while they still follow from the old parent.
    const Vector3 worldPos = m_transform.Position();
    const float worldRot = m_transform.RotationZ();
    const Vector3 worldScale = m_transform.LossyScale();
    m_scene->RemoveFromParent(this);
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    else m_scene->m_roots.push_back(this);
    if (worldPositionStays) {
        m_transform.SetPosition(worldPos);
        m_transform.SetRotationZ(worldRot);
        const Vector3 ps = parent ? parent->m_transform.LossyScale() : Vector3::One();
        // World scale 6 under a parent scale of 2 gives local scale 3. A zero parent scale cannot
        // be divided by, so the world value is used as it is.
        auto safe = [](float a, float b) { return b == 0 ? a : a / b; };
        m_transform.SetLocalScale({safe(worldScale.x, ps.x), safe(worldScale.y, ps.y), safe(worldScale.z, ps.z)});
    }
    // The new parent may be in another state: an active object moved under an inactive one is
    // deactivated here.
    const bool target = m_activeSelf && (!m_parent || m_parent->m_activeInHierarchy);
    if (target != m_activeInHierarchy) m_scene->PropagateActive(this, target);
}

int GameObject::SiblingIndex() const {
    const auto& siblings = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

void GameObject::SetSiblingIndex(int index) {
    auto& siblings = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return;
    siblings.erase(it);
    // The index counts positions after removal: in A, B, C, moving A to 1 gives B, A, C. Values
    // out of range go to the nearest end, which SetAsLastSibling relies on.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

GameObject* GameObject::Find(std::string_view path) const {
    if (path.empty() || path == ".") return const_cast<GameObject*>(this);
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto* child : m_children) {
        if (child->m_name != head) continue;
        if (slash == std::string_view::npos) return child;
        // Siblings may share a name, so when the rest of the path fails under one, the next match
        // is tried.
        if (auto* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* GameObject::FindDeep(std::string_view name) const {
    if (m_name == name) return const_cast<GameObject*>(this);
    for (auto* child : m_children)
        if (auto* found = child->FindDeep(name)) return found;
    return nullptr;
}

std::string GameObject::Path() const { return m_parent ? m_parent->Path() + "/" + m_name : m_name; }

// An object is not its own child, hence SetParent's separate test for that.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* p = m_parent; p; p = p->m_parent)
        if (p == ancestor) return true;
    return false;
}

}  // namespace engine
