/*
 * Sends touches through the UI system and checks who receives them: which graphic a point hits,
 * which handlers get down, up and click, and how masks, buttons and scroll views change that. Most
 * touches are queued on the platform and take effect in the next frame, while the scroll tests'
 * Drag helper calls ProcessPointer directly and lets no frame pass. Recorders append to one log in
 * the fixture, so the order of events can be compared as a list of strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiTestScene.h"

using namespace engine;

namespace {

// Writes down every pointer event it gets.
struct Recorder : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    // Must be set before the first event arrives, as Note writes through it unchecked;
    // InputTest::Record does this and points it at the fixture's log.
    std::vector<std::string>* log = nullptr;
    void Note(const char* what) { log->push_back(name() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
};

// An image drawn only outside the mask above it.
struct OutsideMaskImage : Image {
    // Starts from the material Image would use and changes only the stencil comparison, so the
    // other mask settings stay. The hit test has to follow this comparison too, as the veil test
    // shows.
    UIMaterial GetMaterialForRendering() const override {
        UIMaterial m = Image::GetMaterialForRendering();
        m.SetInt("_StencilComp", static_cast<int>(StencilCompare::NotEqual));
        return m;
    }
};

class InputTest : public ui_test::UiScene {
protected:
    Recorder* Record(GameObject* o) {
        auto* r = o->AddComponent<Recorder>();
        r->log = &log;
        return r;
    }
    // Gives the hit graphic's name, or "-" when the ray finds nothing, so a miss can be compared
    // like any other result.
    std::string Hit(Vector2 p) {
        Graphic* g = ui->Raycast(p);
        return g ? g->name() : "-";
    }
    std::vector<std::string> log;
};

// Elements made later lie above earlier ones, so label and off would both win at the centre if
// raycastTarget and the active state were ignored.
TEST_F(InputTest, TopmostElementThatTakesTouchesIsHit) {
    GameObject* back = Element("back", {540, 960}, {1080, 1920});
    GameObject* front = Element("front", {540, 960}, {200, 200});
    GameObject* label = Element("label", {540, 960}, {100, 100});
    label->GetComponent<Image>()->raycastTarget = false;
    GameObject* off = Element("off", {540, 960}, {100, 100});
    off->SetActive(false);

    EXPECT_EQ(Hit({540, 960}), "front");
    EXPECT_EQ(Hit({100, 100}), "back");
    front->transform().SetLocalScale({0, 0, 1});  // collapsed to nothing
    EXPECT_EQ(Hit({540, 960}), "back");
    back->SetActive(false);
    EXPECT_EQ(Hit({100, 100}), "-");

    // A second canvas sorted above takes the touch first.
    GameObject* top = scene().CreateObject("TopCanvas");
    top->AddComponent<RectTransform>();
    top->AddComponent<Canvas>()->sortingOrder = 5;
    // With a parent given, Element anchors at the parent's centre, so {0, 0} puts the popup at
    // {540, 960} on screen.
    Element("popup", {0, 0}, {50, 50}, top);
    // Back to full size, so that front is a real rival at this point and the popup wins by its
    // canvas's sortingOrder.
    front->transform().SetLocalScale({1, 1, 1});
    EXPECT_EQ(Hit({540, 960}), "popup");
}

TEST_F(InputTest, TapPressesAndClicksReleasingOutsideDoesNotClick) {
    GameObject* button = Element("button", {540, 960}, {200, 100});
    GameObject* caption = Element("caption", {0, 0}, {150, 50}, button);  // bubbles up to the button
    // The caption has no handlers of its own but covers the button's middle, so the events have to
    // travel from the hit graphic to its parent.
    Record(button);

    Tap({540, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"button:down", "button:up", "button:click"}));
    EXPECT_TRUE(ui->PointerOverUI());
    log.clear();

    platform.QueuePointerDown({540, 960});
    Frames(1);
    // The button spans x 440 to 640 and y 910 to 1010, so this release is well outside. The up
    // still goes to the pressed element, but without a click, as the release is not over it.
    platform.QueuePointerUp({100, 100});
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"button:down", "button:up"}));
    EXPECT_FALSE(ui->PointerOverUI());
    log.clear();

    caption->SetActive(false);
    Tap({100, 100});
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, MasksClipTouchesAndInvertedImagesTakeThemOutside) {
    // A hole in the middle; a veil drawn only outside it; a button seen through the hole.
    GameObject* hole = Element("hole", {540, 960}, {200, 200});
    hole->AddComponent<Mask>();
    // The mask's own image must not take touches, or a hit inside the hole could be the hole
    // itself.
    hole->GetComponent<Image>()->raycastTarget = false;
    GameObject* veil = scene().CreateObject("veil", hole);
    auto* vr = veil->AddComponent<RectTransform>();
    vr->sizeDelta = {1080, 1920};
    veil->AddComponent<OutsideMaskImage>();
    GameObject* clipped = Element("clipped", {0, 0}, {1000, 1000}, hole);
    // Made after the veil, clipped would lie above it and win at the centre whatever the stencil
    // rule. Below it, it is hit only if the veil really lets the touch through.
    clipped->SetAsFirstSibling();  // under the veil

    EXPECT_EQ(Hit({540, 960}), "clipped");  // inside the hole the veil is not there
    // The hole spans y 860 to 1060. The clipped image reaches from 460 to 1460, so without
    // clipping it would still be hit at 1300 once the veil is off.
    EXPECT_EQ(Hit({540, 1300}), "veil");    // outside it the veil takes the touch
    veil->SetActive(false);
    EXPECT_EQ(Hit({540, 1300}), "-");  // the clipped image does not reach past the mask

    // With the veil off two draws remain: the mask writes the stencil first, then the clipped
    // image draws where the stencil is equal. The other order would leave nothing to test against.
    const auto draws = ui->BuildDrawList();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(draws[0].writesStencil);
    EXPECT_EQ(draws[1].material.GetInt("_StencilComp"), static_cast<int>(StencilCompare::Equal));
}

TEST_F(InputTest, ButtonClickRunsWiredActionsThenCodeListeners) {
    GameObject* target = Element("target", {100, 100}, {10, 10});
    GameObject* b = Element("b", {540, 960}, {200, 100});
    auto* button = b->AddComponent<Button>();
    ASSERT_TRUE(button->onClick.AddWired(target, "SetActive(false)"));
    // AddWired checks the action at once and returns false for one the target does not offer.
    EXPECT_FALSE(button->onClick.AddWired(target, "Explode"));
    int clicks = 0;
    bool targetWasOff = false;
    // Notes the target's state at the moment the listener runs, which proves that the wired action
    // came before it.
    button->onClick.AddListener([&] { ++clicks, targetWasOff = !target->activeSelf(); });
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(targetWasOff);
    button->onClick.RemoveAllListeners();
    target->SetActive(true);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(target->activeSelf());  // the wired action stays
    // The target is switched on again after this, so it staying on shows that a button that is not
    // interactable skips its wired actions too.
    button->interactable = false;
    target->SetActive(true);
    Tap({540, 960});
    EXPECT_TRUE(target->activeSelf());
}

// The view covers x 340 to 740 and the content starts at 340, so the content can travel 1000 - 400
// = 600 to the left. Its anchored x runs from 0 at the start to -600 at the end. The item sits 400
// left of the content's centre, 840 - 400 = 440, and so is visible at the start.
class ScrollTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // A 400-wide view over 1000-wide content, left ends aligned.
        view = Element("view", {540, 960}, {400, 200});
        scroll = view->AddComponent<ScrollRect>();
        content = Element("content", {0, 0}, {1000, 200}, view)->GetComponent<RectTransform>();
        content->anchorMin = content->anchorMax = {0, 0.5f};
        content->pivot = {0, 0.5f};
        content->anchoredPosition = {0, 0};
        scroll->content = content;
        // Without inertia the content stays where the finger left it, so drags give exact
        // positions.
        scroll->inertia = false;
        item = Element("item", {-400, 0}, {100, 100}, content->gameObject());
        Record(item);
        scroll->onEndDrag.AddListener([this] { ++endDrags; });
    }
    // Plays press, moves and release in one go. The fraction is computed in float, since
    // whole-number division would give 0 for every step but the last. The last move already
    // reaches `to`, so the release adds no movement.
    void Drag(Vector2 from, Vector2 to, int steps) {
        ui->ProcessPointer(true, true, false, from);
        for (int i = 1; i <= steps; ++i)
            ui->ProcessPointer(false, true, false, from + (to - from) * (float(i) / steps));
        ui->ProcessPointer(false, false, true, to);
    }
    GameObject* view = nullptr;
    GameObject* item = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    int endDrags = 0;
};

TEST_F(ScrollTest, DraggingScrollsReleasesThePressedItemAndEndsOnce) {
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
    // 300 to the left is half of the 600 of travel, hence the normalized 0.5. The item gets its up
    // without a click because the press turned into a drag.
    Drag({440, 960}, {140, 960}, 5);  // starting on the item
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -300);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-5f);
    EXPECT_EQ(log, (std::vector<std::string>{"item:down", "item:up"}));  // no click
    EXPECT_EQ(endDrags, 1);

    scroll->SetHorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -600);
}

TEST_F(ScrollTest, PulledPastTheEndItResistsAndSpringsBack) {
    Drag({540, 960}, {740, 960}, 4);
    // Read before any frame runs, so the spring has not yet started to pull the content back.
    const float pulled = content->anchoredPosition.x;
    EXPECT_GT(pulled, 0);
    EXPECT_LT(pulled, 200);  // rubber band: less than the finger moved
    Frames(60);
    EXPECT_NEAR(content->anchoredPosition.x, 0, 0.5f);
    EXPECT_FALSE(scroll->IsDragging());
}

TEST_F(ScrollTest, AFingerPutDownOnAGlidingListStopsIt) {
    scroll->inertia = true;
    content->anchoredPosition = {-100, 0};
    // A flick to the left, one move a frame, then let go.
    platform.QueuePointerDown({700, 960});
    Frames(1);
    for (int i = 1; i <= 4; ++i) {
        platform.QueuePointerMove({700.f - 60.f * static_cast<float>(i), 960});
        Frames(1);
    }
    platform.QueuePointerUp({460, 960});
    Frames(1);
    Frames(3);
    const float gliding = content->anchoredPosition.x;
    Frames(1);
    // The list must still be moving by more than a unit a frame here, otherwise the stop checked
    // below would prove nothing.
    ASSERT_LT(content->anchoredPosition.x, gliding - 1);  // still gliding

    // A finger held still on the list (on the item, which takes the press).
    platform.QueuePointerDown({540, 960});
    Frames(1);
    // Taken after the frame that handles the press, as only then has the list been stopped.
    const float pressed = content->anchoredPosition.x;
    Frames(10);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, pressed);
    EXPECT_EQ(scroll->velocity(), (Vector2{0, 0}));
    // Letting go without having moved must not bring the old speed back.
    platform.QueuePointerUp({540, 960});
    Frames(5);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, pressed);
}

}  // namespace
