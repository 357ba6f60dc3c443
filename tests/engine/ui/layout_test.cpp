/*
 * Checks the arithmetic that turns anchors, pivots and offsets into places on the canvas, and the
 * two-way link between a RectTransform and its Transform. Either one may be written, and Sync
 * brings them together, with the last write winning. The canvas tests cover scaling to the screen
 * and mapping from world positions through the main camera. Each test works out its expected
 * numbers from the 1080 x 1920 canvas of the shared scene.
 */
#include <functional>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "tests/engine/ui/UiTestScene.h"

using namespace engine;

namespace {

class LayoutTest : public ui_test::UiScene {};

// Compares within a thousandth of a canvas pixel, as positions pass through float scaling and
// rotation.
void ExpectNear(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

TEST_F(LayoutTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    // A bar stretched along the bottom of a 400 x 200 panel, 10 in from each side, 30 high.
    GameObject* panel = Element("panel", {540, 960}, {400, 200});
    GameObject* bar = Element("bar", {0, 0}, {0, 0}, panel);
    auto* rt = bar->GetComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    rt->pivot = {0, 0};
    // Offsets are measured from the anchors. In x these are the panel's two sides, so the width is
    // 400 - 10 - 10 = 380; in y both anchors lie on the bottom edge, so the height is 40 - 10 =
    // 30.
    rt->SetOffsetMin({10, 10});
    rt->SetOffsetMax({-10, 40});
    ExpectNear(rt->Size(), {380, 30});
    const auto corners = rt->CanvasCorners();
    // The panel's lower left is {340, 860}, and adding 10 each way gives {350, 870}. Corner 0 is
    // the lower left and corner 2 the upper right.
    ExpectNear(corners[0], {350, 870});
    ExpectNear(corners[2], {730, 900});
    ExpectNear(rt->offsetMin(), {10, 10});
    ExpectNear(rt->offsetMax(), {-10, 40});

    // Growing the parent stretches the child with it.
    panel->GetComponent<RectTransform>()->sizeDelta = {600, 200};
    ExpectNear(rt->Size(), {580, 30});
}

TEST_F(LayoutTest, RotationAndScaleApplyToHitTestsAndTransformMovesAreKept) {
    GameObject* box = Element("box", {540, 960}, {200, 100});
    auto* rt = box->GetComponent<RectTransform>();
    // Turned by 90 degrees the 200 x 100 box covers x 490 to 590 and y 860 to 1060. The two points
    // tell it from the unturned box, which would give the opposite answers.
    box->transform().SetLocalRotationZ(90);
    EXPECT_TRUE(rt->ContainsCanvasPoint({540, 1040}));  // tall now
    EXPECT_FALSE(rt->ContainsCanvasPoint({630, 960}));
    box->transform().SetLocalRotationZ(0);
    box->transform().SetLocalScale({2, 2, 1});
    EXPECT_TRUE(rt->ContainsCanvasPoint({730, 960}));

    // Moving the Transform (as a transform tween does) moves the anchored position with it.
    rt->Sync();
    box->transform().SetPosition({600, 1000, 0});
    ExpectNear(rt->CanvasPosition(), {600, 1000});
    ExpectNear(rt->anchoredPosition, {600, 1000});
    rt->SetCanvasPosition({100, 200});
    ExpectNear(box->transform().Position().xy(), {100, 200});
}

// Each case makes its writes between two Syncs. Sync must find out which side was written last,
// and not simply prefer one of them.
TEST_F(LayoutTest, WhicheverPlaceWasWrittenLastHolds) {
    // A child of a panel, anchored at its centre (the panel's centre is the child's local origin).
    GameObject* panel = Element("panel", {540, 960}, {600, 800});
    GameObject* item = Element("item", {0, 0}, {100, 100}, panel);
    auto* rt = item->GetComponent<RectTransform>();
    rt->Sync();
    struct Case {
        const char* order;
        std::function<void()> write;
        Vector2 anchored;
    };
    const Case cases[] = {
        {"Transform, then anchored position",
         [&] {
             item->transform().SetLocalPosition({100, 50, 0});
             rt->anchoredPosition = {0, -300};
         },
         {0, -300}},
        {"anchored position, then Transform",
         [&] {
             rt->anchoredPosition = {0, -300};
             item->transform().SetLocalPosition({100, 50, 0});
         },
         {100, 50}},
        {"anchored position, then world place",
         [&] {
             rt->anchoredPosition = {0, -300};
             // A world place is turned into the panel's space: {700, 1000} less the panel's centre
             // {540, 960} leaves {160, 40}.
             item->transform().SetPosition({700, 1000, 0});
         },
         {160, 40}},
        {"two Transform moves",
         [&] {
             item->transform().SetLocalPosition({100, 50, 0});
             item->transform().SetLocalPosition({-20, 10, 0});
         },
         {-20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // Brings both sides back to the centre, so that no write from the case before counts in
        // this one.
        rt->anchoredPosition = {0, 0};
        rt->Sync();
        c.write();
        rt->Sync();  // the next layout
        ExpectNear(rt->anchoredPosition, c.anchored);
        ExpectNear(rt->CanvasPosition(), Vector2{540, 960} + c.anchored);
    }
}

// At match 0 the scale is the width ratio and at match 1 the height ratio; the canvas size is the
// screen size divided by it. For 1080 x 2340 at match 1 that is 2340 / 1920 = 1.21875, leaving
// about 886 x 1920. At 540 x 960 both ratios are 0.5, so the match has no effect.
TEST_F(LayoutTest, CanvasScalesToTheViewAndMapsWorldPositions) {
    struct Case {
        int w, h;
        float match;
        float scale;
        Vector2 size;
    } cases[] = {
        {1080, 1920, 0.5f, 1, {1080, 1920}},
        {540, 960, 0.5f, 0.5f, {1080, 1920}},
        {1080, 2340, 0, 1, {1080, 2340}},  // a taller phone, fitted by width
        {1080, 2340, 1, 2340.f / 1920, {1080 * 1920.f / 2340, 1920}},
    };
    for (const auto& c : cases) {
        platform.SetScreenSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
        ExpectNear(canvas->Size(), c.size);
    }
    platform.SetScreenSize(540, 960);
    canvas->matchWidthOrHeight = 0.5f;
    // The scale is 0.5 here, so screen pixels are doubled: 270 becomes 540.
    ExpectNear(canvas->ScreenToCanvas({270, 480}), {540, 960});

    Vector2 p;
    EXPECT_FALSE(canvas->WorldToCanvasPoint({0, 0, 0}, p));  // no camera yet
    GameObject* cam = scene().CreateObject("Main Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->isMain = true;
    // This is half the visible height, so world y 9.6 lies on the top edge of the view, which is
    // 1920 on the canvas.
    camera->orthographicSize = 9.6f;
    ASSERT_TRUE(canvas->WorldToCanvasPoint({0, 0, 0}, p));
    ExpectNear(p, {540, 960});
    ASSERT_TRUE(canvas->WorldToCanvasPoint({0, 9.6f, 0}, p));
    ExpectNear(p, {540, 1920});
}

}  // namespace

namespace {

// LaidOutPosition has to foresee what Sync will do, including the parent's own pending move,
// without writing to either Transform. The turn and the uneven scale make sure that the whole
// chain of parents is applied and not just a sum of offsets.
TEST_F(LayoutTest, TheLaidOutPositionIsReadWithoutMovingAnything) {
    // A turned, scaled panel whose child's anchored position changed since the last layout.
    GameObject* panel = Element("panel", {540, 960}, {600, 800});
    panel->transform().SetLocalRotationZ(30);
    panel->transform().SetLocalScale({1.5f, 0.5f, 1});
    GameObject* item = Element("item", {0, 0}, {100, 100}, panel);
    auto* rt = item->GetComponent<RectTransform>();
    auto* panelRt = panel->GetComponent<RectTransform>();
    rt->Sync();
    // The new anchor is the panel's upper right corner, {300, 400} from its centre, so the item's
    // place within the panel becomes {260, 425}.
    rt->anchorMin = rt->anchorMax = {1, 1};
    rt->anchoredPosition = {-40, 25};
    panelRt->anchoredPosition = {500, 900};
    const Vector3 itemBefore = item->transform().LocalPosition(), panelBefore = panel->transform().LocalPosition();

    const Vector3 laidOut = rt->LaidOutPosition();
    EXPECT_EQ(item->transform().LocalPosition(), itemBefore);
    EXPECT_EQ(panel->transform().LocalPosition(), panelBefore);
    rt->Sync();
    EXPECT_EQ(laidOut, item->transform().Position());  // the very value the layout gives
    // Shows that a layout really was pending; had nothing changed, the checks above would pass
    // without meaning much.
    EXPECT_NE(item->transform().LocalPosition(), itemBefore);
}

}  // namespace
