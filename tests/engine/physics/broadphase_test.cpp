// The contact step's grid must find exactly the pairs an all-pairs test finds,
// whatever the layout: a ring of armies round a large shield, a column of
// shots in one narrow x-band, a scatter of mixed sizes, far-apart and huge
// colliders. Each layout is stepped a few times while it moves, and the
// contacts reported are compared with every overlapping pair that is new.
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

using Pair = std::pair<std::string, std::string>;

// Logs each contact as (own name, other's name). When both objects of a pair carry a probe, one
// contact gives two entries in opposite order, which the test relies on when it counts.
struct PairProbe : Component {
    // Borrowed from the test body. It has to be set before the first step, because the handler
    // writes through it unchecked.
    std::vector<Pair>* seen = nullptr;
    void OnContactEnter(Collider2D* other) override { seen->emplace_back(name(), other->name()); }
};

// One arrangement of colliders. The callback fills in only what its shape needs, so a circle may
// leave the size alone and a box the radius.
struct Layout {
    const char* name;
    int count;
    // Place collider i of count: position, and whether it is a circle of radius r or a box of size s.
    std::function<void(int, int, Vector2&, float&, Vector2&, bool&)> place;
};

class BroadPhaseTest : public testing_support::EngineFixture, public ::testing::WithParamInterface<Layout> {};

// Runs once per layout. The expected pairs come from calling Overlaps on every i < j, which
// involves no grid, so a pair the grid misses or invents shows up as a difference between the two
// sets.
TEST_P(BroadPhaseTest, ReportsExactlyTheNewOverlapsAnAllPairsTestFinds) {
    const Layout& layout = GetParam();
    // The scatter layout draws from Random while it is placed, so the seed has to be set before
    // the placing loop for that layout to repeat from run to run.
    Random::Seed(11);
    // A local world stepped by hand, so each pass of the loop below makes exactly one contact
    // step.
    PhysicsWorld world;
    std::vector<Pair> seen;
    std::vector<GameObject*> objects;
    for (int i = 0; i < layout.count; ++i) {
        Vector2 at, size;
        float radius = 0;
        bool circle = false;
        layout.place(i, layout.count, at, radius, size, circle);
        GameObject* o = scene().CreateObject("o" + std::to_string(i));
        o->transform().SetLocalPosition(at);
        if (circle) o->AddComponent<CircleCollider2D>()->radius = radius;
        else o->AddComponent<BoxCollider2D>()->size = size;
        o->AddComponent<PairProbe>()->seen = &seen;
        objects.push_back(o);
    }

    std::set<Pair> before;  // unordered pairs (lower name first) that overlapped on the last step
    for (int step = 0; step < 4; ++step) {
        // Step 0 takes the layout as it was placed. With nothing in the set of earlier overlaps,
        // every overlap then counts as new.
        if (step > 0)
            for (size_t i = 0; i < objects.size(); ++i) {
                Vector3 p = objects[i]->transform().LocalPosition();
                // The index shifts the phase, so neighbours drift by different amounts and pairs
                // can both form and part. Moves add up over the steps, each at most 0.07 in x and
                // 0.05 in y.
                p.x += 0.07f * std::sin(static_cast<float>(i) + step);
                p.y += 0.05f * std::cos(static_cast<float>(i * 3) + step);
                objects[i]->transform().SetLocalPosition(p);
            }
        // Without this, contacts of earlier steps would be compared with this step's new pairs.
        seen.clear();
        world.Step(scene());

        std::set<Pair> now, expectedNew;
        for (size_t i = 0; i < objects.size(); ++i)
            for (size_t j = i + 1; j < objects.size(); ++j) {
                // Asking for the base type finds the box or the circle, whichever this object was
                // given.
                auto* a = objects[i]->GetComponent<Collider2D>();
                auto* b = objects[j]->GetComponent<Collider2D>();
                if (!a->Overlaps(*b)) continue;
                const std::string& x = objects[i]->name();
                const std::string& y = objects[j]->name();
                // Names compare as text, so index order is not name order: o2 and o10 become (o10,
                // o2). The reports below are ordered the same way, or equal pairs would not match.
                const Pair p = x < y ? Pair{x, y} : Pair{y, x};
                now.insert(p);
                if (!before.count(p)) expectedNew.insert(p);
            }
        std::set<Pair> reported;
        // Folds the two directions of a contact into one entry, which also hides repeats and a
        // missing side. The count below catches those.
        for (const auto& [self, other] : seen) reported.insert(self < other ? Pair{self, other} : Pair{other, self});
        EXPECT_EQ(reported, expectedNew) << layout.name << ", step " << step;
        // Three new pairs must give six entries: a side told twice or not at all changes the total
        // even when the sets agree.
        EXPECT_EQ(seen.size(), 2 * expectedNew.size()) << layout.name << ": each new pair reaches both sides once";
        // Replaced, not merged: a pair that parts drops out, so it is expected again if it meets
        // later.
        before = now;
    }
}

constexpr float kPi = 3.14159265f;

INSTANTIATE_TEST_SUITE_P(
    Layouts, BroadPhaseTest,
    ::testing::Values(Layout{"ring round a shield", 97,
                             [](int i, int n, Vector2& at, float& r, Vector2& s, bool& circle) {
                                 if (i == 0) {  // the shield: one large circle over many cells
                                     at = {0, 2};
                                     r = 2.0f;
                                     circle = true;
                                     return;
                                 }
                                 // The 96 small circles sit 3.75 degrees apart, about 0.14 along
                                 // the ring, so each overlaps several neighbours. Their centres
                                 // are 2.2 from the shield's, less than 2.0 + 0.3, so they all
                                 // start out touching it.
                                 const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n - 1);
                                 at = {2.2f * std::cos(a), 2 + 2.2f * std::sin(a)};
                                 r = 0.3f;
                                 circle = true;
                                 (void)s;
                             }},
                      Layout{"column of shots", 80,
                             [](int i, int, Vector2& at, float& r, Vector2& s, bool& circle) {
                                 // Shots 0.9 tall every 0.25 overlap the next three (0.75 apart)
                                 // but not the fourth (1.0 apart). Their x differs by 0.02 at
                                 // most, so sorting by x alone would hardly tell them apart.
                                 at = {0.01f * static_cast<float>(i % 3), -6 + 0.25f * static_cast<float>(i)};
                                 s = {0.3f, 0.9f};
                                 circle = false;
                                 (void)r;
                             }},
                      Layout{"scatter of mixed sizes", 150,
                             [](int, int, Vector2& at, float& r, Vector2& s, bool& circle) {
                                 at = {Random::Range(-5.f, 5.f), Random::Range(-8.f, 8.f)};
                                 circle = Random::Range(0, 2) == 0;
                                 // Radius and size are both drawn whichever shape was chosen, so
                                 // the choice does not shift the draws of later colliders.
                                 r = Random::Range(0.1f, 1.5f);
                                 s = {Random::Range(0.1f, 3.f), Random::Range(0.1f, 3.f)};
                             }},
                      Layout{"far apart with a huge box", 40,
                             [](int i, int, Vector2& at, float& r, Vector2& s, bool& circle) {
                                 circle = false;
                                 (void)r;
                                 if (i == 0) {
                                     at = {0, 0};
                                     // Reaches from -2500 to 2500 in x and from -1 to 1 in y.
                                     s = {5000, 2};
                                     return;
                                 }
                                 // Unit boxes from x = -3800 to 3800. Odd ones sit at the huge
                                 // box's height and even ones far above it, so at the start only
                                 // odd i from 9 (x = -2200) to 31 (x = 2200) overlap it.
                                 at = {-4000.f + 200.f * static_cast<float>(i), (i % 2) ? 0.5f : 40.f};
                                 s = {1, 1};
                             }}),
    [](const ::testing::TestParamInfo<Layout>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so the spaces are
        // replaced: "column of shots" becomes column_of_shots. The names must also stay distinct
        // after that.
        std::string n = info.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

}  // namespace
