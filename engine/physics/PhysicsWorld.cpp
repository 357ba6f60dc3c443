#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

struct Entry {
    Collider2D* collider;
    Shape2D shape;
    Aabb2D bounds;
};

struct NewContact {
    size_t first, second;  // entries, first created first
};

bool StillTakesPart(const Ref<Collider2D>& ref) {
    Collider2D* c = ref.Get();
    return c && c->TakesPart();
}

}  // namespace

// OnContactEnter(other) on every active, enabled component of self's object.
// Handlers may add or remove components, so the ids are taken first.
void PhysicsWorld::Deliver(Scene& scene, const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
    if (!StillTakesPart(self)) return;
    std::vector<SlotId> ids;
    for (const auto& c : self->gameObject()->Components()) ids.push_back(c->Id());
    for (SlotId id : ids) {
        if (!StillTakesPart(self) || !StillTakesPart(other)) return;
        Component* c = scene.ResolveComponent(id);
        if (c && c->IsActiveAndEnabled()) c->OnContactEnter(other.Get());
    }
}

void PhysicsWorld::OnFixedStep() {
    if (Scene* scene = Scene::Current()) Step(*scene);
}

void PhysicsWorld::Step(Scene& scene) {
    // 1. The colliders in the world now, in creation order, with their world shapes.
    std::vector<Entry> entries;
    scene.ForEachComponent([&](Component* c) {
        auto* collider = dynamic_cast<Collider2D*>(c);
        if (!collider || !collider->TakesPart()) return;
        Shape2D shape = collider->WorldShape();
        entries.push_back({collider, shape, Bounds(shape)});
    });

    // 2. Pairs that overlap: sweep along x over the bounds, then the exact test.
    std::vector<size_t> byLeft(entries.size());
    for (size_t i = 0; i < byLeft.size(); ++i) byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(),
              [&](size_t a, size_t b) { return entries[a].bounds.min.x < entries[b].bounds.min.x; });

    auto keyOf = [&](size_t first, size_t second) {
        const Collider2D* a = entries[first].collider;
        const Collider2D* b = entries[second].collider;
        return PairKey{a->Id().index, a->Id().generation, a->m_activation,
                       b->Id().index, b->Id().generation, b->m_activation};
    };

    std::vector<PairKey> touching;
    std::vector<NewContact> fresh;
    for (size_t i = 0; i < byLeft.size(); ++i) {
        const Entry& a = entries[byLeft[i]];
        for (size_t j = i + 1; j < byLeft.size(); ++j) {
            const Entry& b = entries[byLeft[j]];
            if (b.bounds.min.x > a.bounds.max.x) break;
            if (!a.bounds.Overlaps(b.bounds)) continue;
            if (a.collider->gameObject() == b.collider->gameObject()) continue;
            if (!Collider2D::LayersMeet(*a.collider, *b.collider)) continue;
            if (!Overlaps(a.shape, b.shape)) continue;
            const size_t first = std::min(byLeft[i], byLeft[j]), second = std::max(byLeft[i], byLeft[j]);
            const PairKey key = keyOf(first, second);
            touching.push_back(key);
            if (!std::binary_search(m_touching.begin(), m_touching.end(), key)) fresh.push_back({first, second});
        }
    }
    std::sort(touching.begin(), touching.end());
    m_touching = std::move(touching);

    // 3. Report the new contacts in creation order. Handlers may change the
    //    world, so each call goes through handles checked just before it.
    std::sort(fresh.begin(), fresh.end(), [](const NewContact& x, const NewContact& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> contacts;
    contacts.reserve(fresh.size());
    for (const NewContact& n : fresh) contacts.emplace_back(entries[n.first].collider, entries[n.second].collider);
    entries.clear();  // raw pointers from here on would not survive the handlers

    for (const auto& [a, b] : contacts) {
        Deliver(scene, a, b);
        Deliver(scene, b, a);
    }
}

}  // namespace engine
