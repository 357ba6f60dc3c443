#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

struct StepCounter : Component {
    int fixedSteps = 0;
    float gameSeconds = 0, realSeconds = 0;
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override {
        gameSeconds += Time::deltaTime();
        realSeconds += Time::unscaledDeltaTime();
    }
};

class TimeTest : public testing_support::EngineFixture {};

TEST_F(TimeTest, FixedStepsFollowGameTime) {
    struct Case {
        float scale;
        int frames;
        int steps;
    };
    const Case cases[] = {
        {1.f, 6, 5},  // 0.1 s of game time holds five steps of 0.02 s
        {1.f, 60, 50},
        {0.f, 60, 0},     // paused: no step at all
        {0.1f, 120, 10},  // slow motion: one step every twelve frames
    };
    for (const auto& c : cases) {
        GameObject* o = scene().CreateObject("counter");
        auto* counter = o->AddComponent<StepCounter>();
        Time::SetTimeScale(c.scale);
        Frames(c.frames);
        EXPECT_EQ(counter->fixedSteps, c.steps) << "scale " << c.scale;
        EXPECT_NEAR(counter->gameSeconds, c.frames / 60.f * c.scale, 1e-4) << "scale " << c.scale;
        EXPECT_NEAR(counter->realSeconds, c.frames / 60.f, 1e-4) << "scale " << c.scale;
        scene().DestroyImmediate(o);
        Time::SetTimeScale(1);
        Frames(30);  // half a second at scale 1 keeps the next case starting on a whole step
    }
}

}  // namespace
