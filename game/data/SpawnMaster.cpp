/*
 * Registers the catalogue's template keys with a new object pool and later hands spawned objects
 * back to it.
 */
#include "game/data/SpawnMaster.h"

#include "game/data/ResourceManager.h"

namespace quorvane {

void SpawnMaster::OnCreateInstance() {
    objectPool = std::make_unique<ObjectPool>();
    if (ResourceManager* catalogue = ResourceManager::Instance())
        for (const std::string& key : catalogue->GetTemplateKeyCollection()) objectPool->Regist(key, 0);
}

// Without a pool the object is destroyed in its own scene, unless its destruction has already
// begun.
void SpawnMaster::Destroy(engine::GameObject* gobj, const std::string& key) {
    SpawnMaster* master = Instance();
    if (master && master->objectPool) master->objectPool->Destroy(gobj, key);
    else if (gobj && !gobj->IsDestroying()) gobj->scene().Destroy(gobj);
}

}  // namespace quorvane
