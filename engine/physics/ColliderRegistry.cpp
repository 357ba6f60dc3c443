#include "engine/physics/ColliderRegistry.h"

#include <algorithm>
#include <unordered_map>

#include "engine/physics/Collider2D.h"

namespace engine {

namespace {

// One list per scene; tests and tools may run several engines (and so several
// scenes) in one process. A scene's list is empty once its colliders are gone.
std::unordered_map<const Scene*, std::vector<Collider2D*>>& Lists() {
    static std::unordered_map<const Scene*, std::vector<Collider2D*>> lists;
    return lists;
}

bool EarlierMade(const Collider2D* a, const Collider2D* b) { return a->CreationSerial() < b->CreationSerial(); }

}  // namespace

const std::vector<Collider2D*>& ColliderRegistry::Of(const Scene& scene) {
    static const std::vector<Collider2D*> none;
    auto& lists = Lists();
    auto it = lists.find(&scene);
    return it == lists.end() ? none : it->second;
}

void ColliderRegistry::Add(const Scene& scene, Collider2D* collider) {
    auto& list = Lists()[&scene];
    // Usually the newest collider: an append. A pooled one coming back goes to its place.
    auto at = std::upper_bound(list.begin(), list.end(), collider, EarlierMade);
    if (at != list.begin() && *(at - 1) == collider) return;
    list.insert(at, collider);
}

void ColliderRegistry::Remove(const Scene& scene, Collider2D* collider) {
    auto& lists = Lists();
    auto it = lists.find(&scene);
    if (it == lists.end()) return;
    auto& list = it->second;
    auto at = std::lower_bound(list.begin(), list.end(), collider, EarlierMade);
    if (at != list.end() && *at == collider) list.erase(at);
    if (list.empty()) lists.erase(it);
}

}  // namespace engine
