// Steady frames and warmed-up taps allocate nothing: this test program counts
// every operator new, and the engine's per-frame and per-tap paths (the UI hit
// test, the layout of an element's chain, the main camera) are run between two
// readings of the count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/Mask.h"
#include "tests/engine/ui/UiTestScene.h"
#include "tests/support/CountingAllocator.h"

using testing_support::g_allocations;

namespace {

using namespace engine;

class AllocTest : public ui_test::UiScene {
protected:
    // A screen like the game's: panels of buttons with captions, a masked
    // list, and a second canvas above with a popup.
    void BuildScreen() {
        for (int p = 0; p < 4; ++p) {
            GameObject* panel = Element("panel" + std::to_string(p), {270.f + 180 * p, 960}, {160, 1600});
            for (int b = 0; b < 8; ++b) {
                GameObject* button = Element("button", {0, -700.f + 180 * b}, {140, 120}, panel);
                GameObject* caption = Element("caption", {0, 0}, {100, 40}, button);
                caption->GetComponent<Image>()->raycastTarget = false;
            }
        }
        GameObject* list = Element("list", {540, 300}, {600, 200});
        list->AddComponent<Mask>();
        for (int i = 0; i < 6; ++i) Element("row", {-250.f + 100 * i, 0}, {90, 180}, list);
        GameObject* top = scene().CreateObject("TopCanvas");
        top->AddComponent<RectTransform>();
        top->AddComponent<Canvas>()->sortingOrder = 5;
        deep = Element("popup", {0, 0}, {300, 300}, top);
        for (int i = 0; i < 4; ++i) deep = Element("inner", {5, 5}, {250, 250}, deep);
        Frames(2);
    }
    GameObject* deep = nullptr;
};

TEST_F(AllocTest, HitTestAnswersTheTopmostOfAllHitsAtEveryPoint) {
    BuildScreen();
    for (float x = 10; x < 1080; x += 70)
        for (float y = 10; y < 1920; y += 70) {
            const std::vector<Graphic*> all = ui->RaycastAll({x, y});
            EXPECT_EQ(ui->Raycast({x, y}), all.empty() ? nullptr : all.front()) << x << "," << y;
        }
}

TEST_F(AllocTest, TapsAllocateNothingOnceWarmedUp) {
    BuildScreen();
    const std::vector<Vector2> spots = {{540, 960}, {270, 260}, {450, 300}, {2, 2}, {1070, 1910}};
    for (Vector2 p : spots) {  // warm up
        platform.QueueTap(p);
        Frames(1);
    }
    long used = 0;
    for (int round = 0; round < 3; ++round)
        for (Vector2 p : spots) {
            platform.QueueTap(p);  // the test's own input queue is not counted
            const long before = g_allocations;
            Frames(1);
            used += g_allocations - before;
        }
    EXPECT_EQ(used, 0);
}

TEST_F(AllocTest, FramesWithoutInputAllocateNothing) {
    BuildScreen();
    const long before = g_allocations;
    Frames(120);
    EXPECT_EQ(g_allocations - before, 0);
}

TEST_F(AllocTest, AnElementsCanvasPositionIsFoundWithoutAllocating) {
    BuildScreen();
    auto* rt = deep->GetComponent<RectTransform>();
    const long before = g_allocations;
    const Vector2 p = rt->CanvasPosition();
    const long used = g_allocations - before;
    EXPECT_EQ(used, 0);
    EXPECT_NEAR(p.x, 540 + 4 * 5, 1e-3);
    EXPECT_NEAR(p.y, 960 + 4 * 5, 1e-3);
}

TEST_F(AllocTest, TheMainCameraIsTheFirstActiveOneInHierarchyOrderFoundWithoutAllocating) {
    GameObject* rig = scene().CreateObject("rig");
    GameObject* off = scene().CreateObject("off", rig);
    off->AddComponent<Camera>()->isMain = true;
    off->SetActive(false);
    GameObject* side = scene().CreateObject("side", rig);
    side->AddComponent<Camera>()->isMain = false;
    GameObject* mainObject = scene().CreateObject("main", rig);
    Camera* main = mainObject->AddComponent<Camera>();
    main->isMain = true;
    scene().CreateObject("later")->AddComponent<Camera>()->isMain = true;
    Frames(1);
    const long before = g_allocations;
    Camera* found = Camera::Main();
    const long used = g_allocations - before;
    EXPECT_EQ(found, main);
    EXPECT_EQ(used, 0);
    mainObject->SetActive(false);
    EXPECT_EQ(Camera::Main()->name(), "later");
}

}  // namespace
