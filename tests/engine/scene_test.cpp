/*
 * Checks the life of scene objects: creation, activation, destruction, handles, world transforms
 * and copies made from templates. Small components defined here note the steps the scene runs on
 * them, or where they stood at the time, and the tests compare those notes with the expected order
 * or place. Template tests parse JSON, instantiate the result and inspect the copies; the type
 * names in that JSON resolve through the registrations made next to the components. The last test
 * feeds in faulty documents and checks that the first error says what is wrong and in which file.
 */
#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Records the steps the scene runs on it.
struct Probe : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void Note(const char* step) {
        // A component added to an active object can get its first steps before the test has set
        // log, so those are dropped here and not written through a null pointer.
        if (log) log->push_back(tag + ":" + step);
    }
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

class SceneTest : public testing_support::EngineFixture {
protected:
    std::vector<std::string> log;  // outlives the scene, which is torn down after the test body
};

TEST_F(SceneTest, DestroyIsDeferredDeactivatesAtOnceAndTakesChildren) {
    GameObject* parent = scene().CreateObject("parent");
    GameObject* child = scene().CreateObject("child", parent);
    auto* p = parent->AddComponent<Probe>();
    p->log = &log, p->tag = "p";
    auto* c = child->AddComponent<Probe>();
    c->log = &log, c->tag = "c";
    // The raw pointers cannot be used once the frame has ended and the objects are gone; these
    // handles can still be asked, and then answer false.
    ObjectRef parentRef = parent, childRef = child;
    Ref<Probe> probeRef = c;
    log.clear();

    scene().Destroy(parent);
    // deactivated at once, still there until the end of the frame
    EXPECT_FALSE(parent->activeInHierarchy());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(parentRef);
    // The parent is disabled before its child.
    EXPECT_EQ(log, (std::vector<std::string>{"p:disable", "c:disable"}));
    Frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(log.back(), "p:destroy");
}

TEST_F(SceneTest, StepsOfInactiveObjectsWaitForFirstActivation) {
    GameObject* o = scene().CreateObject("o");
    // Switched off before the component is added, which holds back awake until log is set; that is
    // why this test can see the very first steps.
    o->SetActive(false);
    auto* p = o->AddComponent<Probe>();
    p->log = &log, p->tag = "x";
    Frames(1);
    EXPECT_TRUE(log.empty());
    o->SetActive(true);
    Frames(1);
    o->SetActive(false);
    o->SetActive(true);
    // Awake and start happen once. The second activation brings another enable and nothing else.
    EXPECT_EQ(log, (std::vector<std::string>{"x:awake", "x:enable", "x:start", "x:disable", "x:enable"}));
}

TEST_F(SceneTest, ZeroHandleIsNoneAndSlotReuseDoesNotRevive) {
    ObjectRef none;
    EXPECT_FALSE(none);
    GameObject* a = scene().CreateObject("a");
    ObjectRef old = a;
    // Frees the slot at once, with no frame in between, so that the next object can take it.
    scene().DestroyImmediate(a);
    GameObject* b = scene().CreateObject("b");  // takes the freed slot
    // The slot is in use again, so the handle has to tell its old occupant from the new one by
    // more than the slot's number.
    EXPECT_FALSE(old);
    EXPECT_EQ(ObjectRef(b).Get(), b);
}

TEST_F(SceneTest, WorldTransformFollowsParentRotationAndScale) {
    GameObject* parent = scene().CreateObject("parent");
    parent->transform().SetLocalPosition({1, 0, 0});
    parent->transform().SetLocalRotationZ(90);
    parent->transform().SetLocalScale({2, 2, 1});
    GameObject* child = scene().CreateObject("child", parent);
    child->transform().SetLocalPosition({1, 0, 0});
    // The child's local (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2), then
    // moved by the parent's (1, 0) to (1, 2).
    const Vector3 p = child->transform().Position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    child->transform().SetLocalRotationZ(-100);
    // 90 - 100 is -10, which is reported as 350.
    EXPECT_NEAR(child->transform().RotationZ(), 350, 1e-4);
    // Takes a world place, so the parent's move, turn and scale have to be undone to find the
    // local one.
    child->transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(child->transform().Position().x, 0, 1e-5);
    EXPECT_NEAR(child->transform().Position().y, 0, 1e-5);
}

// A component with designer fields and references inside its tree.
struct Linked : Component {
    float speed = 0;
    int count = 0;
    ObjectRef body;
    Ref<Linked> other;
    std::vector<float> steps;
    // The names given here are the keys a template uses for this component's values; a key that is
    // not among them is reported as an error.
    void VisitFields(Fields& f) override {
        f("speed", speed);
        f("count", count);
        f("body", body);
        f("other", other);
        f("steps", steps);
    }
};
// Lets a template name this component as "Linked" in its "type" entry.
ENGINE_REGISTER_COMPONENT(Linked);

TEST_F(SceneTest, TemplateCopiesAreFreshTreesWiredToThemselves) {
    const auto doc = nlohmann::json::parse(R"({"kind":"Template","root":{"name":"Unit","components":[
        {"type":"Linked","speed":2.5,"count":3,"body":"Body","other":"Body/Inner","steps":[1,2]}],
        "children":[{"name":"Body","position":[0,1],"children":[{"name":"Inner","components":[{"type":"Linked"}]}]}]}})");
    std::vector<std::string> errors;
    auto tmpl = Template::Parse(doc, "Unit.json", &errors);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list when parsing succeeds.
    ASSERT_TRUE(tmpl) << errors.front();
    // Two copies are needed to show that references are wired per copy: with one, a reference
    // shared between copies would go unnoticed.
    GameObject* a = Instantiate(*tmpl, {5, 0, 0}, 0);
    GameObject* b = Instantiate(*tmpl, {-5, 0, 0}, 0);
    auto* la = a->GetComponent<Linked>();
    auto* lb = b->GetComponent<Linked>();
    EXPECT_EQ(la->speed, 2.5f);
    EXPECT_EQ(la->count, 3);
    EXPECT_EQ(la->steps, (std::vector<float>{1, 2}));
    // The path "Body" is resolved from the root of the copy, so each copy must point to its own
    // child.
    EXPECT_EQ(la->body.Get(), a->Find("Body"));
    EXPECT_EQ(lb->body.Get(), b->Find("Body"));
    EXPECT_EQ(la->other.Get(), a->Find("Body/Inner")->GetComponent<Linked>());
    // Body stands at x 0 within the root and the root was placed at x 5.
    EXPECT_NEAR(a->Find("Body")->transform().Position().x, 5, 1e-5);
}

// Notes where its object stands in the world when its creation and activation steps run.
struct WherePlaced : Component {
    // Kept as values, since the place seen during a step could be corrected afterwards and a later
    // look would not show it.
    Vector3 awakeAt, enableAt;
    void Awake() override { awakeAt = transform().Position(); }
    void OnEnable() override { enableAt = transform().Position(); }
};
ENGINE_REGISTER_COMPONENT(WherePlaced);

TEST_F(SceneTest, CopiesUnderAParentAreInPlaceWhenTheirFirstStepsRun) {
    const auto doc = nlohmann::json::parse(
        R"({"kind":"Template","root":{"name":"Unit","position":[1,2,0],"components":[{"type":"WherePlaced"}]}})");
    auto tmpl = Template::Parse(doc, "Unit.json", nullptr);
    ASSERT_TRUE(tmpl);
    GameObject* parent = scene().CreateObject("ring");
    parent->transform().SetLocalPosition({100, 0, 0});
    struct Case {
        const char* how;
        GameObject* copy;
        Vector3 world;
    };
    // The parent stands at x 100. The template's own (1, 2) is local to it and gives 101, 2 in the
    // world, while a given world place of (5, 6) must stay as it is despite the parent.
    const Case cases[] = {
        {"template place, local to the parent", Instantiate(*tmpl, parent), {101, 2, 0}},
        {"world place given", Instantiate(*tmpl, {5, 6, 0}, 0, parent), {5, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* w = c.copy->GetComponent<WherePlaced>();
        EXPECT_EQ(c.copy->transform().Position(), c.world);
        // Placing the copy after its steps had run would pass the check above but fail here.
        EXPECT_EQ(w->awakeAt, c.world);
        EXPECT_EQ(w->enableAt, c.world);
    }
}

// Notes its start and its fixed and per-frame steps.
struct Stepper : Component {
    // Used without a null check, so it has to be set before the next frame runs; the test does so
    // in the statement that adds the component.
    std::vector<std::string>* log = nullptr;
    void Start() override { log->push_back("start"); }
    void FixedUpdate() override { log->push_back("fixed"); }
    void Update() override { log->push_back("update"); }
};

TEST_F(SceneTest, StartRunsBeforeTheFirstFixedStep) {
    Frames(1);  // 1/60 s of the 0.02 s step is held: the next frame begins with a fixed step
    scene().CreateObject("stepper")->AddComponent<Stepper>()->log = &log;
    Frames(1);
    // Two frames gather about 0.033 s, enough for one step of 0.02 s but not for two, so "fixed"
    // appears once.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "fixed", "update"}));
}

// Parsing alone finds these mistakes: no object is instantiated, so the test needs no scene or
// fixture.
TEST(TemplateParse, ReportsWhatAndWhere) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"root":{"name":"U","components":[{"type":"Nope"}]}})", "Nope: unknown component type"},
        {R"({"root":{"name":"U","components":[{"type":"Linked","speed":"fast"}]}})", "speed: expected a number"},
        {R"({"root":{"name":"U","components":[{"type":"Linked","sped":1}]}})", "sped: no such field"},
        {R"({"root":{"name":"U","components":[{"type":"Linked","body":"Missing"}]}})", "body: no object \"Missing\""},
        {R"({"root":{"name":"U","scale":"big"}})", "scale: expected"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        EXPECT_FALSE(Template::Parse(nlohmann::json::parse(c.json), "T.json", &errors)) << c.json;
        ASSERT_FALSE(errors.empty()) << c.json;
        // The first error has to carry both the place with its reason and the file name, so that
        // it can be understood by itself.
        EXPECT_NE(errors.front().find(c.fragment), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find("T.json"), std::string::npos) << errors.front();
    }
}

}  // namespace
