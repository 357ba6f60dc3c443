// The spawner of the game: copies of templates by key from the one object
// pool, and their hand-back. Every template key of the catalogue gets an
// empty queue at creation, so copies come into being on first use and are
// reused afterwards.
#pragma once
#include <memory>
#include <string>

#include "engine/scene/GameObject.h"
#include "game/core/BaseSingleton.h"
#include "game/data/ObjectPool.h"

namespace quorvane {

class SpawnMaster : public BaseSingleton<SpawnMaster> {
public:
    std::unique_ptr<ObjectPool> objectPool;

    void OnCreateInstance() override;
    // Drops the pool; the copies stay in the scene, which tears them down.
    void OnDestroyInstance() override { objectPool.reset(); }

    // A copy from the pool and its root component of kind T (an effect); false when either is missing.
    template <class T>
    static bool TrySpawnFx(const std::string& key, engine::Vector3 pos, float rot, T*& fx) {
        return TrySpawn(key, pos, rot, fx);
    }
    // The same for any component kind (bosses, monsters, sound players).
    template <class T>
    static bool TrySpawnComponent(const std::string& key, engine::Vector3 pos, float rot, T*& obj) {
        return TrySpawn(key, pos, rot, obj);
    }
    // The same with no rotation, for UI pieces; the copy is put under `uiParent`
    // (keeping its world position) when one is given.
    template <class T>
    static bool TrySpawnUI(const std::string& key, engine::Vector3 pos, T*& ui,
                           engine::GameObject* uiParent = nullptr) {
        if (!TrySpawn(key, pos, 0, ui)) return false;
        if (uiParent) ui->gameObject()->SetParent(uiParent, true);
        return true;
    }
    // Hands the object back to the pool of its key.
    static void Destroy(engine::GameObject* gobj, const std::string& key);

private:
    template <class T>
    static bool TrySpawn(const std::string& key, engine::Vector3 pos, float rot, T*& out) {
        out = nullptr;
        SpawnMaster* master = Instance();
        if (!master || !master->objectPool) return false;
        engine::GameObject* obj = master->objectPool->Instantiate(key, pos, rot);
        if (!obj) return false;
        out = obj->GetComponent<T>();
        return out != nullptr;
    }
};

}  // namespace quorvane
