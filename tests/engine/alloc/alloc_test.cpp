// Steady frames and warmed-up taps allocate nothing: this test program counts
// every operator new, and the engine's per-frame and per-tap paths (the UI hit
// test, the layout of an element's chain, the main camera) are run between two
// readings of the count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RingQueue.h"
#include "engine/render/Camera.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Mask.h"
#include "tests/engine/ui/UiTestScene.h"
#include "tests/support/CountingAllocator.h"

using testing_support::g_allocations;

namespace {

using namespace engine;

// Tests that need a full screen call BuildScreen first; the camera, tween and routine tests make
// only the objects they use. Counts are taken as the difference of two readings of g_allocations,
// with nothing but the measured code between them.
class AllocTest : public ui_test::UiScene {
protected:
    // A screen like the game's: panels of buttons with captions, a masked
    // list, and a second canvas above with a popup.
    void BuildScreen() {
        // Panel centres lie at x = 270, 450, 630 and 810. Inside each, the buttons run from -700
        // to 560 in steps of 180.
        for (int p = 0; p < 4; ++p) {
            GameObject* panel = Element("panel" + std::to_string(p), {270.f + 180 * p, 960}, {160, 1600});
            for (int b = 0; b < 8; ++b) {
                GameObject* button = Element("button", {0, -700.f + 180 * b}, {140, 120}, panel);
                GameObject* caption = Element("caption", {0, 0}, {100, 40}, button);
                // A caption covers the middle of its button; left as a target, it would take the
                // hits there.
                caption->GetComponent<Image>()->raycastTarget = false;
            }
        }
        // The list overlaps the lower buttons of the panels, so a hit test there has several
        // candidates to put in order.
        GameObject* list = Element("list", {540, 300}, {600, 200});
        list->AddComponent<Mask>();
        for (int i = 0; i < 6; ++i) Element("row", {-250.f + 100 * i, 0}, {90, 180}, list);
        GameObject* top = scene().CreateObject("TopCanvas");
        top->AddComponent<RectTransform>();
        // The higher sorting order puts the popup's canvas above the scene's own.
        top->AddComponent<Canvas>()->sortingOrder = 5;
        deep = Element("popup", {0, 0}, {300, 300}, top);
        // Each pass makes the new element the parent of the next, so deep ends four levels below
        // the popup, each level shifted by (5, 5).
        for (int i = 0; i < 4; ++i) deep = Element("inner", {5, 5}, {250, 250}, deep);
        // The work of the first frames after building is done here, outside any count.
        Frames(2);
    }
    // Null until BuildScreen has run, then the innermost element of the popup.
    GameObject* deep = nullptr;
};

TEST_F(AllocTest, HitTestAnswersTheTopmostOfAllHitsAtEveryPoint) {
    BuildScreen();
    // A grid of 16 by 28 points is tried. RaycastAll serves as the reference: its first entry is
    // the topmost, and where it is empty Raycast must give null.
    for (float x = 10; x < 1080; x += 70)
        for (float y = 10; y < 1920; y += 70) {
            const std::vector<Graphic*> all = ui->RaycastAll({x, y});
            EXPECT_EQ(ui->Raycast({x, y}), all.empty() ? nullptr : all.front()) << x << "," << y;
        }
}

TEST_F(AllocTest, TapsAllocateNothingOnceWarmedUp) {
    BuildScreen();
    // The spots cover the popup, the list with the panels around it, and two corners clear of all
    // of these, so taps that find no element are counted too.
    const std::vector<Vector2> spots = {{540, 960}, {270, 260}, {450, 300}, {2, 2}, {1070, 1910}};
    // The same spots are tapped as in the counted rounds, so storage that grows with the number of
    // hits has reached its size.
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
    // The count is read before any EXPECT, so the checks themselves cannot add to it.
    const long used = g_allocations - before;
    EXPECT_EQ(used, 0);
    // The popup sits at the canvas centre (540, 960) and the four inner levels add 5 each, which
    // gives (560, 980).
    EXPECT_NEAR(p.x, 540 + 4 * 5, 1e-3);
    EXPECT_NEAR(p.y, 960 + 4 * 5, 1e-3);
}

TEST_F(AllocTest, TheMainCameraIsTheFirstActiveOneInHierarchyOrderFoundWithoutAllocating) {
    GameObject* rig = scene().CreateObject("rig");
    GameObject* off = scene().CreateObject("off", rig);
    // The rig holds each wrong choice before the right one: "off" is marked main but inactive,
    // "side" is active but not main. "later" would qualify too, but comes after "main" in the
    // hierarchy.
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
    // No frame runs between the switch-off and this call, so an answer remembered from before
    // would be caught.
    EXPECT_EQ(Camera::Main()->name(), "later");
}

// A component that starts Routines on demand: one frame's wait, then game seconds.
class Starter : public Component {
public:
    // Counts routines that ran to their end, not those started.
    int ended = 0;
    void Start(float seconds) { StartRoutine(Run(seconds)); }

private:
    Routine Run(float seconds) {
        // Even a wait of 0 seconds is resumed through the frame loop first, so both kinds of
        // waiting are exercised each time.
        co_await NextFrame{};
        co_await WaitSeconds{seconds};
        ++ended;
    }
};

TEST_F(AllocTest, TweenStartsAllocateNothingOnceWarmedUp) {
    GameObject* target = scene().CreateObject("target");
    float value = 0;
    int done = 0;
    // What play starts over and over: moves, scales, shakes, punches, a value
    // tween, a delayed call, with completion callbacks.
    auto round = [&] {
        // The two loops take 0.4 s together and the callback comes once, after the second.
        DOScale(target->transform(), Vector3{1.1f, 1.1f, 1}, 0.2f).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
            ++done;
        });
        DOShakePosition(target->transform(), 0.3f, 0.2f);
        DOPunchScale(target->transform(), Vector3{0.2f, 0.2f, 0}, 0.25f);
        DOLocalRotate(target->transform(), 90, 0.2f);
        // The target is worked out at the call, so each round moves value up by 1 from where the
        // last one left it.
        Tween::To([&] { return value; }, [&](float v) { value = v; }, value + 1, 0.1f);
        Tween::DelayedCall(0.1f, [&] { ++done; });
        // Must outlast the longest tween, the scale's 0.4 s; 30 frames of 1/60 s are 0.5 s.
        // Otherwise tweens would pile up from round to round and the pool would keep growing.
        Frames(30);
    };
    for (int i = 0; i < 3; ++i) round();  // warm up
    const long before = g_allocations;
    for (int i = 0; i < 10; ++i) round();
    EXPECT_EQ(g_allocations - before, 0);
    // Each round finishes two callbacks, the scale's and the delayed call's, over 3 warm-up and 10
    // counted rounds: 26.
    EXPECT_EQ(done, 2 * 13);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(AllocTest, RoutineStartsAllocateNothingOnceWarmedUp) {
    Starter* starter = scene().CreateObject("starter")->AddComponent<Starter>();
    auto round = [&] {
        // Eight routines overlap, waiting 0 to 0.35 s. The 40 frames after them let all end before
        // the next round starts.
        for (int i = 0; i < 8; ++i) starter->Start(0.05f * static_cast<float>(i));
        Frames(40);
    };
    for (int i = 0; i < 2; ++i) round();  // warm up
    const long before = g_allocations;
    for (int i = 0; i < 10; ++i) round();
    EXPECT_EQ(g_allocations - before, 0);
    // Eight routines in each of 2 + 10 rounds: 96 must have ended, so none was dropped to keep the
    // count at zero.
    EXPECT_EQ(starter->ended, 8 * 12);
}

TEST_F(AllocTest, SwitchingObjectsOnAndOffAllocatesNothing) {
    BuildScreen();
    GameObject* panel = scene().FindByName("panel1");
    ASSERT_NE(panel, nullptr);
    // One switch off and on before the count, as the warm-up.
    panel->SetActive(false);
    panel->SetActive(true);
    const long before = g_allocations;
    for (int i = 0; i < 50; ++i) {
        panel->SetActive(false);
        panel->SetActive(true);
    }
    EXPECT_EQ(g_allocations - before, 0);
    // The caption is two levels below the panel, so this shows that switching on reaches the whole
    // subtree.
    EXPECT_TRUE(panel->FindDeep("caption")->activeInHierarchy());
}

TEST(RingQueueTest, FirstInFirstOutAcrossTheRingsEndAndGrowth) {
    RingQueue<int> q;
    int next = 0, expected = 0;
    // Pushes run ahead of pops, so the queue wraps and grows several times.
    for (int step = 0; step < 200; ++step) {
        q.push_back(next++);
        // Two pops for every three pushes. Step 0 does not pop, so at least one element remains
        // and back() below is valid.
        if (step % 3 != 0) {
            ASSERT_EQ(q.front(), expected++);
            q.pop_front();
        }
        ASSERT_EQ(q.back(), next - 1);
        ASSERT_EQ(q.size(), static_cast<size_t>(next - expected));
    }
    // After 200 pushes and 133 pops, the walk must give the 67 numbers 133 to 199 in order.
    int walked = expected;
    for (int v : q) EXPECT_EQ(v, walked++);
    EXPECT_EQ(walked, next);
    // Steady pushing and popping at its size takes nothing more.
    const long before = g_allocations;
    // The size swings between 67 and 68. The last step of the loop above already reached 68, so
    // the ring has the room it needs.
    for (int i = 0; i < 1000; ++i) {
        q.push_back(next++);
        q.pop_front();
    }
    EXPECT_EQ(g_allocations - before, 0);
    // The queue holds consecutive numbers, so its front is the next number less its size: 1200 -
    // 67 = 1133.
    EXPECT_EQ(q.front(), next - static_cast<int>(q.size()));
}

}  // namespace
