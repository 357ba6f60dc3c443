// Contact detection on the fixed step. After every fixed step (0.02 s of game
// time, after the components' FixedUpdate) the world finds the pairs of
// colliders that overlap now and did not on the previous step, and for each
// such pair calls OnContactEnter(other collider) on every active, enabled
// component of both objects: the first object's (earlier created collider)
// first. Only colliders that take part (active and enabled) are tested, two
// colliders of one object never pair, and a pair is tested only when each
// one's collidesWith has the other's layer. A collider that leaves the world
// (deactivated, disabled) and comes back makes new contacts. No fixed step runs
// while the game clock is paused, so no contacts either.
//
//   engine.AddSystem<engine::PhysicsWorld>();
//
// Handlers may deactivate or destroy objects and add or remove colliders: the
// pairs are gathered first, and before each call both colliders are checked
// to be still there and still taking part.
//
// Cost: the colliders come from the scene's ColliderRegistry, and candidate
// pairs from a uniform grid sized to the colliders, so a step stays near
// linear in the number of colliders whatever shape they are laid out in (a
// ring of armies, a column of shots). The working lists are kept between
// steps: a warmed-up step allocates nothing.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/Shapes2D.h"
#include "engine/scene/Handle.h"

namespace engine {

class Collider2D;

class PhysicsWorld : public System {
public:
    void OnFixedStep() override;
    void OnShutdown() override;

    // Finds and reports the new contacts of the current scene now (what OnFixedStep does).
    void Step(Scene& scene);

    // Whether the latest step found the two colliders overlapping. While that
    // step's contacts are being reported, a collider that joined the world
    // since (made or activated by a handler) overlaps nothing yet.
    bool Touching(const Collider2D& a, const Collider2D& b) const;

    // One collider's handle and activation count, twice: a pair in a fixed order.
    using PairKey = std::array<uint32_t, 6>;

    // A set of pairs in one flat, open-addressed table that keeps its storage.
    class PairSet {
    public:
        void Clear();
        void Insert(const PairKey& key);
        bool Contains(const PairKey& key) const;
        size_t Size() const { return m_size; }

    private:
        void Grow();
        std::vector<PairKey> m_slots;
        std::vector<uint8_t> m_used;
        size_t m_size = 0;
    };

private:
    void Deliver(Scene& scene, const Ref<Collider2D>& self, const Ref<Collider2D>& other);
    void GatherCandidates();

    struct Entry {
        Collider2D* collider;
        Shape2D shape;
        Aabb2D bounds;
    };
    struct CellItem {
        uint64_t cell;
        uint32_t entry;
    };

    std::vector<Entry> m_entries;
    std::vector<CellItem> m_cellItems;
    std::vector<CellItem> m_byBucket;  // m_cellItems grouped by the hash bucket of their cell
    std::vector<uint32_t> m_bucketStart;
    std::vector<uint32_t> m_wide;  // entries over too many cells: tested against every other
    std::vector<uint8_t> m_isWide;
    std::vector<std::pair<uint32_t, uint32_t>> m_candidates;  // entry pairs, lower index first
    std::vector<std::pair<uint32_t, uint32_t>> m_fresh;
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> m_contacts;
    std::vector<SlotId> m_componentIds;
    PairSet m_touching;     // the pairs that overlapped on the previous step
    PairSet m_nowTouching;  // the pairs that overlap on this step
    float m_cellSize = 1;
};

}  // namespace engine
