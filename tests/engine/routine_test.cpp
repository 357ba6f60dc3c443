/*
 * Checks when routines run, wait, resume and end, counted in frames. The first group starts the
 * coroutines of one component and compares the texts they leave behind, covering pausing,
 * switching off, child routines and destruction. The second group starts the same probe from
 * different places within a frame and compares the frame it resumed in with the frame it began in.
 * Time is stepped by the fixture's Frames call, and the expected counts rest on sixty frames to an
 * unscaled second. The time scale is shared static state, so it acts on every timed wait at once.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// The coroutines write into steps as they go, so a test can check the order and also that a later
// part did not run.
struct Owner : Component {
    std::vector<std::string> steps;
    bool flag = false;

    Routine Timed(float seconds) {
        steps.push_back("begin");
        co_await WaitSeconds{seconds};
        steps.push_back("after " + std::to_string(Time::frameCount()));
    }
    Routine Until() {
        // The condition notes each time it is asked, which lets a test count the checks. It reads
        // flag through this, so the component has to be alive while the wait is pending.
        co_await WaitUntil{[this] {
            steps.push_back("test");
            return flag;
        }};
        steps.push_back("until done");
    }
    Routine Child() {
        co_await NextFrame{};
        co_await NextFrame{};
        steps.push_back("child done");
    }
    Routine Parent() {
        co_await Child();
        steps.push_back("parent done " + std::to_string(Time::frameCount()));
    }
    // Stops routines from inside one that is running. The code up to the next co_await must still
    // run, so the coroutine's state cannot be released during the stop call; the text "never"
    // would show that the stop was lost.
    Routine StopsItself() {
        steps.push_back("before stop");
        StopAllRoutines();
        steps.push_back("runs on to its wait");
        co_await NextFrame{};
        steps.push_back("never");
    }
};

class RoutineTest : public testing_support::EngineFixture {
protected:
    Owner* owner = nullptr;
    void SetUp() override {
        // The base comes first, because scene() is used on the next line.
        EngineFixture::SetUp();
        owner = scene().CreateObject("owner")->AddComponent<Owner>();
    }
};

TEST_F(RoutineTest, RunsToItsFirstWaitBeforeStartReturns) {
    owner->StartRoutine(owner->Timed(1.f));
    EXPECT_EQ(owner->steps, std::vector<std::string>{"begin"});
}

TEST_F(RoutineTest, OneSecondIsSixtyFramesAndStandsStillWhilePaused) {
    owner->StartRoutine(owner->Timed(1.f));
    Frames(30);
    Time::SetTimeScale(0);
    Frames(100);
    // After 30 running and 100 paused frames there is still just "begin".
    EXPECT_EQ(owner->steps.size(), 1u);
    Time::SetTimeScale(1);
    Frames(30);
    // Paused frames add to the frame count but not to the wait: 30 + 100 + 30 gives frame 160, of
    // which 60 counted towards the second.
    EXPECT_EQ(owner->steps.back(), "after 160");
}

TEST_F(RoutineTest, ConditionWaitsAreTestedEveryFrameEvenWhilePaused) {
    Time::SetTimeScale(0);
    owner->StartRoutine(owner->Until());
    Frames(3);
    // Starting and then running three frames gives three tests, not four.
    EXPECT_EQ(std::count(owner->steps.begin(), owner->steps.end(), "test"), 3);
    owner->flag = true;
    Frames(1);
    EXPECT_EQ(owner->steps.back(), "until done");
}

TEST_F(RoutineTest, StopsWhenItsComponentIsDeactivatedOrDisabled) {
    RoutineHandle a = owner->StartRoutine(owner->Timed(0.5f));
    owner->gameObject()->SetActive(false);
    // Switching off ends the routine for good. Switching the object on again below does not bring
    // it back, as the final list of steps shows.
    EXPECT_FALSE(owner->IsRunning(a));
    owner->gameObject()->SetActive(true);
    RoutineHandle b = owner->StartRoutine(owner->Timed(0.5f));
    owner->SetEnabled(false);
    EXPECT_FALSE(owner->IsRunning(b));
    // Half a second is 30 frames, so a routine that had survived would have written its "after"
    // text well within these 60.
    Frames(60);
    EXPECT_EQ(owner->steps, (std::vector<std::string>{"begin", "begin"}));
    // a component switched off cannot start one
    EXPECT_FALSE(owner->StartRoutine(owner->Timed(0.1f)));
}

TEST_F(RoutineTest, WaitsForAChildRoutineAndResumesWhenItEnds) {
    owner->StartRoutine(owner->Parent());
    Frames(2);
    ASSERT_EQ(owner->steps.size(), 2u);
    EXPECT_EQ(owner->steps[0], "child done");
    // The child ends on its second frame and the parent goes on in that same frame; a frame lost
    // in handing over would give 3.
    EXPECT_EQ(owner->steps[1], "parent done 2");
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnerRunsOnToItsNextWaitThenEnds) {
    RoutineHandle h = owner->StartRoutine(owner->StopsItself());
    // The handle already counts as stopped when StartRoutine returns, although the body ran on
    // past the stop to its wait.
    EXPECT_FALSE(owner->IsRunning(h));
    Frames(3);
    EXPECT_EQ(owner->steps, (std::vector<std::string>{"before stop", "runs on to its wait"}));
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutines) {
    RoutineHandle h = owner->StartRoutine(owner->Timed(0.1f));
    scene().Destroy(owner->gameObject());
    Frames(30);
    // Asked through the scene, because the owner itself no longer exists after these frames.
    EXPECT_FALSE(scene().Routines().IsRunning(h));
    EXPECT_EQ(scene().Routines().Count(), 0u);
}

// Where in a frame a Routine is started, against what it waits for: the wait
// is counted from the frame it began in, wherever in that frame that was.
enum class StartedFrom { Update, FixedUpdate, Contact, Input, TweenCallback, Routine };
// The slowed wait is 0.2 s at a time scale of 0.1, which takes 2 s of unscaled time.
enum class WaitsFor { NextFrame, OneSecond, FifthOfASecondSlowed };

// Each callback reports its own place to Begin, which acts on the one place the test chose. Update
// comes every frame, so armed is cleared at the first match and the probe starts once.
struct RoutineStarter : Component, IPointerDownHandler {
    StartedFrom from = StartedFrom::Update;
    WaitsFor waits = WaitsFor::NextFrame;
    bool armed = false;
    // Zero stands for "not yet" in both, so the probe must not be started in frame 0.
    uint64_t startFrame = 0, resumedFrame = 0;

    void Begin(StartedFrom where) {
        if (!armed || where != from) return;
        armed = false;
        startFrame = Time::frameCount();
        StartRoutine(Probe());
    }
    Routine Probe() {
        if (waits == WaitsFor::NextFrame) co_await NextFrame{};
        else if (waits == WaitsFor::OneSecond) co_await WaitSeconds{1};
        else co_await WaitSeconds{0.2f};
        resumedFrame = Time::frameCount();
    }
    // Waits a frame first, so that Begin is called from a routine that has been resumed and the
    // probe is started from within another routine.
    Routine Relay() {
        co_await NextFrame{};
        Begin(StartedFrom::Routine);
    }
    void Update() override { Begin(StartedFrom::Update); }
    void FixedUpdate() override { Begin(StartedFrom::FixedUpdate); }
    void OnContactEnter(Collider2D*) override { Begin(StartedFrom::Contact); }
    void OnPointerDown(PointerEventData&) override { Begin(StartedFrom::Input); }
};

class RoutineStartTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // These systems bring the contact, the pointer press and the tween callback from which a
        // routine can be started.
        engine->AddSystem<PhysicsWorld>();
        engine->AddSystem<UISystem>();
        engine->AddSystem<TweenSystem>();
        GameObject* canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* button = scene().CreateObject("button", canvas);
        auto* rt = button->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        // Arm presses the pointer at this same point, so the press reaches the button.
        rt->anchoredPosition = {200, 300};
        rt->sizeDelta = {200, 200};
        button->AddComponent<Image>();
        starter = button->AddComponent<RoutineStarter>();
    }
    void TearDown() override {
        // The scale is static and would otherwise carry over into the next engine.
        Time::SetTimeScale(1);
        EngineFixture::TearDown();
    }
    // Brings about the event that leads to the chosen place. Update and FixedUpdate come by
    // themselves, so they fall to the default and need nothing more.
    void Arm(StartedFrom from) {
        starter->from = from;
        starter->armed = true;
        switch (from) {
            case StartedFrom::Contact: {
                // Two boxes that start to overlap on the next fixed step.
                GameObject* other = scene().CreateObject("other");
                other->transform().SetPosition(starter->transform().Position());
                other->AddComponent<BoxCollider2D>();
                starter->gameObject()->AddComponent<BoxCollider2D>();
                break;
            }
            case StartedFrom::Input: platform.QueuePointerDown({200, 300}); break;
            case StartedFrom::TweenCallback:
                Tween::DelayedCall(0, [this] { starter->Begin(StartedFrom::TweenCallback); });
                break;
            case StartedFrom::Routine: starter->StartRoutine(starter->Relay()); break;
            default: break;
        }
    }
    RoutineStarter* starter = nullptr;
};

TEST_F(RoutineStartTest, AWaitCountsFromTheFrameItBeganInWhereverThatWas) {
    struct Wait {
        WaitsFor waits;
        float timeScale;
        uint64_t frames;
    };
    // Expected frames: one for NextFrame, 60 for a second at normal speed, and 0.2 / 0.1 = 2 s, or
    // 120 frames, for the slowed wait.
    const Wait waits[] = {
        {WaitsFor::NextFrame, 1, 1}, {WaitsFor::OneSecond, 1, 60}, {WaitsFor::FifthOfASecondSlowed, 0.1f, 120}};
    const StartedFrom places[] = {StartedFrom::Update, StartedFrom::FixedUpdate,   StartedFrom::Contact,
                                  StartedFrom::Input,  StartedFrom::TweenCallback, StartedFrom::Routine};
    for (const Wait& w : waits) {
        for (StartedFrom from : places) {
            SCOPED_TRACE("wait " + std::to_string(static_cast<int>(w.waits)) + " from " +
                         std::to_string(static_cast<int>(from)));
            // Each of the 18 combinations gets a fresh engine. The framework has already called
            // SetUp once and calls TearDown once at the end, so tearing down first keeps the calls
            // paired.
            TearDown();
            SetUp();
            // Moves the frame count away from 0, which the starter reads as "not yet".
            Frames(4);
            Time::SetTimeScale(w.timeScale);
            starter->waits = w.waits;
            Arm(from);
            // 400 frames are well beyond the longest wait of 120, so a routine that never resumes
            // ends in a failed check and not in an endless loop.
            for (int i = 0; i < 400 && !starter->resumedFrame; ++i) Frames(1);
            ASSERT_NE(starter->startFrame, 0u);
            EXPECT_EQ(starter->resumedFrame, starter->startFrame + w.frames);
        }
    }
}

}  // namespace
