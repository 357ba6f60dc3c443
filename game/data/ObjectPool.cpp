/*
 * Keeps switched-off copies of templates in one queue per key, to be reused instead of made anew.
 * Regist fills the queue, Instantiate takes from its front and Destroy puts copies back at its
 * end. The queues hold handles to idle copies only, so a copy in use is unknown to the pool until
 * it is handed back. A key must be registered before Instantiate can serve it.
 */
#include "game/data/ObjectPool.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/data/ResourceManager.h"

namespace quorvane {

const ResourceManager* ObjectPool::Catalogue() const { return m_catalogue ? m_catalogue : ResourceManager::Instance(); }

void ObjectPool::Regist(const std::string& key, int size) { Regist(key, size, nullptr, 0); }

void ObjectPool::Regist(const std::string& key, int size, engine::Vector3 pos, float rot) {
    Regist(key, size, &pos, rot);
}

void ObjectPool::Regist(const std::string& key, int size, const engine::Vector3* pos, float rot) {
    const ResourceManager* catalogue = Catalogue();
    const engine::Template* tmpl = nullptr;
    if (!catalogue || !catalogue->TryGetTemplate(key, tmpl)) {
        engine::Log::Error("ObjectPool.Regist : no template for the key (" + key + ")");
        return;
    }
    engine::RingQueue<engine::ObjectRef> queue;
    // A size of 0 makes no copies but still registers the key, so Instantiate can make them on
    // demand.
    for (int i = 0; i < size; ++i) {
        engine::GameObject* copy = pos ? engine::Instantiate(*tmpl, *pos, rot) : engine::Instantiate(*tmpl);
        if (!copy) break;  // no scene to make copies in
        copy->SetActive(false);
        queue.push_back(copy->Handle());
    }
    // Only a pointer is kept, so the template must stay alive while new copies may be needed.
    templates[key] = tmpl;
    pool[key] = std::move(queue);
}

void ObjectPool::Release(const std::string& key) {
    auto it = pool.find(key);
    if (it == pool.end()) return;
    // Only idle copies are destroyed here. Those in use live on, and Destroy later removes them
    // from the scene because their queue is gone.
    for (const engine::ObjectRef& ref : it->second)
        if (engine::GameObject* obj = ref.Get(); obj && !obj->IsDestroying()) obj->scene().Destroy(obj);
    pool.erase(it);
}

engine::GameObject* ObjectPool::Instantiate(const std::string& key, engine::Vector3 pos, float rot) {
    // 1. No idle copy of that key: none.
    if (pool.empty()) return nullptr;
    auto it = pool.find(key);
    if (it == pool.end()) return nullptr;
    // 2. the oldest idle copy; copies destroyed while idle (with a parent, say) are passed over
    engine::RingQueue<engine::ObjectRef>& queue = it->second;
    while (!queue.empty()) {
        engine::GameObject* obj = queue.front().Get();
        queue.pop_front();
        if (!obj || obj->IsDestroying()) continue;
        // Placed before it is switched on, so the copy is never active at its old position.
        obj->transform().SetPosition(pos);
        obj->transform().SetRotationZ(rot);
        obj->SetActive(true);
        return obj;
    }
    // 3. a new copy, tracked once it is handed back
    auto t = templates.find(key);
    if (t == templates.end() || !t->second) return nullptr;
    // With two copies registered and both in use, a third request makes a new one; once all three
    // are handed back, the queue holds three.
    engine::GameObject* copy = engine::Instantiate(*t->second, pos, rot);
    if (copy && !copy->activeSelf()) copy->SetActive(true);
    return copy;
}

// Compares handles across the queues of all keys, so a copy queued under another key is found too.
// The cost grows with the number of idle copies.
bool ObjectPool::IsIdle(const engine::GameObject* obj) const {
    const engine::ObjectRef ref = obj->Handle();
    for (const auto& [key, queue] : pool)
        for (const engine::ObjectRef& idle : queue)
            if (idle == ref) return true;
    return false;
}

void ObjectPool::Destroy(engine::GameObject* obj, const std::string& key) {
    if (!obj || obj->IsDestroying()) return;
    // Queued twice, one copy would be handed out to two later requests at once.
    if (IsIdle(obj)) {
        // Logged once per pool; later repeats are ignored in silence.
        if (!m_reportedDoubleHandBack)
            engine::Log::Error("ObjectPool.Destroy : " + obj->name() + " (" + key +
                               ") is in the pool already; handing it back again is ignored");
        m_reportedDoubleHandBack = true;
        return;
    }
    obj->SetActive(false);
    auto it = pool.find(key);
    if (it != pool.end()) it->second.push_back(obj->Handle());
    else obj->scene().Destroy(obj);
}

}  // namespace quorvane
