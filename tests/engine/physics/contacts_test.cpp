#include <functional>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Notes every contact it receives as "receiver<-other", and may act on it.
struct ContactProbe : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    std::function<void(Collider2D*)> onContact;
    void OnContactEnter(Collider2D* other) override {
        log->push_back((tag.empty() ? name() : tag) + "<-" + other->name());
        if (onContact) onContact(other);
    }
};

// Moves one unit along x on every fixed step, like a flying projectile.
struct Mover : Component {
    int steps = 0;
    void FixedUpdate() override {
        ++steps;
        Vector3 p = transform().LocalPosition();
        transform().SetLocalPosition({p.x + 1, p.y, p.z});
    }
};

// Counts the engine's fixed steps.
struct StepCounter : System {
    int steps = 0;
    void OnFixedStep() override { ++steps; }
};

class ContactsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine->AddSystem<PhysicsWorld>();
        counter = &engine->AddSystem<StepCounter>();
    }
    void TearDown() override {
        Time::SetTimeScale(1);
        EngineFixture::TearDown();
    }
    // A unit box at `at` with a probe.
    GameObject* Body(const char* name, Vector2 at, GameObject* parent = nullptr) {
        GameObject* o = scene().CreateObject(name, parent);
        o->transform().SetLocalPosition(at);
        o->AddComponent<BoxCollider2D>();
        probes.push_back(o->AddComponent<ContactProbe>());
        probes.back()->log = &log;
        return o;
    }
    // Runs frames up to the end of the frame that holds the next fixed step
    // (frames of 1/60 s never hold two steps of 0.02 s).
    void Step() {
        for (const int before = counter->steps; counter->steps == before;) Frames(1);
    }
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    std::vector<ContactProbe*> probes;
    StepCounter* counter = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(ContactsTest, EnterReachesBothSidesOnceAndAgainAfterSeparating) {
    GameObject* a = Body("a", {0, 0});
    GameObject* b = Body("b", {5, 0});
    // every active, enabled component of an object hears it; a disabled one does not
    auto* second = b->AddComponent<ContactProbe>();
    second->log = &log, second->tag = "b2";
    b->AddComponent<ContactProbe>()->SetEnabled(false);
    Step();
    EXPECT_TRUE(Take().empty());

    b->transform().SetLocalPosition({0.9f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"a<-b", "b<-a", "b2<-a"}));
    Frames(30);  // still overlapping, moving inside
    b->transform().SetLocalPosition({0.5f, 0.2f, 0});
    Frames(30);
    EXPECT_TRUE(Take().empty());

    b->transform().SetLocalPosition({3, 0, 0});
    Step();
    b->transform().SetLocalPosition({0.9f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"a<-b", "b<-a", "b2<-a"}));
    (void)a;
}

TEST_F(ContactsTest, EnterComesOnTheFixedStepThatMadeTheOverlap) {
    GameObject* target = Body("target", {0, 0});
    GameObject* shot = Body("shot", {-3, 0});
    auto* mover = shot->AddComponent<Mover>();
    int stepAtContact = -1;
    probes.back()->onContact = [&](Collider2D*) { stepAtContact = mover->steps; };
    Frames(6);
    // steps move it to -2, then -1, where its edge meets the target's
    EXPECT_EQ(stepAtContact, 2);
    EXPECT_EQ(Take(), (Log{"target<-shot", "shot<-target"}));
    (void)target;
}

TEST_F(ContactsTest, CollidersOutsideTheWorldTakeNoPartAndMakeNewContactsOnReturn) {
    enum class Off { Object, Parent, Collider };
    for (Off off : {Off::Object, Off::Parent, Off::Collider}) {
        SCOPED_TRACE(static_cast<int>(off));
        scene().Clear();
        GameObject* holder = scene().CreateObject("holder");
        Body("a", {0, 0});
        GameObject* b = Body("b", {0.5f, 0}, holder);
        auto setIn = [&](bool in) {
            if (off == Off::Object) b->SetActive(in);
            if (off == Off::Parent) holder->SetActive(in);
            if (off == Off::Collider) b->GetComponent<BoxCollider2D>()->SetEnabled(in);
        };
        setIn(false);
        Frames(10);
        EXPECT_TRUE(Take().empty());

        setIn(true);
        Step();
        EXPECT_EQ(Take(), (Log{"a<-b", "b<-a"}));

        // out and back between two fixed steps is a new contact too
        setIn(false);
        setIn(true);
        Step();
        EXPECT_EQ(Take(), (Log{"a<-b", "b<-a"}));
    }
}

TEST_F(ContactsTest, NothingIsReportedWhileTheGameClockIsPaused) {
    Body("a", {0, 0});
    Body("b", {0.5f, 0});
    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_TRUE(Take().empty());
    Time::SetTimeScale(1);
    Step();
    EXPECT_EQ(Take(), (Log{"a<-b", "b<-a"}));
}

TEST_F(ContactsTest, HandlersMayDestroyAndAddColliders) {
    struct Case {
        const char* what;
        std::function<void(Scene&, GameObject* self, Collider2D* other)> act;
        Log firstStep, nextStep;
    };
    const Case cases[] = {
        // the victims are gone before their own turn comes
        {"destroys the other", [](Scene& s, GameObject*, Collider2D* o) { s.Destroy(o->gameObject()); },
         Log{"killer<-v1", "killer<-v2"}, Log{}},
        {"destroys the other at once",
         [](Scene& s, GameObject*, Collider2D* o) { s.DestroyImmediate(o->gameObject()); },
         Log{"killer<-v1", "killer<-v2"}, Log{}},
        // a shot that ends itself on its first contact makes no second one
        {"destroys itself", [](Scene& s, GameObject* self, Collider2D*) { s.Destroy(self); }, Log{"killer<-v1"}, Log{}},
        {"deactivates itself", [](Scene&, GameObject* self, Collider2D*) { self->SetActive(false); }, Log{"killer<-v1"},
         Log{}},
        // a collider added during the dispatch joins on the next step; being
        // the newest collider, its pairs are reported from the other side first
        {"adds a collider",
         [](Scene&, GameObject* self, Collider2D*) {
             if (!self->GetComponent<CircleCollider2D>()) self->AddComponent<CircleCollider2D>();
         },
         Log{"killer<-v1", "v1<-killer", "killer<-v2", "v2<-killer"},
         Log{"v1<-killer", "killer<-v1", "v2<-killer", "killer<-v2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene().Clear();
        GameObject* killer = Body("killer", {0, 0});
        probes.back()->onContact = [&, killer](Collider2D* other) { c.act(scene(), killer, other); };
        Body("v1", {0.8f, 0});
        Body("v2", {-0.8f, 0});
        Step();
        EXPECT_EQ(Take(), c.firstStep);
        Step();
        EXPECT_EQ(Take(), c.nextStep);
    }
}

TEST_F(ContactsTest, LayerMasksFilterPairs) {
    struct Case {
        int layerA, maskA, layerB, maskB;
        bool contact;
    };
    const Case cases[] = {
        {0, -1, 0, -1, true},              // defaults: everything meets
        {1, ~(1 << 2), 2, -1, false},      // a leaves out b's layer
        {1, -1, 2, ~(1 << 1), false},      // b leaves out a's layer
        {1, 1 << 2, 2, 1 << 1, true},      // each names the other
        {31, 1 << 31, 31, 1 << 31, true},  // the top layer
        {3, 1 << 3, 3, 0, false},          // a mask of nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layerA << "/" << c.maskA << " " << c.layerB << "/" << c.maskB);
        scene().Clear();
        auto* a = Body("a", {0, 0})->GetComponent<BoxCollider2D>();
        auto* b = Body("b", {0.5f, 0})->GetComponent<BoxCollider2D>();
        a->layer = c.layerA, a->collidesWith = c.maskA;
        b->layer = c.layerB, b->collidesWith = c.maskB;
        Step();
        EXPECT_EQ(Take(), c.contact ? (Log{"a<-b", "b<-a"}) : Log{});
    }
}

TEST_F(ContactsTest, CollidersOfOneObjectDoNotMeetEachOther) {
    GameObject* a = Body("a", {0, 0});
    a->AddComponent<CircleCollider2D>();
    Step();
    EXPECT_TRUE(Take().empty());
}

}  // namespace

namespace {

TEST_F(ContactsTest, TouchingAnswersThePairsTheLatestStepFound) {
    PhysicsWorld* world = engine->GetSystem<PhysicsWorld>();
    ASSERT_TRUE(world);
    GameObject* a = Body("a", {0, 0});
    GameObject* b = Body("b", {0.5f, 0});
    GameObject* far = Body("far", {9, 0});
    auto collider = [](GameObject* o) -> const Collider2D& { return *o->GetComponent<BoxCollider2D>(); };
    // a handler of this step makes a collider right over a: it overlaps, but the step never looked at it
    GameObject* made = nullptr;
    bool seenDuring = true, madeSeenDuring = true;
    probes[0]->onContact = [&](Collider2D*) {
        if (made) return;
        made = scene().CreateObject("made");
        made->AddComponent<BoxCollider2D>();
        seenDuring = world->Touching(collider(a), collider(b));
        madeSeenDuring = world->Touching(collider(a), collider(made));
    };
    Step();
    ASSERT_TRUE(made);
    EXPECT_TRUE(seenDuring);
    EXPECT_FALSE(madeSeenDuring);
    EXPECT_TRUE(world->Touching(collider(b), collider(a)));  // either order
    EXPECT_FALSE(world->Touching(collider(a), collider(far)));
    Step();
    EXPECT_TRUE(world->Touching(collider(made), collider(a)));
    b->transform().SetLocalPosition({5, 0, 0});
    Step();
    EXPECT_FALSE(world->Touching(collider(a), collider(b)));
}

}  // namespace
