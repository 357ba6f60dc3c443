#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class QueriesTest : public testing_support::EngineFixture {
protected:
    BoxCollider2D* AddBox(const char* name, Vector2 at, Vector2 size, float angle = 0) {
        GameObject* o = scene().CreateObject(name);
        o->transform().SetLocalPosition(at);
        o->transform().SetLocalRotationZ(angle);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        return box;
    }
    CircleCollider2D* AddCircle(const char* name, Vector2 at, float radius) {
        GameObject* o = scene().CreateObject(name);
        o->transform().SetLocalPosition(at);
        auto* circle = o->AddComponent<CircleCollider2D>();
        circle->radius = radius;
        return circle;
    }
    static std::vector<std::string> Names(const std::vector<Collider2D*>& colliders) {
        std::vector<std::string> out;
        for (auto* c : colliders) out.push_back(c->name());
        return out;
    }
};

TEST_F(QueriesTest, OverlapsSkipInactiveDisabledAndMaskedColliders) {
    AddBox("wall", {0, 0}, {2, 2});
    auto* ring = AddCircle("ring", {1.5f, 0}, 1);
    AddCircle("far", {10, 0}, 1);
    AddBox("off", {0, 0}, {2, 2})->gameObject()->SetActive(false);
    AddBox("disabled", {0, 0}, {2, 2})->SetEnabled(false);
    ring->layer = 4;

    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0})->name(), "wall");  // first in creation order
    EXPECT_EQ(Physics2D::OverlapPoint({2.2f, 0})->name(), "ring");
    EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0}, 1 << 4)->name(), "ring");
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 1)), (std::vector<std::string>{"wall", "ring"}));
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 1, ~(1 << 4))), (std::vector<std::string>{"wall"}));
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({6, 0}, 3)), (std::vector<std::string>{"far"}));
}

TEST_F(QueriesTest, CastBoxReportsHitsNearestFirst) {
    // a projectile-sized box flying up from the origin (its top edge starts at y = 0.6)
    AddCircle("boss", {0, 12}, 2);          // bottom at y = 10
    AddBox("army", {0.5f, 5}, {1, 1});      // bottom at y = 4.5
    AddBox("diamond", {0, 8}, {1, 1}, 45);  // lowest corner at y = 8 - 0.707
    AddBox("aside", {3, 5}, {1, 1});

    const auto hits = Physics2D::CastBoxAll({0, 0}, {0.4f, 1.2f}, 0, {0, 1});
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.collider->name());
    EXPECT_EQ(names, (std::vector<std::string>{"army", "diamond", "boss"}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0].distance, 3.9f, 1e-4);
    EXPECT_NEAR(hits[1].distance, 8 - 0.70711f - 0.6f, 1e-4);
    EXPECT_NEAR(hits[2].distance, 9.4f, 1e-4);

    const auto first = Physics2D::CastBox({0, 0}, {0.4f, 1.2f}, 0, {0, 1}, 20);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.collider->name(), "army");
    EXPECT_FALSE(Physics2D::CastBox({0, 0}, {0.4f, 1.2f}, 0, {0, 1}, 3.8f));  // stops short of the army
    EXPECT_EQ(Physics2D::CastBox({0, 0}, {0.4f, 1.2f}, 0, {0, 1}, 20, ~0 ^ 1).collider, nullptr);  // layer 0 masked out
}

TEST_F(QueriesTest, CastAgainstACircleMeetsItsRoundedSide) {
    AddCircle("ball", {1.1f, 5}, 0.5f);
    // the unit box's right edge at x = 0.5 passes 0.1 beside the ball
    EXPECT_FALSE(Physics2D::CastBox({0, 0}, {1, 1}, 0, {0, 1}));
    // moved 0.3 nearer, the top right corner (0.5, y) meets the circle where
    // the vertical gap is sqrt(0.5^2 - 0.3^2) = 0.4: at distance 5 - 0.4 - 0.5
    const auto hit = Physics2D::CastBox({0.3f, 0}, {1, 1}, 0, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 4.1f, 1e-4);
    // head-on, the flat side meets the circle's bottom
    EXPECT_NEAR(Physics2D::CastBox({1.1f, 0}, {1, 1}, 0, {0, 1}).distance, 4, 1e-4);
    EXPECT_NEAR(Physics2D::Raycast({-2.9f, 5}, {1, 0}).distance, 3.5f, 1e-4);
    EXPECT_NEAR(Physics2D::Raycast({1.1f - 3, 5 - 3}, {1, 1}).distance, std::sqrt(18.f) - 0.5f, 1e-4);

    // a slanted line through the square around a circle but 0.57 from its centre
    auto* pebble = AddCircle("pebble", {103, 2.2f}, 0.5f);
    EXPECT_FALSE(Physics2D::Raycast({100, 0}, {1, 1}));
    // 0.42 from the centre: it enters where the chord begins
    pebble->transform().SetLocalPosition({103, 2.4f});
    const float along = 5.4f / std::sqrt(2.f), aside = 0.6f / std::sqrt(2.f);
    EXPECT_NEAR(Physics2D::Raycast({100, 0}, {1, 1}).distance, along - std::sqrt(0.25f - aside * aside), 1e-4);
}

TEST_F(QueriesTest, CastStartingInsideHitsAtZeroAndNoDirectionOnlyFindsOverlaps) {
    AddBox("here", {0, 0}, {2, 2});
    AddBox("ahead", {0, 5}, {2, 2});
    const auto hits = Physics2D::CastBoxAll({0, 0.5f}, {1, 1}, 30, {0, 1});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->name(), "here");
    EXPECT_EQ(hits[0].distance, 0);
    const auto still = Physics2D::CastBoxAll({0, 0.5f}, {1, 1}, 30, {0, 0});
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].collider->name(), "here");
    EXPECT_NEAR(Physics2D::Raycast({0, -3}, {0, 1}).distance, 2, 1e-5);
    EXPECT_NEAR(Physics2D::Raycast({0, -3}, {0, 7}).distance, 2, 1e-5);  // direction need not be a unit vector
}

}  // namespace
