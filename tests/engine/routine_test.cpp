#include <gtest/gtest.h>

#include "engine/routine/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

struct Owner : Component {
    std::vector<std::string> steps;
    bool flag = false;

    Routine Timed(float seconds) {
        steps.push_back("begin");
        co_await WaitSeconds{seconds};
        steps.push_back("after " + std::to_string(Time::frameCount()));
    }
    Routine Until() {
        co_await WaitUntil{[this] { steps.push_back("test"); return flag; }};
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
    EXPECT_EQ(owner->steps.size(), 1u);
    Time::SetTimeScale(1);
    Frames(30);
    EXPECT_EQ(owner->steps.back(), "after 160");
}

TEST_F(RoutineTest, ConditionWaitsAreTestedEveryFrameEvenWhilePaused) {
    Time::SetTimeScale(0);
    owner->StartRoutine(owner->Until());
    Frames(3);
    EXPECT_EQ(std::count(owner->steps.begin(), owner->steps.end(), "test"), 3);
    owner->flag = true;
    Frames(1);
    EXPECT_EQ(owner->steps.back(), "until done");
}

TEST_F(RoutineTest, StopsWhenItsComponentIsDeactivatedOrDisabled) {
    RoutineHandle a = owner->StartRoutine(owner->Timed(0.5f));
    owner->gameObject()->SetActive(false);
    EXPECT_FALSE(owner->IsRunning(a));
    owner->gameObject()->SetActive(true);
    RoutineHandle b = owner->StartRoutine(owner->Timed(0.5f));
    owner->SetEnabled(false);
    EXPECT_FALSE(owner->IsRunning(b));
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
    EXPECT_EQ(owner->steps[1], "parent done 2");
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnerRunsOnToItsNextWaitThenEnds) {
    RoutineHandle h = owner->StartRoutine(owner->StopsItself());
    EXPECT_FALSE(owner->IsRunning(h));
    Frames(3);
    EXPECT_EQ(owner->steps, (std::vector<std::string>{"before stop", "runs on to its wait"}));
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutines) {
    RoutineHandle h = owner->StartRoutine(owner->Timed(0.1f));
    scene().Destroy(owner->gameObject());
    Frames(30);
    EXPECT_FALSE(scene().Routines().IsRunning(h));
    EXPECT_EQ(scene().Routines().Count(), 0u);
}

}  // namespace
