/*
 * Checks that UI built from data behaves like UI built in code. JSON goes through Template::Parse
 * and Instantiate onto the canvas of the shared scene, then a queued tap or UISystem::Click sets
 * off the actions wired in it. CopyObject gets the same scrutiny for references and wired targets,
 * and the UI tweens are stepped frame by frame. The log sink and the time scale are global state,
 * so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ObjectCopy.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UITween.h"
#include "tests/engine/ui/UiTestScene.h"

using namespace engine;
using nlohmann::json;

namespace {

class AuthoringTest : public ui_test::UiScene {};

// The root is stretched over the canvas with 20 pixels off each side, so it measures 1040 x 1880
// on 1080 x 1920. The label comes after the button and would lie on top of it, which is why its
// raycastTarget is off. The target "." stands for the template's root, not for the button that
// holds the entry.
const char* kPanel = R"json({"kind": "Template", "root": {
  "name": "Panel",
  "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [20, 20], "offsetMax": [-20, -20]},
                 {"type": "Image", "sprite": "Frame", "color": "#FF000080"}],
  "children": [
    {"name": "closeBtn",
     "components": [{"type": "RectTransform", "sizeDelta": [100, 100]},
                    {"type": "Image"},
                    {"type": "Button", "onClick": [{"target": ".", "call": "SetActive(false)"}]}]},
    {"name": "titleTxt", "components": [{"type": "RectTransform"}, {"type": "Label", "text": "<b>Hi</b>", "raycastTarget": false}]}
  ]}})json";

TEST_F(AuthoringTest, TemplatesAuthorElementsAndWireButtonActions) {
    std::vector<std::string> errors;
    auto t = Template::Parse(json::parse(kPanel), "panel.json", &errors);
    ASSERT_TRUE(t) << testing::PrintToString(errors);
    GameObject* panel = Instantiate(*t, canvasObject);
    auto* rt = panel->GetComponent<RectTransform>();
    EXPECT_EQ(rt->Size(), (Vector2{1040, 1880}));
    EXPECT_EQ(panel->GetComponent<Image>()->sprite(), "Frame");
    EXPECT_EQ(panel->Find("titleTxt")->GetComponent<Label>()->PlainText(), "Hi");

    // The middle of the canvas is where closeBtn lies, and its wired call hides the whole panel.
    Tap({540, 960});
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(AuthoringTest, BadEventEntriesAreReportedWithTheirPlace) {
    json doc = json::parse(kPanel);
    // A reference into doc, so each assignment to onClick below changes the document that the next
    // Parse reads.
    auto& button = doc["root"]["children"][0]["components"][2];
    struct Case {
        json onClick;
        const char* message;
    } cases[] = {
        {json::array({{{"target", "Nowhere"}, {"call", "Close"}}}),
         "onClick[0]: no object \"Nowhere\" inside the template"},
        {json::array({{{"target", "."}}}), "onClick[0]: expected {\"target\": path, \"call\": action}"},
        {json("Close"), "onClick: expected a list"},
    };
    for (const auto& c : cases) {
        button["onClick"] = c.onClick;
        std::vector<std::string> errors;
        // Each broken entry must fail the parse and give exactly one error, which names the file,
        // the object path, the component and the list index.
        EXPECT_FALSE(Template::Parse(doc, "panel.json", &errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("panel.json: Panel/closeBtn Button."), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }

    // An action the target does not offer is only known once the copy is built.
    button["onClick"] = json::array({{{"target", "titleTxt"}, {"call", "Close"}}});
    auto t = Template::Parse(doc, "panel.json", nullptr);
    ASSERT_TRUE(t);
    std::vector<std::string> problems;
    // The sink holds a reference to a local vector. It is taken off before the ASSERT below, since
    // a failing ASSERT returns from the test at once and would leave the sink pointing at a dead
    // vector.
    Log::SetSink([&](LogLevel, const std::string& line) { problems.push_back(line); });
    Instantiate(*t, canvasObject);
    Log::SetSink({});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("onClick[0]"), std::string::npos) << problems[0];
}

TEST_F(AuthoringTest, CopiesWireInnerReferencesToTheCopyAndKeepOuterOnes) {
    GameObject* outside = Element("outside", {0, 0}, {10, 10});
    GameObject* original = Element("list", {540, 960}, {400, 200});
    GameObject* inner = Element("content", {0, 0}, {800, 200}, original);
    auto* scroll = original->AddComponent<ScrollRect>();
    scroll->content = inner->GetComponent<RectTransform>();
    // The viewport lies outside the copied tree on purpose: the copy must keep pointing at this
    // very object, while content must move over to the copied child.
    scroll->viewport = outside->GetComponent<RectTransform>();
    scroll->elasticity = 0.3f;
    auto* button = original->AddComponent<Button>();
    ASSERT_TRUE(button->onClick.AddWired(inner, "SetActive(false)"));
    // Switched off before copying to show that the copy takes over the inactive state; it has to
    // be switched on again below before it is clicked.
    original->SetActive(false);

    GameObject* copy = CopyObject(original, canvasObject);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    GameObject* copiedInner = copy->Find("content");
    ASSERT_NE(copiedInner, nullptr);
    auto* copiedScroll = copy->GetComponent<ScrollRect>();
    EXPECT_EQ(copiedScroll->content.Get(), copiedInner->GetComponent<RectTransform>());
    EXPECT_EQ(copiedScroll->viewport.Get(), outside->GetComponent<RectTransform>());
    EXPECT_FLOAT_EQ(copiedScroll->elasticity, 0.3f);

    copy->SetActive(true);
    // The wired action was stored against the original's child. Only the copy's child may go off
    // here, or copies would drive the object they came from.
    EXPECT_TRUE(UISystem::Click(copy));
    EXPECT_FALSE(copiedInner->activeSelf());
    EXPECT_TRUE(inner->activeSelf());
}

TEST_F(AuthoringTest, UiTweensRunOnRealTimeWhilePausedAndDieWithTheirObject) {
    GameObject* o = Element("veil", {540, 960}, {100, 100});
    auto* image = o->GetComponent<Image>();
    image->SetColor({0, 0, 0, 0});
    image->type = Image::Type::Filled;
    Time::SetTimeScale(0);
    // SetUpdate(true) lets the tween advance although the time scale is 0. Thirty frames make up
    // the 0.5 seconds, so after 15 a linear fade from 0 to 0.5 stands at 0.25. The two tweens
    // without a set ease are checked at their end only.
    DOFade(*image, 0.5f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    DOFillAmount(*image, 0.f, 0.5f).SetUpdate(true);
    DOAnchorPosY(*o->GetComponent<RectTransform>(), 100.f, 0.5f).SetUpdate(true);
    Frames(15);
    EXPECT_NEAR(image->color().a, 0.25f, 0.01f);
    Frames(15);
    EXPECT_FLOAT_EQ(image->color().a, 0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.f);
    EXPECT_FLOAT_EQ(o->GetComponent<RectTransform>()->anchoredPosition.y, 100.f);
    // The scale is static and would stay at 0 for later tests. The next tween also needs it, as it
    // does not ask for real time.
    Time::SetTimeScale(1);

    DOColor(*image, Color::Red(), 1.f);
    scene().Destroy(o);
    // Five frames are far less than the tween's one second, so a count of 0 comes from the
    // object's destruction and not from the tween running out.
    Frames(5);  // the tween dies with the object and touches nothing
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace
