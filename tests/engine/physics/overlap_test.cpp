/*
 * Checks collider geometry from bare shapes up to colliders loaded from JSON. The first tests call
 * Overlaps and Contains on shapes built by hand, with no scene. The fixture tests then put
 * colliders on scene objects and compare WorldShape with centres, sizes and angles worked out
 * beforehand. The last one parses a template, instantiates it and reads the fields back, then
 * feeds the parser bad values and looks for the message each should give.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Shapes2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Takes the full width and height, which the shape stores halved, and an angle in degrees.
BoxShape2D Box(float x, float y, float w, float h, float angle = 0) { return {{x, y}, {w / 2, h / 2}, angle}; }
CircleShape2D Circle(float x, float y, float r) { return {{x, y}, r}; }

// Most rows come in pairs just either side of touching, so a small error in a distance or an axis
// flips a result. Shapes that exactly touch count as overlapping.
TEST(Shapes2D, OverlapTable) {
    struct Case {
        const char* what;
        Shape2D a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"boxes sharing an edge touch", Box(0, 0, 2, 2), Box(2, 0, 2, 2), true},
        {"boxes a hair apart", Box(0, 0, 2, 2), Box(2.01f, 0, 2, 2), false},
        {"box inside box", Box(0, 0, 4, 4), Box(0.5f, 0.5f, 1, 1), true},
        // a 2x2 box turned 45 degrees reaches sqrt(2) = 1.414 along x
        {"turned box's corner reaches in", Box(0, 0, 2, 2, 45), Box(2.4f, 0, 2, 2), true},
        {"turned box's corner falls short", Box(0, 0, 2, 2, 45), Box(2.43f, 0, 2, 2), false},
        // bounds overlap but an edge normal of the turned boxes separates them
        {"turned boxes side by side, apart", Box(0, 0, 2, 2, 45), Box(1.5f, 1.5f, 2, 2, 45), false},
        {"turned boxes side by side, touching", Box(0, 0, 2, 2, 45), Box(1.4f, 1.4f, 2, 2, 45), true},
        {"thin turned box across a box", Box(0, 0, 10, 0.1f, 30), Box(3, 2, 1, 1), true},
        {"thin turned box past a box's corner", Box(0, 0, 10, 0.1f, 30), Box(3, 0.7f, 1, 0.4f), false},
        {"circles touching", Circle(0, 0, 1), Circle(2, 0, 1), true},
        {"circles a hair apart", Circle(0, 0, 1), Circle(2.01f, 0, 1), false},
        {"circle on a box's corner", Box(0, 0, 2, 2), Circle(1.3f, 1.3f, 0.5f), true},
        // bounds overlap, the corner is 0.57 away
        {"circle off a box's corner", Box(0, 0, 2, 2), Circle(1.4f, 1.4f, 0.5f), false},
        {"circle against a box's side", Circle(0, 1.4f, 0.5f), Box(0, 0, 2, 2), true},
        {"circle off a turned box's corner", Box(0, 0, 2, 2, 45), Circle(2, 0, 0.5f), false},
        {"circle on a turned box's corner", Box(0, 0, 2, 2, 45), Circle(1.8f, 0, 0.5f), true},
        {"circle inside a box", Box(0, 0, 4, 4), Circle(0.5f, 0, 0.5f), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlap) << c.what;
        // A box against a circle and a circle against a box must agree, so every row is asked both
        // ways round.
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

TEST(Shapes2D, ContainsPoint) {
    // Turned by 45 degrees, the 2x2 box covers the points where |x| + |y| is at most 1.414.
    const Shape2D diamond = Box(0, 0, 2, 2, 45);
    // Just inside the right corner at 1.414, yet outside the unturned box, which ends at 1.
    EXPECT_TRUE(Contains(diamond, {1.4f, 0}));
    EXPECT_FALSE(Contains(diamond, {0.9f, 0.9f}));  // inside the unturned box, outside the diamond
    // Exactly one radius above the centre: the border belongs to the shape.
    EXPECT_TRUE(Contains(Circle(1, 1, 1), {1, 2}));
    // Inside the circle's bounding square, but 0.8 * 1.414 = 1.13 from the centre.
    EXPECT_FALSE(Contains(Circle(1, 1, 1), {1.8f, 1.8f}));
}

class ColliderShapeTest : public testing_support::EngineFixture {};

// The offset is scaled, then turned, then added to the position. In "turned offset", (1, 0) scales
// to (2, 0), turns to (0, 2) and lands at (10, 2), while the size (2, 2) becomes the half size (2,
// 1).
TEST_F(ColliderShapeTest, WorldShapeFollowsPositionRotationScaleAndOffset) {
    struct Case {
        const char* what;
        Vector3 position;
        float rotation;
        Vector3 scale;
        Vector2 offset;
        Vector2 size;
        // The expected world shape. In the mirrored row the negative scale moves the centre to -2,
        // but the half size stays positive.
        Vector2 center, halfSize;
        float angle;
    };
    const Case cases[] = {
        {"plain", {1, 2, 0}, 0, {1, 1, 1}, {0, 0}, {2, 4}, {1, 2}, {1, 2}, 0},
        {"offset", {1, 2, 0}, 0, {1, 1, 1}, {0.5f, -1}, {2, 4}, {1.5f, 1}, {1, 2}, 0},
        {"scaled offset and size", {0, 0, 0}, 0, {2, 3, 1}, {1, 1}, {1, 1}, {2, 3}, {1, 1.5f}, 0},
        {"turned offset", {10, 0, 0}, 90, {2, 1, 1}, {1, 0}, {2, 2}, {10, 2}, {2, 1}, 90},
        {"mirrored", {0, 0, 0}, 0, {-2, 1, 1}, {1, 0}, {1, 1}, {-2, 0}, {1, 0.5f}, 0},
    };
    for (const auto& c : cases) {
        GameObject* o = scene().CreateObject(c.what);
        o->transform().SetLocalPosition(c.position);
        o->transform().SetLocalRotationZ(c.rotation);
        o->transform().SetLocalScale(c.scale);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->offset = c.offset;
        box->size = c.size;
        // std::get throws if the variant holds a circle, so a wrong kind of shape fails here.
        const auto shape = std::get<BoxShape2D>(box->WorldShape());
        EXPECT_NEAR(shape.center.x, c.center.x, 1e-4) << c.what;
        EXPECT_NEAR(shape.center.y, c.center.y, 1e-4) << c.what;
        EXPECT_NEAR(shape.halfSize.x, c.halfSize.x, 1e-5) << c.what;
        EXPECT_NEAR(shape.halfSize.y, c.halfSize.y, 1e-5) << c.what;
        EXPECT_NEAR(shape.angle, c.angle, 1e-4) << c.what;
    }
}

TEST_F(ColliderShapeTest, CircleOfAChildScalesByTheLargerScaleOfItsChain) {
    GameObject* parent = scene().CreateObject("parent");
    parent->transform().SetLocalPosition({5, 0, 0});
    parent->transform().SetLocalRotationZ(90);
    // The negative, larger scale is on y, so the radius has to follow its absolute value and not
    // the x scale.
    parent->transform().SetLocalScale({1, -3, 1});
    GameObject* child = scene().CreateObject("child", parent);
    child->transform().SetLocalScale({2, 1, 1});
    auto* circle = child->AddComponent<CircleCollider2D>();
    circle->radius = 0.5f;
    circle->offset = {1, 0};
    const auto shape = std::get<CircleShape2D>(circle->WorldShape());
    // lossy scale (2, -3): the radius grows by 3; the offset (1, 0) scales to (2, 0), turns to (0, 2)
    EXPECT_NEAR(shape.radius, 1.5f, 1e-5);
    // The turned offset (0, 2) is added to the parent's position (5, 0); the child has no position
    // of its own.
    EXPECT_NEAR(shape.center.x, 5, 1e-4);
    EXPECT_NEAR(shape.center.y, 2, 1e-4);
    // and the collider answers through that shape
    EXPECT_TRUE(circle->OverlapPoint({5, 3.4f}));
    // The circle's top is at 2 + 1.5 = 3.5, so the two points lie 0.1 either side of it.
    EXPECT_FALSE(circle->OverlapPoint({5, 3.6f}));
}

// Reads good fields back from an instantiated template, then checks that each bad value makes
// parsing fail with a message naming the field.
TEST_F(ColliderShapeTest, DesignerFieldsAreReadAndChecked) {
    const auto doc = nlohmann::json::parse(R"({"root":{"name":"Unit","components":[
        {"type":"BoxCollider2D","offset":[0,0.5],"size":[0.4,1.2],"isTrigger":true,"layer":3,"collidesWith":6},
        {"type":"CircleCollider2D","radius":2.6}]}})");
    std::vector<std::string> errors;
    auto tmpl = Template::Parse(doc, "Unit.json", &errors);
    // The message is built only when the assertion fails, so front() is not called on the empty
    // list of a good parse.
    ASSERT_TRUE(tmpl) << errors.front();
    GameObject* unit = Instantiate(*tmpl);
    auto* box = unit->GetComponent<BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->offset, (Vector2{0, 0.5f}));
    EXPECT_EQ(box->size, (Vector2{0.4f, 1.2f}));
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->layer, 3);
    // A mask with bits 1 and 2 set, so layers 1 and 2.
    EXPECT_EQ(box->collidesWith, 6);
    ASSERT_NE(unit->GetComponent<CircleCollider2D>(), nullptr);
    EXPECT_EQ(unit->GetComponent<CircleCollider2D>()->radius, 2.6f);

    struct Bad {
        const char* component;
        // Searched for within the first error, so the message may carry other text around it.
        const char* fragment;
    };
    // Layer 32 is one past the last bit of a 32-bit mask. The last row has the wrong JSON kind, a
    // number for a pair, where the others are out of range.
    const Bad bad[] = {
        {R"({"type":"BoxCollider2D","size":[1,-1]})", "size: expected a size of 0 or more"},
        {R"({"type":"CircleCollider2D","radius":-1})", "radius: expected a radius of 0 or more"},
        {R"({"type":"CircleCollider2D","layer":32})", "layer: expected a layer from 0 to 31"},
        {R"({"type":"BoxCollider2D","size":2})", "size: expected [x, y]"},
    };
    for (const auto& b : bad) {
        // Built afresh for each row, so the bad component is the only one in the template and the
        // only cause of an error.
        auto node = nlohmann::json::parse(R"({"root":{"name":"U","components":[]}})");
        node["root"]["components"].push_back(nlohmann::json::parse(b.component));
        std::vector<std::string> errs;
        EXPECT_FALSE(Template::Parse(node, "U.json", &errs)) << b.component;
        // Stops here when no error was given, since front() on an empty vector is undefined.
        ASSERT_FALSE(errs.empty()) << b.component;
        EXPECT_NE(errs.front().find(b.fragment), std::string::npos) << errs.front();
    }
}

}  // namespace
