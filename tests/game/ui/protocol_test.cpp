/*
 * Drives the UI through JSON requests: a command is looked up by name in SimHooks, run, and its
 * reply and the resulting state are checked. The fixture loads the canvas and adds one extra
 * button behind it, so a test can tell a touch that reached the game from one the overlay took.
 * Run sends a request and State collects the state report. Both read the live scene, so an overlay
 * call made between two requests shows in the next reply.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/root/SimHooks.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/game/ui/UiGameScene.h"

using namespace engine;
using namespace quorvane;
using nlohmann::json;

namespace {

class ProtocolTest : public ui_game_test::UiGameScene {
protected:
    void SetUp() override {
        UiGameScene::SetUp();
        canvas = LoadCanvas();
        ASSERT_NE(canvas, nullptr);
        GameObject* game = scene().CreateObject("gameBtn", canvas);
        // First in sibling order means drawn under the rest of the canvas, so an open screen lock
        // covers this button.
        game->SetAsFirstSibling();
        auto* rt = game->AddComponent<RectTransform>();
        // Anchored at the lower left corner, so the anchored position is also the canvas pixel:
        // centre (200, 300), reaching from 100 to 300 across and from 200 to 400 up.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = {200, 300};
        rt->sizeDelta = {200, 200};
        game->AddComponent<Image>();
        game->AddComponent<CustomButton>()->onClick.AddListener([this] { ++gameClicks; });
    }
    json Run(const json& req) {
        const SimHooks::Command* command = SimHooks::FindCommand(req["cmd"].get<std::string>());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return no value and cannot
        // stand in a function that returns json. An unknown command fails the test and yields a
        // null reply.
        EXPECT_NE(command, nullptr);
        return command ? (*command)(req) : json();
    }
    json State() {
        json s = json::object();
        SimHooks::WriteState(s);
        return s;
    }
    GameObject* canvas = nullptr;
    int gameClicks = 0;
};

TEST_F(ProtocolTest, TapReachesTheUiAndTheGameAlikeUnlessTheLockSwallowsIt) {
    json r = Run({{"cmd", "tap"}, {"x", 200}, {"y", 300}});
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["hit"], "gameBtn");
    EXPECT_EQ(gameClicks, 1);
    EXPECT_TRUE(Input::PointerDown());  // the game's input saw the same touch
    EXPECT_EQ(Input::PointerPosition(), (Vector2{200, 300}));

    // The lock lies over the button, so the same tap now hits the lock's background and the click
    // count stays at 1.
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    r = Run({{"cmd", "tap"}, {"x", 200}, {"y", 300}});
    EXPECT_EQ(r["hit"], "BackgroundImg");
    EXPECT_EQ(gameClicks, 1);

    UIManager_Overlay::HideScreenLockUI();
    r = Run({{"cmd", "tap"}});  // the canvas centre: nothing of the UI there
    EXPECT_EQ(r["hit"], nullptr);
    EXPECT_EQ(Input::PointerPosition(), (Vector2{540, 960}));
}

TEST_F(ProtocolTest, TapTakesCanvasPixelsWhateverTheScreenSize) {
    // Half the 1080 x 1920 canvas each way: canvas pixel (200, 300) becomes screen pixel (100,
    // 150), and the tap still hits the same button.
    platform.SetScreenSize(540, 960);
    json r = Run({{"cmd", "tap"}, {"x", 200}, {"y", 300}});
    EXPECT_EQ(r["hit"], "gameBtn");
    EXPECT_EQ(Input::PointerPosition(), (Vector2{100, 150}));
}

TEST_F(ProtocolTest, BadTapsAreErrors) {
    // x and y come as a pair of numbers or not at all, and must lie on the canvas: with a height
    // of 1920, a y of 1921 is refused.
    struct Case {
        json req;
        const char* error;
    } cases[] = {
        {{{"cmd", "tap"}, {"x", 10}}, "give both \"x\" and \"y\", or neither"},
        {{{"cmd", "tap"}, {"x", "left"}, {"y", 10}}, "\"x\" and \"y\" must be numbers (canvas pixels)"},
        {{{"cmd", "tap"}, {"x", -1}, {"y", 10}}, "is outside the canvas"},
        {{{"cmd", "tap"}, {"x", 10}, {"y", 1921}}, "is outside the canvas"},
    };
    const uint64_t frame = Time::frameCount();
    for (const auto& c : cases) {
        const json r = Run(c.req);
        EXPECT_EQ(r["ok"], false) << c.req;
        EXPECT_NE(r.value("error", "").find(c.error), std::string::npos) << r;
    }
    EXPECT_EQ(Time::frameCount(), frame);  // no frame ran
}

TEST_F(ProtocolTest, ClickPressesTheFirstActiveButtonOfThatName) {
    // yesBtn exists but its box is closed, so it is "not active". titleTxt exists without being a
    // button and gets the same answer as a name found nowhere.
    struct Case {
        json req;
        const char* error;
    } errors[] = {
        {{{"cmd", "click"}, {"name", "yesBtn"}}, "button \"yesBtn\" is not active"},
        {{{"cmd", "click"}, {"name", "titleTxt"}}, "no button named \"titleTxt\""},
        {{{"cmd", "click"}, {"name", "nothing"}}, "no button named \"nothing\""},
        {{{"cmd", "click"}}, "\"name\" must be the name of a scene object"},
    };
    for (const auto& c : errors) {
        const json r = Run(c.req);
        EXPECT_EQ(r["ok"], false);
        EXPECT_EQ(r.value("error", ""), c.error);
    }

    int yes = 0;
    UIManager_Overlay::ShowMessageBoxUI("t", "m", "OK", [&] { ++yes; });
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);  // a click goes to the button itself, lock or not
    const uint64_t frame = Time::frameCount();
    const json r = Run({{"cmd", "click"}, {"name", "yesBtn"}});
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(yes, 1);
    // One click costs one frame, which has already run when the reply comes back.
    EXPECT_EQ(Time::frameCount(), frame + 1);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Btn_Click_1"}));
}

TEST_F(ProtocolTest, FindReportsWhatTheElementShows) {
    UIManager_Overlay::ShowMessageBoxUI("Notice", "Hello", "OK", {});
    json title = Run({{"cmd", "find"}, {"name", "titleTxt"}});
    EXPECT_EQ(title["found"], true);
    EXPECT_EQ(title["active"], true);
    EXPECT_EQ(title["text"], "Notice");
    // The title sits 260 above the canvas centre (540, 960), so position gives y as 1220 while
    // anchoredPosition gives the offset alone.
    EXPECT_EQ(title["position"], json::array({540, 960 + 260, 0}));
    EXPECT_EQ(title["anchoredPosition"], json::array({0, 260}));
    EXPECT_FALSE(title.contains("sprite"));

    json image = Run({{"cmd", "find"}, {"name", "flashImage"}});
    // The object's own flag is on but a parent is off: active depends on the parents too,
    // activeSelf does not.
    EXPECT_EQ(image["active"], false);
    EXPECT_EQ(image["activeSelf"], true);
    EXPECT_EQ(image["color"], json::array({1, 1, 1, 0}));
    EXPECT_EQ(image["sprite"], "");
    EXPECT_FALSE(image.contains("text"));
    EXPECT_FALSE(image.contains("fillAmount"));

    // A name that matches nothing is a valid question answered with found false; a name that is
    // not a string is a bad request.
    EXPECT_EQ(Run({{"cmd", "find"}, {"name", "Nope"}}), (json{{"ok", true}, {"found", false}}));
    EXPECT_EQ(Run({{"cmd", "find"}, {"name", 3}})["ok"], false);
}

TEST_F(ProtocolTest, FindReadsWhereTheLayoutPutsAnElementWithoutMovingIt) {
    // The anchored position changed since the last layout (as a tween of it does).
    GameObject* game = scene().FindByName("gameBtn");
    auto* rt = game->GetComponent<RectTransform>();
    // Brings the Transform in line with the layout first, so the change on the next line is the
    // one thing it does not know yet.
    rt->Sync();
    rt->anchoredPosition = {250, 420};
    const Vector3 before = game->transform().LocalPosition();
    const json found = Run({{"cmd", "find"}, {"name", "gameBtn"}});
    EXPECT_EQ(found["position"], json::array({250, 420, 0}));
    EXPECT_EQ(found["anchoredPosition"], json::array({250, 420}));
    EXPECT_EQ(game->transform().LocalPosition(), before);  // code that reads the Transform sees what it saw
}

TEST_F(ProtocolTest, FindAndClickTakeAPathWherePartNamesRepeat) {
    // Another panel with a close button of the same name, before the overlay in hierarchy order.
    GameObject* panel = scene().CreateObject("TutorialUI", canvas);
    panel->SetAsFirstSibling();
    panel->AddComponent<RectTransform>();
    GameObject* close = scene().CreateObject("closeBtn", panel);
    close->AddComponent<RectTransform>();
    close->AddComponent<Image>();
    int closes = 0;
    close->AddComponent<CustomButton>()->onClick.AddListener([&] { ++closes; });

    const std::string overlayClose = "Canvas/UIManager_Overlay/MessageBoxUI/Frame/closeBtn";
    EXPECT_EQ(Run({{"cmd", "find"}, {"name", "closeBtn"}})["path"], "Canvas/TutorialUI/closeBtn");
    struct Case {
        const char* path;
        // The full path the reply must give; null means the request succeeds with found false.
        json found;
    };
    const Case finds[] = {
        {"UIManager_Overlay/MessageBoxUI/closeBtn", overlayClose},  // names in between left out
        {"Frame/closeBtn", overlayClose},                           // a suffix of the full path
        {"Canvas/UIManager_Overlay/MessageBoxUI/Frame/closeBtn", overlayClose},
        {"TutorialUI/closeBtn", "Canvas/TutorialUI/closeBtn"},
        {"MessageBoxUI/UIManager_Overlay/closeBtn", nullptr},  // names out of order
        {"Nowhere/closeBtn", nullptr},
    };
    for (const auto& c : finds) {
        SCOPED_TRACE(c.path);
        const json r = Run({{"cmd", "find"}, {"name", c.path}});
        EXPECT_EQ(r["ok"], true);
        EXPECT_EQ(r["found"], !c.found.is_null());
        if (!c.found.is_null()) { EXPECT_EQ(r["path"], c.found); }
    }
    // Both close buttons lie under Canvas, so this path fits two objects and is refused, whereas
    // the bare name above simply took the first in hierarchy order.
    const json both = Run({{"cmd", "find"}, {"name", "Canvas/closeBtn"}});
    EXPECT_EQ(both["ok"], false);
    EXPECT_NE(both.value("error", "").find("fits 2 objects"), std::string::npos) << both;

    // The box was never opened, so its button is found but refused. The error repeats the path as
    // it was asked, not the full one.
    EXPECT_EQ(Run({{"cmd", "click"}, {"name", "MessageBoxUI/closeBtn"}})["error"],
              "button \"MessageBoxUI/closeBtn\" is not active");
    EXPECT_EQ(Run({{"cmd", "click"}, {"name", "Canvas/closeBtn"}})["ok"], false);
    EXPECT_EQ(Run({{"cmd", "click"}, {"name", "Frame/titleTxt"}})["error"], "no button at \"Frame/titleTxt\"");
    EXPECT_EQ(Run({{"cmd", "click"}, {"name", "TutorialUI/closeBtn"}})["ok"], true);
    EXPECT_EQ(closes, 1);
}

TEST_F(ProtocolTest, StateShowsTheOverlayAndTheOpenPanels) {
    json s = State();
    EXPECT_EQ(s["overlay"]["screenLock"], (json{{"open", false}, {"message", ""}}));
    EXPECT_EQ(s["overlay"]["messageBox"]["open"], false);
    EXPECT_EQ(s["openPanels"], json::array());

    UIManager_Overlay::ShowScreenLockUI(0, 0.3f);
    UIManager_Overlay::SetScreenLockUIMessage("Signing in");
    UIManager_Overlay::ShowMessageBoxUI(
        "Notice", "Update?", "Update", [] {}, "Later", [] {});
    s = State();
    EXPECT_EQ(s["overlay"]["screenLock"], (json{{"open", true}, {"message", "Signing in"}}));
    EXPECT_EQ(s["overlay"]["messageBox"], (json{{"open", true},
                                                {"title", "Notice"},
                                                {"message", "Update?"},
                                                {"yes", "Update"},
                                                {"no", "Later"},
                                                {"close", false}}));
    // The lock was shown before the box yet is listed after it, so this list does not follow the
    // order of opening.
    EXPECT_EQ(s["openPanels"], (json::array({"MessageBoxUI", "ScreenLockUI"})));

    // With the canvas gone there is no overlay to describe, and the report holds null in its place
    // instead of failing.
    scene().DestroyImmediate(canvas);
    EXPECT_EQ(State()["overlay"], nullptr);
}

}  // namespace
