/*
 * Checks the small UI building blocks one by one: manager lookup, the item list that copies a
 * template, the page dots, the slider, the button and two special graphics. WidgetsTest makes a
 * bare canvas, and the list and slider fixtures extend it; they call its SetUp first because their
 * own elements hang on that canvas. Pointer events are queued and handled when a frame runs, so
 * those tests queue, run a frame and then look. The slider tests need no frame, since a new fill
 * moves the bar at once.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/CustomButton.h"
#include "game/ui/InvertedMaskImage.h"
#include "game/ui/NonDrawingGraphic.h"
#include "game/ui/PageNavigatorUI.h"
#include "game/ui/SliceSliderUI.h"
#include "game/ui/UIItemCreator.h"
#include "game/ui/UIManagerBase.h"
#include "game/ui/UIManager_Login.h"
#include "tests/game/ui/UiGameScene.h"

using namespace engine;
using namespace quorvane;

namespace {

class WidgetsTest : public ui_game_test::UiGameScene {
protected:
    void SetUp() override {
        UiGameScene::SetUp();
        canvasObject = scene().CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>();
    }
    // An element centred at `pos` inside `parent` (the canvas by default).
    GameObject* Element(const std::string& name, Vector2 pos, Vector2 size, GameObject* parent = nullptr) {
        GameObject* o = scene().CreateObject(name, parent ? parent : canvasObject);
        auto* rt = o->AddComponent<RectTransform>();
        // The anchors stay as created, at the parent's centre, so {0, 300} on the 1080 x 1920
        // canvas is the screen point (540, 1260).
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }
    GameObject* canvasObject = nullptr;
};

// These two differ in type alone, which is all GetManager has to tell them apart.
struct ManagerA : UIManagerBase {};
struct ManagerB : UIManagerBase {};

// One slot is shared by all manager types. After the first ask it holds A; asking for B searches
// and replaces it, and asking for A searches again, which makes the two searches counted below. A
// repeated ask for A is then answered from the slot. Alternating between two managers therefore
// costs a search each time.
TEST_F(WidgetsTest, GetManagerSearchesOnlyWhenTheSlotHoldsAnotherTypeOrNone) {
    auto* a = scene().CreateObject("A")->AddComponent<ManagerA>();
    auto* b = scene().CreateObject("B")->AddComponent<ManagerB>();
    const int before = UIManagerBase::SceneSearchCount();
    EXPECT_EQ(UIManagerBase::GetManager<ManagerA>(), a);  // first ask: the slot may hold a manager of an earlier run
    const int first = UIManagerBase::SceneSearchCount();
    EXPECT_EQ(UIManagerBase::GetManager<ManagerB>(), b);
    EXPECT_EQ(UIManagerBase::GetManager<ManagerA>(), a);
    EXPECT_EQ(UIManagerBase::SceneSearchCount() - first, 2);
    EXPECT_LE(first - before, 2);
    EXPECT_EQ(UIManagerBase::GetManager<ManagerA>(), a);  // asking again costs nothing
    EXPECT_EQ(UIManagerBase::SceneSearchCount() - first, 2);

    // A destroyed manager counts as none; an inactive one is not found; a failed search leaves the slot empty.
    scene().DestroyImmediate(a->gameObject());
    b->Close();
    // The slot still pointed at the destroyed A here, so null shows that it is checked before use.
    // B had been pushed out of the slot earlier, so asking for it searches the scene and passes
    // over the closed object.
    EXPECT_EQ(UIManagerBase::GetManager<ManagerA>(), nullptr);
    EXPECT_EQ(UIManagerBase::GetManager<ManagerB>(), nullptr);
    b->Open();
    EXPECT_EQ(UIManagerBase::GetManager<ManagerB>(), b);
    EXPECT_EQ(UIManagerBase::GetManager<UIManager_Login>(), nullptr);
}

class ItemCreatorTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        content = Element("Content", {0, 0}, {800, 100})->GetComponent<RectTransform>();
        // The template stands off centre and outside the content, so a copy found under the
        // content at {0, 0, 0} shows that the list sets both parent and position itself.
        GameObject* t = Element("Item", {123, 45}, {50, 50});
        tmpl = t->AddComponent<UIBase>();
        tmpl->Close();
        creator.SetData(content, tmpl);
    }
    // Fills items by opening them; remembers which were updated.
    void Update(int count) {
        // The index list covers the latest call alone, while ends is not reset and adds up over
        // the calls of a test.
        updated.clear();
        creator.UpdateItems(
            count, [&](int idx, UIBase* item) { updated.push_back(idx), item->Open(); }, [&] { ++ends; });
    }
    RectTransform* content = nullptr;
    UIBase* tmpl = nullptr;
    UIItemCreator<UIBase> creator;
    std::vector<int> updated;
    int ends = 0;
};

TEST_F(ItemCreatorTest, ListGrowsReusesAndHidesItsTail) {
    Update(3);
    ASSERT_EQ(creator.ItemCount(), 3);
    // Kept to compare pointers: a growing list must hand back the same objects for the old
    // indices, not fresh copies.
    std::vector<UIBase*> first{creator.GetItem(0), creator.GetItem(1), creator.GetItem(2)};
    EXPECT_EQ(first[0]->gameObject()->Parent(), content->gameObject());
    EXPECT_EQ(first[0]->transform().LocalPosition(), (Vector3{0, 0, 0}));
    EXPECT_NE(first[0], tmpl);
    EXPECT_FALSE(tmpl->isOpened());

    Update(5);
    EXPECT_EQ(creator.ItemCount(), 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(creator.GetItem(i), first[static_cast<size_t>(i)]);  // reused
    EXPECT_EQ(updated, (std::vector<int>{0, 1, 2, 3, 4}));

    // Shrinking closes the items past the new count but keeps them, so the count stays 5.
    Update(2);
    EXPECT_EQ(creator.ItemCount(), 5);
    const bool open[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(creator.GetItem(i)->isOpened(), open[i]) << i;

    Update(0);
    EXPECT_TRUE(updated.empty());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(creator.GetItem(i)->isOpened());
    // One end call for each Update, the one with no items included: the counts 3, 5, 2 and 0 make
    // four.
    EXPECT_EQ(ends, 4);
}

TEST_F(ItemCreatorTest, LookupsAreSafeForAnyIndexAndFindClosedItems) {
    // Set to a real item before a lookup that must fail, so that null afterwards proves the lookup
    // cleared it and did not just leave it alone.
    UIBase* item = tmpl;
    EXPECT_FALSE(creator.TryFindItem([](UIBase*) { return true; }, item));  // empty list
    EXPECT_EQ(item, nullptr);
    Update(3);
    // Items 0 and 2 stay open from the Update above, and item 1 stays closed, as the creator does
    // not reopen an item after its callback. The end callback can be left out.
    creator.UpdateItems(3, [](int idx, UIBase* it) {
        if (idx == 1) it->Close();
    });
    for (int idx : {-1, 3, 100}) {
        item = tmpl;
        EXPECT_EQ(creator.GetItem(idx), nullptr) << idx;
        EXPECT_FALSE(creator.TryGetItem(idx, item)) << idx;
        EXPECT_EQ(item, nullptr) << idx;
    }
    UIBase* closed = creator.FindItem([](UIBase* it) { return !it->isOpened(); });
    EXPECT_EQ(closed, creator.GetItem(1));
    EXPECT_TRUE(creator.TryGetItem(2, item));
    EXPECT_EQ(item, creator.GetItem(2));

    creator.CloseAllItems();
    EXPECT_EQ(creator.FindItem([](UIBase* it) { return it->isOpened(); }), nullptr);

    // An item destroyed by anything but Release is dropped with one report, and the list goes on.
    UIBase* last = creator.GetItem(2);
    scene().DestroyImmediate(creator.GetItem(1)->gameObject());
    const auto problems = Problems([&] { Update(3); });
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("item 1 was destroyed outside Release"), std::string::npos) << problems[0];
    EXPECT_EQ(updated, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(creator.ItemCount(), 3);
    EXPECT_EQ(creator.GetItem(1), last);  // the later items move up
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(creator.GetItem(i)->isOpened()) << i;
    EXPECT_TRUE(Problems([&] { Update(3); }).empty());  // reported once, mended for good
    EXPECT_EQ(updated, (std::vector<int>{0, 1, 2}));

    // An ObjectRef turns false once its object is gone, so it can still be asked after Release,
    // when a plain pointer would dangle.
    ObjectRef copy = creator.GetItem(0)->gameObject();
    creator.Release();
    EXPECT_FALSE(copy);  // destroyed at once
    EXPECT_EQ(creator.ItemCount(), 0);
    EXPECT_EQ(creator.itemTemplate(), nullptr);
    EXPECT_EQ(creator.contentRtf(), nullptr);
    EXPECT_TRUE(tmpl->gameObject());  // the template is the caller's
}

TEST_F(WidgetsTest, PageNavigatorShowsOneDotPerPageWithTheCurrentOneSelected) {
    OpenAssets(testing_support::Fixtures() / "ui");
    GameObject* root = Load("PageRow");
    ASSERT_NE(root, nullptr);
    auto* row = root->GetComponentInChildren<PageNavigatorUI>();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->itemTemplate()->isOpened());  // closed at creation
    std::vector<int> seen;
    int ends = 0;
    row->onUpdateItem = [&](int idx, PageNavigatorUI_Item* item) {
        seen.push_back(idx);
        EXPECT_EQ(item->pageNavigatorUI(), row);
    };
    row->onEndUpdateItem = [&] { ++ends; };

    // Three pages with index 1 as the current one. A closed row just keeps these values; Open then
    // draws the dots, calling the item callback in index order and the end callback once.
    row->SetData(3, 1);
    EXPECT_EQ(row->ItemCreator().ItemCount(), 0);  // no redraw before opening
    row->Open();
    ASSERT_EQ(row->ItemCreator().ItemCount(), 3);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ends, 1);
    for (int i = 0; i < 3; ++i) {
        PageNavigatorUI_Item* dot = row->ItemCreator().GetItem(i);
        EXPECT_TRUE(dot->isOpened());
        EXPECT_EQ(dot->isSelectedPage(), i == 1);
        EXPECT_EQ(dot->navigateIcon()->sprite(), i == 1 ? "Dot_On" : "Dot_Off");
        EXPECT_EQ(dot->navigateIcon()->color(), i == 1 ? dot->selectedColor() : dot->UnselectedColor());
        EXPECT_EQ(dot->navigateIcon()->gameObject(), dot->gameObject());  // wired to the copy itself
    }
    Frames(1);  // the row lays the dots out side by side
    // Three dots centred in the row, 60 apart: the outer two lie at -60 and 60 around the middle
    // one.
    EXPECT_FLOAT_EQ(row->ItemCreator().GetItem(0)->rtf()->anchoredPosition.x, -60);
    EXPECT_FLOAT_EQ(row->ItemCreator().GetItem(2)->rtf()->anchoredPosition.x, 60);

    row->SetData(2, 0);
    // Draws the open row again with the new data. Two pages leave the third dot closed but still
    // in the list, and the selection moves from index 1 to index 0.
    row->UpdateUI();
    EXPECT_EQ(row->ItemCreator().ItemCount(), 3);
    EXPECT_FALSE(row->ItemCreator().GetItem(2)->isOpened());
    EXPECT_TRUE(row->ItemCreator().GetItem(0)->isSelectedPage());
}

class SliderTest : public WidgetsTest {
protected:
    // A 200 x 100 frame with a bar inside it.
    void SetUp() override {
        WidgetsTest::SetUp();
        frameObj = Element("frame", {0, 0}, {200, 100});
        frameObj->AddComponent<Image>();
        barObj = Element("bar", {0, 0}, {50, 50}, frameObj);
        barObj->AddComponent<Image>();
        slider = frameObj->AddComponent<SliceSliderUI>();
        slider->frame = frameObj->GetComponent<Image>();
        slider->bar = barObj->GetComponent<Image>();
    }
    // The bar's edges in frame coordinates (origin lower left): left, right, bottom, top.
    std::array<float, 4> Edges() {
        // offsetMin counts from the lower left anchor and offsetMax from the upper right one. With
        // the bar's anchors on the frame's corners, an offsetMax.x of -14 means a right edge at
        // 200 - 14 = 186.
        auto* bar = barObj->GetComponent<RectTransform>();
        return {bar->offsetMin().x, 200 + bar->offsetMax().x, bar->offsetMin().y, 100 + bar->offsetMax().y};
    }
    // Turning the object off and on makes the slider lay out its bar with the fields just set,
    // without needing a new fill value.
    void Enable() {
        frameObj->SetActive(false);
        frameObj->SetActive(true);
    }
    GameObject* frameObj = nullptr;
    GameObject* barObj = nullptr;
    SliceSliderUI* slider = nullptr;
};

TEST_F(SliderTest, FillIsClampedAndMovesTheFarEdge) {
    // Values outside 0 to 1 are stored as the nearer bound: 1.7 becomes 1 and -0.2 becomes 0.
    for (auto [written, stored] : {std::pair{1.7f, 1.f}, {-0.2f, 0.f}, {0.25f, 0.25f}}) {
        slider->SetFillAmount(written);
        EXPECT_FLOAT_EQ(slider->fillAmount(), stored) << written;
    }

    slider->dir = SliceSliderUI::Direction::LeftToRight;
    slider->padding = {10, 10, 6, 8};
    slider->minCurDirPadding = 4;
    Enable();
    // The right edge runs from the left inset, 10, to 200 - 10 - 4 = 186. Half of that 176 is 88,
    // so fill 0.5 puts it at 98. The other three edges keep to their insets: the top, for one,
    // stays at 100 - 6 = 94.
    for (auto [fill, right] : {std::pair{0.f, 10.f}, {1.f, 186.f}, {0.5f, 98.f}}) {
        slider->SetFillAmount(fill);
        const auto e = Edges();
        EXPECT_FLOAT_EQ(e[1], right) << fill;
        EXPECT_FLOAT_EQ(e[0], 10) << fill;
        EXPECT_FLOAT_EQ(e[2], 8) << fill;
        EXPECT_FLOAT_EQ(e[3], 94) << fill;
    }
}

TEST_F(SliderTest, EveryDirectionMovesItsEdgeAsLaidOut) {
    // W 200, H 100; L 10, R 12, T 6, B 8; m 4. Moving edge at fill 0 and fill 1.
    slider->padding = {10, 12, 6, 8};
    slider->minCurDirPadding = 4;
    Enable();
    // The extra inset m counts at the full end, not at the empty one. Right to left, the moving
    // left edge starts at 200 - 12 = 188 and stops at 10 + 4 = 14.
    struct Case {
        SliceSliderUI::Direction dir;
        int edge;  // 0 left, 1 right, 2 bottom, 3 top
        float at0, at1;
    } cases[] = {
        {SliceSliderUI::Direction::LeftToRight, 1, 10, 200 - 12 - 4},
        {SliceSliderUI::Direction::RightToLeft, 0, 200 - 12, 10 + 4},
        {SliceSliderUI::Direction::BottomToTop, 3, 6, 100 - 6 - 4},
        {SliceSliderUI::Direction::TopToBottom, 2, 100 - 8, 8 + 4},
    };
    for (const auto& c : cases) {
        slider->dir = c.dir;
        slider->SetFillAmount(0);
        EXPECT_FLOAT_EQ(Edges()[static_cast<size_t>(c.edge)], c.at0) << static_cast<int>(c.dir);
        slider->SetFillAmount(1);
        EXPECT_FLOAT_EQ(Edges()[static_cast<size_t>(c.edge)], c.at1) << static_cast<int>(c.dir);
    }
    // A value that is none of the four directions above leaves the bar where it was.
    slider->dir = static_cast<SliceSliderUI::Direction>(7);
    const auto before = Edges();
    slider->SetFillAmount(0.5f);
    EXPECT_EQ(Edges(), before);
}

TEST_F(SliderTest, TheVerticalDirectionsMirrorEachOther) {
    // Equal insets at top and bottom: the bar grows from nothing to the same height either way.
    slider->padding = {10, 12, 8, 8};
    slider->minCurDirPadding = 4;
    Enable();
    // At fill 1 the downward bar spans 12 to 92 and the upward one 8 to 88, both 80 high. At fill
    // 0 both heights are 0, never negative.
    for (float fill : {0.f, 0.25f, 1.f}) {
        SCOPED_TRACE(fill);
        slider->dir = SliceSliderUI::Direction::TopToBottom;
        slider->SetFillAmount(fill);
        const auto down = Edges();
        slider->dir = SliceSliderUI::Direction::BottomToTop;
        slider->SetFillAmount(fill);
        const auto up = Edges();
        EXPECT_GE(up[3] - up[2], 0.f);
        EXPECT_FLOAT_EQ(up[3] - up[2], down[3] - down[2]);
        EXPECT_FLOAT_EQ(up[2], 8);          // grows from its bottom inset
        EXPECT_FLOAT_EQ(100 - down[3], 8);  // as the other grows from its top inset
    }
    EXPECT_FLOAT_EQ(Edges()[3], 100 - 8 - 4);  // full: the extra inset is kept
}

TEST_F(SliderTest, InactiveWidgetChangesNothingUntilEnabled) {
    slider->padding = {10, 10, 0, 0};
    Enable();
    slider->SetFillAmount(1);
    frameObj->SetActive(false);
    const auto before = Edges();
    // The new fill is kept while the widget is off, and the bar does not move.
    slider->SetFillAmount(0);
    EXPECT_EQ(Edges(), before);
    frameObj->SetActive(true);
    // Enabling applies the stored 0, which brings the right edge back to the left inset. The
    // direction was not set here, so this also relies on left to right being the default.
    EXPECT_FLOAT_EQ(Edges()[1], 10);
}

TEST_F(WidgetsTest, CustomButtonScalesWhilePressedAndSoundsOnEveryClick) {
    GameObject* o = Element("okBtn", {0, 0}, {200, 100});
    o->transform().SetLocalScale({2, 2, 1});
    o->AddComponent<Image>();
    auto* button = o->AddComponent<CustomButton>();
    button->useAnimation = true;
    EXPECT_EQ(button->originScale(), (Vector3{2, 2, 1}));  // taken at creation
    std::vector<std::string> soundsAtClick;
    button->onClick.AddListener([&] { soundsAtClick = Sounds(); });

    platform.QueuePointerDown({540, 960});
    Frames(1);
    // The press adds 0.05 to each axis and does not multiply: 2 becomes 2.05 and 1 becomes 1.05,
    // where a common factor would have given 1.025.
    EXPECT_EQ(o->transform().LocalScale(), (Vector3{2.05f, 2.05f, 1.05f}));
    platform.QueuePointerUp({10, 10});  // released outside: no click
    Frames(1);
    EXPECT_EQ(o->transform().LocalScale(), (Vector3{2, 2, 1}));
    EXPECT_TRUE(Sounds().empty());

    Tap({540, 960});
    EXPECT_TRUE(soundsAtClick.empty());  // listeners run before the sound
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Btn_Click_1"}));
    const float pitch = audio->Played().back().pitch;
    EXPECT_GE(pitch, 0.98f);
    EXPECT_LE(pitch, 1.02f);

    button->useAnimation = false;
    platform.QueuePointerDown({540, 960});
    Frames(1);
    EXPECT_EQ(o->transform().LocalScale(), (Vector3{2, 2, 1}));
    platform.QueuePointerUp({540, 960});
    Frames(1);
    // The earlier tap and this one. A click without the animation sounds as well, and the release
    // outside the button added nothing.
    EXPECT_EQ(Sounds().size(), 2u);

    // A scale set from outside does not survive reopening: the button goes back to the one it
    // noted at creation, 2 and not 3.
    o->transform().SetLocalScale({3, 3, 3});
    button->Close();
    button->Open();
    EXPECT_EQ(o->transform().LocalScale(), (Vector3{2, 2, 1}));
}

TEST_F(WidgetsTest, InvertedMaskImageDrawsOutsideAndNonDrawingGraphicBlocksUnseen) {
    GameObject* hole = Element("hole", {0, 0}, {100, 100});
    // Otherwise the hole's own image would catch the touch at its centre, and the first raycast
    // below would not be null.
    hole->AddComponent<Image>()->raycastTarget = false;
    hole->AddComponent<Mask>();
    GameObject* veil = Element("veil", {0, 0}, {1080, 1920}, hole);
    auto* inverted = veil->AddComponent<InvertedMaskImage>();
    EXPECT_EQ(inverted->GetMaterialForRendering().GetInt("_StencilComp"), 6);
    // The hole spans 490 to 590 across and 910 to 1010 up, so (540, 960) lies inside it and (540,
    // 1500) well beyond.
    EXPECT_EQ(ui->Raycast({540, 960}), nullptr);    // the hole lets the touch through
    EXPECT_EQ(ui->Raycast({540, 1500}), inverted);  // the veil outside it does not

    GameObject* below = Element("below", {0, 300}, {200, 200});
    below->AddComponent<Image>();
    below->AddComponent<CustomButton>();
    // Puts the button under the blocker, which is created after it and covers the whole canvas.
    // The button's centre is at (540, 1260), the point probed below.
    below->SetAsFirstSibling();
    GameObject* blocker = Element("blocker", {0, 0}, {1080, 1920});
    auto* invisible = blocker->AddComponent<NonDrawingGraphic>();
    EXPECT_EQ(ui->Raycast({540, 1260}), invisible);
    // The graphic that just won the raycast has no entry in the draw list: it takes touches
    // without being drawn.
    for (const auto& item : ui->BuildDrawList()) EXPECT_NE(item.graphic, invisible);
    Tap({540, 1260});
    EXPECT_TRUE(Sounds().empty());  // the button below never got the touch
}

}  // namespace
