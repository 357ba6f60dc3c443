// Keeps handed-back copies of templates, switched off, one first-in-first-out
// queue per template key, and reuses them for the next request of the key.
// Queues grow without limit. A reused copy keeps whatever state it had when it
// was handed back, apart from its position, rotation and being switched on.
#pragma once
#include <map>
#include <string>

#include "engine/core/RingQueue.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"
#include "game/data/IObjectSpawner.h"

namespace quorvane {

class ResourceManager;

class ObjectPool : public IObjectSpawner {
public:
    // Templates are looked up in `catalogue` (the ResourceManager instance when nullptr).
    explicit ObjectPool(const ResourceManager* catalogue = nullptr) : m_catalogue(catalogue) {}

    std::map<std::string, engine::RingQueue<engine::ObjectRef>> pool;
    std::map<std::string, const engine::Template*> templates;

    // Registers the key's template with a new queue of `size` idle copies (made
    // at the template's own place), replacing an earlier registration of the
    // key. A key without template: an error line and nothing registered.
    void Regist(const std::string& key, int size);
    // The same with each copy made at pos, turned rot degrees.
    void Regist(const std::string& key, int size, engine::Vector3 pos, float rot);
    // Destroys every idle copy of the key and removes its queue; the template stays registered.
    void Release(const std::string& key);
    // The oldest idle copy of the key, moved to pos and rot and switched on; or
    // a new copy when none is idle; nullptr when the key has no queue.
    engine::GameObject* Instantiate(const std::string& key, engine::Vector3 pos, float rot) override;
    // Switches the object off and queues it under the key; an object whose key
    // has no queue is destroyed instead. An object that is idle in the pool
    // already is left as it is (logged the first time).
    void Destroy(engine::GameObject* obj, const std::string& key);

private:
    bool IsIdle(const engine::GameObject* obj) const;
    bool m_reportedDoubleHandBack = false;
    void Regist(const std::string& key, int size, const engine::Vector3* pos, float rot);
    const ResourceManager* Catalogue() const;

    const ResourceManager* m_catalogue;
};

}  // namespace quorvane
