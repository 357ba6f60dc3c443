#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderRegistry.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// A collider whose bounds cover more grid cells than this is not put in the
// grid; it is tested against every other collider instead (a boss's shield
// among its small armies, say).
constexpr int64_t kMaxCellsPerEntry = 16;

bool StillTakesPart(const Ref<Collider2D>& ref) {
    Collider2D* c = ref.Get();
    return c && c->TakesPart();
}

bool Finite(const Aabb2D& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y);
}

int64_t CellOf(float v, float cellSize) {
    const double c = std::floor(static_cast<double>(v) / cellSize);
    return static_cast<int64_t>(std::clamp(c, -2147483648.0, 2147483647.0));
}

uint64_t CellKey(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

size_t HashOf(const PhysicsWorld::PairKey& key) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : key) {
        h ^= v;
        h *= 1099511628211ull;
        h ^= h >> 29;
    }
    return static_cast<size_t>(h);
}

bool Same(const PhysicsWorld::PairKey& a, const PhysicsWorld::PairKey& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3] && a[4] == b[4] && a[5] == b[5];
}

}  // namespace

// --- the pair set --------------------------------------------------------------

void PhysicsWorld::PairSet::Clear() {
    if (m_size == 0) return;
    std::fill(m_used.begin(), m_used.end(), 0);
    m_size = 0;
}

void PhysicsWorld::PairSet::Grow() {
    std::vector<PairKey> old;
    old.reserve(m_size);
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_used[i]) old.push_back(m_slots[i]);
    const size_t capacity = std::max<size_t>(64, m_slots.size() * 2);
    m_slots.assign(capacity, PairKey{});
    m_used.assign(capacity, 0);
    m_size = 0;
    for (const PairKey& k : old) Insert(k);
}

void PhysicsWorld::PairSet::Insert(const PairKey& key) {
    if ((m_size + 1) * 2 > m_slots.size()) Grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        if (!m_used[i]) {
            m_used[i] = 1;
            m_slots[i] = key;
            ++m_size;
            return;
        }
        if (Same(m_slots[i], key)) return;
    }
}

bool PhysicsWorld::PairSet::Contains(const PairKey& key) const {
    if (m_size == 0) return false;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = HashOf(key) & mask; m_used[i]; i = (i + 1) & mask)
        if (Same(m_slots[i], key)) return true;
    return false;
}

// --- the world -----------------------------------------------------------------

void PhysicsWorld::OnShutdown() {
    m_touching.Clear();
    m_nowTouching.Clear();
}

// OnContactEnter(other) on every active, enabled component of self's object.
// Handlers may add or remove components, so the ids are taken first.
void PhysicsWorld::Deliver(Scene& scene, const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
    if (!StillTakesPart(self)) return;
    m_componentIds.clear();
    for (const auto& c : self->gameObject()->Components()) m_componentIds.push_back(c->Id());
    for (size_t i = 0; i < m_componentIds.size(); ++i) {
        if (!StillTakesPart(self) || !StillTakesPart(other)) return;
        Component* c = scene.ResolveComponent(m_componentIds[i]);
        if (c && c->IsActiveAndEnabled()) c->OnContactEnter(other.Get());
    }
}

bool PhysicsWorld::Touching(const Collider2D& a, const Collider2D& b) const {
    const PairKey ab{a.Id().index, a.Id().generation, a.m_activation, b.Id().index, b.Id().generation, b.m_activation};
    const PairKey ba{b.Id().index, b.Id().generation, b.m_activation, a.Id().index, a.Id().generation, a.m_activation};
    return m_touching.Contains(ab) || m_touching.Contains(ba);
}

void PhysicsWorld::OnFixedStep() {
    if (Scene* scene = Scene::Current()) Step(*scene);
}

// Candidate pairs whose bounds may overlap: colliders sharing a grid cell,
// each pair taken once (in the cell that holds the corner of where their
// bounds meet), and every wide collider with every other.
void PhysicsWorld::GatherCandidates() {
    m_cellItems.clear();
    m_wide.clear();
    m_candidates.clear();

    // The cell size follows the colliders: about the size of an average one.
    double extent = 0;
    size_t counted = 0;
    for (const Entry& e : m_entries) {
        if (!Finite(e.bounds)) continue;
        extent += std::max(e.bounds.max.x - e.bounds.min.x, e.bounds.max.y - e.bounds.min.y);
        ++counted;
    }
    m_cellSize = counted ? std::max(1e-3f, static_cast<float>(extent / counted)) : 1.f;

    for (uint32_t i = 0; i < m_entries.size(); ++i) {
        const Aabb2D& b = m_entries[i].bounds;
        if (!Finite(b)) continue;  // overlaps nothing
        const int64_t x0 = CellOf(b.min.x, m_cellSize), x1 = CellOf(b.max.x, m_cellSize);
        const int64_t y0 = CellOf(b.min.y, m_cellSize), y1 = CellOf(b.max.y, m_cellSize);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerEntry) {
            m_wide.push_back(i);
            continue;
        }
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y) m_cellItems.push_back({CellKey(x, y), i});
    }
    // Group the items by a hash of their cell (a counting sort: linear, no
    // comparisons); items of different cells may share a bucket and are told
    // apart by their cell.
    size_t buckets = 16;
    while (buckets < m_cellItems.size() * 2) buckets *= 2;
    const size_t mask = buckets - 1;
    auto bucketOf = [mask](uint64_t cell) { return static_cast<size_t>((cell * 0x9E3779B97F4A7C15ull) >> 20) & mask; };
    m_bucketStart.assign(buckets + 1, 0);
    for (const CellItem& item : m_cellItems) ++m_bucketStart[bucketOf(item.cell) + 1];
    for (size_t b = 0; b < buckets; ++b) m_bucketStart[b + 1] += m_bucketStart[b];
    m_byBucket.resize(m_cellItems.size());
    for (const CellItem& item : m_cellItems) m_byBucket[m_bucketStart[bucketOf(item.cell)]++] = item;
    // m_bucketStart[b] now holds the end of bucket b, which is where b + 1 starts.

    size_t start = 0;
    for (size_t b = 0; b < buckets; ++b) {
        const size_t end = m_bucketStart[b];
        for (size_t i = start; i < end; ++i) {
            const CellItem& x = m_byBucket[i];
            const Aabb2D& a = m_entries[x.entry].bounds;
            for (size_t j = i + 1; j < end; ++j) {
                const CellItem& y = m_byBucket[j];
                if (y.cell != x.cell) continue;
                const Aabb2D& other = m_entries[y.entry].bounds;
                if (!a.Overlaps(other)) continue;
                const uint64_t home = CellKey(CellOf(std::max(a.min.x, other.min.x), m_cellSize),
                                              CellOf(std::max(a.min.y, other.min.y), m_cellSize));
                if (home == x.cell) m_candidates.emplace_back(std::min(x.entry, y.entry), std::max(x.entry, y.entry));
            }
        }
        start = end;
    }

    m_isWide.assign(m_entries.size(), 0);
    for (uint32_t wi : m_wide) m_isWide[wi] = 1;
    for (uint32_t wi : m_wide) {
        const Aabb2D& bounds = m_entries[wi].bounds;
        for (uint32_t other = 0; other < m_entries.size(); ++other) {
            // A pair of two wide colliders is taken once, from the earlier one.
            if (other == wi || (m_isWide[other] && other < wi)) continue;
            if (!bounds.Overlaps(m_entries[other].bounds)) continue;
            m_candidates.emplace_back(std::min(wi, other), std::max(wi, other));
        }
    }
}

void PhysicsWorld::Step(Scene& scene) {
    // 1. The colliders in the world now, in creation order, with their world shapes.
    m_entries.clear();
    for (Collider2D* collider : ColliderRegistry::Of(scene)) {
        if (!collider->TakesPart()) continue;
        const Shape2D shape = collider->WorldShape();
        m_entries.push_back({collider, shape, Bounds(shape)});
    }

    // 2. Pairs that overlap: candidates from the grid, then the exact test.
    GatherCandidates();
    m_nowTouching.Clear();
    m_fresh.clear();
    for (const auto& [first, second] : m_candidates) {
        const Entry& a = m_entries[first];
        const Entry& b = m_entries[second];
        if (a.collider->gameObject() == b.collider->gameObject()) continue;
        if (!Collider2D::LayersMeet(*a.collider, *b.collider)) continue;
        if (!Overlaps(a.shape, b.shape)) continue;
        const PairKey key{a.collider->Id().index, a.collider->Id().generation, a.collider->m_activation,
                          b.collider->Id().index, b.collider->Id().generation, b.collider->m_activation};
        m_nowTouching.Insert(key);
        if (!m_touching.Contains(key)) m_fresh.emplace_back(first, second);
    }
    std::swap(m_touching, m_nowTouching);

    // 3. Report the new contacts in creation order. Handlers may change the
    //    world, so each call goes through handles checked just before it.
    std::sort(m_fresh.begin(), m_fresh.end());
    m_contacts.clear();
    for (const auto& [first, second] : m_fresh)
        m_contacts.emplace_back(m_entries[first].collider, m_entries[second].collider);
    m_entries.clear();  // raw pointers from here on would not survive the handlers

    for (size_t i = 0; i < m_contacts.size(); ++i) {
        // Copies: a handler may add colliders, but m_contacts is not touched until the next step.
        const Ref<Collider2D> a = m_contacts[i].first, b = m_contacts[i].second;
        Deliver(scene, a, b);
        Deliver(scene, b, a);
    }
}

}  // namespace engine
