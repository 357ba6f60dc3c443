// Particle emitters: burst rules, limits, lifetimes, motion, simulation space,
// life curves, reading and writing the live particles, death sub-emitters,
// play and stop with children, the paused clock, and no allocation per frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "engine/time/Time.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/EngineFixture.h"

using testing_support::g_allocations;

namespace {

using engine::ParticleSystem;
using engine::Vector3;

// The time scale is set through static calls, so it is put back to 1 on both sides of each test;
// the paused-clock test leaves it at 0 and relies on this.
class ParticlesTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Time::SetTimeScale(1);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        EngineFixture::TearDown();
    }
    // An emitter made as a template makes one: its fields are set before it is first active.
    ParticleSystem* Emitter(const std::function<void(ParticleSystem&)>& setUp, engine::GameObject* parent = nullptr) {
        // With a parent given, the emitter becomes its child, which is what makes it play and stop
        // along with the parent's emitter.
        engine::GameObject* o = scene().CreateObject("ps", parent);
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        // Particles stand still unless a test asks for speed. This has to come before setUp, which
        // may overwrite it. Giving the same number twice leaves no spread to the value.
        ps->main.startSpeed = {0, 0};
        setUp(*ps);
        o->SetActive(true);
        return ps;
    }
    // The default probability of 1 makes each cycle certain, so counts can be compared exactly.
    static ParticleSystem::Burst Burst(float time, int count, int cycles, float interval, float probability = 1) {
        ParticleSystem::Burst b;
        b.time = time, b.count = count, b.cycles = cycles, b.interval = interval, b.probability = probability;
        return b;
    }
};

// Frames last 1/60 s and a burst falls in the frame whose end reaches its time: at intervals of
// 0.05 s the bursts come in frames 1, 3, 6, 9 and 12. With a limit of 6, bursts of 4 give 4, then
// 6, and the third adds nothing.
TEST_F(ParticlesTest, BurstRulesEmitOnTheirTimesUpToTheLimit) {
    struct Case {
        const char* name;
        ParticleSystem::Burst burst;
        int maxParticles;
        std::vector<int> countAfterFrames;  // after frames 1, 2, 3 ... (time 0 falls in the first frame)
    } cases[] = {
        {"one every 0.05 s", Burst(0, 1, 5, 0.05f), 10, {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5}},
        {"three at once", Burst(0, 3, 1, 0.01f), 10, {3, 3, 3}},
        {"from 0.1 s", Burst(0.1f, 2, 2, 0.05f), 10, {0, 0, 0, 0, 0, 2, 2, 2, 4, 4}},
        {"up to the limit", Burst(0, 4, 3, 0.05f), 6, {4, 4, 6, 6, 6, 6, 6}},
        {"never, at probability 0", Burst(0, 4, 3, 0.05f, 0), 10, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = Emitter([&](ParticleSystem& p) {
            // Far longer than the longest case, 15 frames or 0.25 s, so that no death changes the
            // counts.
            p.main.startLifetime = {5, 5};
            p.main.maxParticles = c.maxParticles;
            p.emission.bursts = {c.burst};
        });
        ps->Play();
        for (size_t i = 0; i < c.countAfterFrames.size(); ++i) {
            Frames(1);
            EXPECT_EQ(ps->particleCount(), c.countAfterFrames[i]) << "after frame " << i + 1;
        }
        // Removes the emitter and lets a frame pass before the next case makes its own.
        scene().Destroy(ps->gameObject());
        Frames(1);
    }
}

TEST_F(ParticlesTest, ProbabilityThinsABurstAndRateOverTimeEmitsSteadily) {
    ParticleSystem* ps = Emitter([](ParticleSystem& p) {
        p.main.startLifetime = {50, 50};
        p.main.duration = 60;
        p.main.maxParticles = 1000;
        p.emission.bursts = {Burst(0, 1, 400, 0.01f, 0.5f)};
    });
    ps->Play();
    Frames(300);
    EXPECT_GT(ps->particleCount(), 150);
    EXPECT_LT(ps->particleCount(), 250);

    ParticleSystem* rate = Emitter([](ParticleSystem& p) {
        p.main.startLifetime = {50, 50};
        p.main.duration = 10;
        p.emission.rateOverTime = 30;
    });
    rate->Play();
    Frames(60);
    // 60 frames are 1 s, so a rate of 30 gives 30 particles; the one to spare covers a fraction
    // carried over at a frame's edge.
    EXPECT_NEAR(rate->particleCount(), 30, 1);
}

TEST_F(ParticlesTest, ParticlesMoveWithSpeedAndGravityAndDieAtTheEndOfTheirLife) {
    ParticleSystem* ps = Emitter([](ParticleSystem& p) {
        // The emitter's own run ends long before its particle does, so that IsAlive at the end
        // depends on the particle alone.
        p.main.duration = 0.1f;
        p.main.startLifetime = {0.5f, 0.5f};
        p.main.startSpeed = {6, 6};
        p.shape.arc = 0;  // straight up
        p.shape.angle = 90;
        p.main.gravityModifier = 1;
        p.emission.bursts = {Burst(0, 1, 1, 0.01f)};
    });
    ps->Play();
    // Ages are counted from the end of this frame, so the 12 frames that follow are exactly 0.2 s
    // of life.
    Frames(1);  // born this frame, at the emitter
    ASSERT_EQ(ps->particleCount(), 1);
    Frames(12);  // 0.2 s of flight: up 6 t - 9.81 t^2 / 2
    const engine::Particle p = ps->LiveParticles()[0];
    // 1.2 up less 0.196 of fall gives about 1.004; the tolerance leaves room for the error of
    // moving in steps of a frame.
    EXPECT_NEAR(p.position.y, 6 * 0.2f - 9.81f * 0.02f, 0.06f);
    EXPECT_NEAR(p.position.x, 0, 1e-4f);
    EXPECT_NEAR(p.startLifetime - p.remainingLifetime, 0.2f, 1e-4f);
    // 29 frames of age are 0.483 s, still under the life of 0.5 s; two more make 0.517 s. The
    // exact end at frame 30 is stepped over.
    Frames(17);
    EXPECT_EQ(ps->particleCount(), 1);
    Frames(2);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesTest, LocalParticlesMoveWithTheirObjectWorldParticlesStay) {
    for (bool world : {false, true}) {
        SCOPED_TRACE(world ? "world" : "local");
        ParticleSystem* ps = Emitter([&](ParticleSystem& p) {
            p.main.startLifetime = {5, 5};
            p.main.simulateInWorldSpace = world;
            p.emission.bursts = {Burst(0, 1, 1, 0.01f)};
        });
        // Moved before Play, so that the particle is born at (1, 1, 0); the second move then tells
        // the two spaces apart. Speed is 0, which allows an exact comparison.
        ps->transform().SetPosition({1, 1, 0});
        ps->Play();
        Frames(1);
        ps->transform().SetPosition({4, 5, 0});
        Frames(1);
        const Vector3 at = ps->WorldPosition(ps->LiveParticles()[0]);
        EXPECT_EQ(at, world ? Vector3(1, 1, 0) : Vector3(4, 5, 0));
    }
}

TEST_F(ParticlesTest, SizeAndColourFollowTheLifeCurves) {
    ParticleSystem* ps = Emitter([](ParticleSystem& p) {
        p.main.startLifetime = {1, 1};
        p.main.startSize = {2, 2};
        p.main.startColor = engine::Color(1, 0.5f, 0, 1);
        // Both start colours are the same, so a choice between them cannot change the result.
        p.main.startColor2 = p.main.startColor;
        p.sizeOverLifetime = {1, 0};
        p.colorOverLifetime.start = engine::Color::White();
        p.colorOverLifetime.end = engine::Color(1, 1, 1, 0);
        p.emission.bursts = {Burst(0, 1, 1, 0.01f)};
    });
    ps->Play();
    Frames(1);
    // Run apart from the birth frame, so that the age is 30/60 s, half of the 1 s life.
    Frames(30);  // half its life gone
    const engine::Particle& p = ps->LiveParticles()[0];
    // The curve from 1 to 0 stands at 0.5 and scales the start size: 2 x 0.5 = 1.
    EXPECT_NEAR(ps->CurrentSize(p), 1.f, 0.01f);
    const engine::Color c = ps->CurrentColor(p);
    // The life colour multiplies the start colour: green stays 0.5 x 1 while alpha becomes 1 x
    // 0.5.
    EXPECT_NEAR(c.g, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 0.01f);
}

TEST_F(ParticlesTest, WrittenBackParticlesReplaceTheLiveOnesAndTheDeadLeave) {
    ParticleSystem* ps = Emitter([](ParticleSystem& p) {
        p.main.startLifetime = {5, 5};
        p.main.maxParticles = 4;
        p.emission.bursts = {Burst(0, 3, 1, 0.01f)};
    });
    ps->Play();
    Frames(1);
    // One slot more than there are live particles; the returned count, not the buffer's size,
    // tells how many entries are filled.
    std::vector<engine::Particle> buffer(4);
    const int n = ps->GetParticles(buffer);
    ASSERT_EQ(n, 3);
    buffer[0].position = {7, 7, 0};
    buffer[1].remainingLifetime = 0;  // killed: no death sub-emitters for it
    // Passes n, so the unused fourth slot is not taken for a particle. The entry with no life left
    // is dropped, which brings three down to two, and the moved one stays first.
    ps->SetParticles(buffer, n);
    ASSERT_EQ(ps->particleCount(), 2);
    EXPECT_EQ(ps->LiveParticles()[0].position, Vector3(7, 7, 0));
    std::vector<engine::Particle> small(1);
    EXPECT_EQ(ps->GetParticles(small), 1);  // never more than the buffer holds
}

TEST_F(ParticlesTest, DeathSubEmittersEmitWhereAParticleDiesAndDoNotPlayWithTheParent) {
    // Both emitters below are children of the first; being listed in subEmittersDeath is the one
    // thing that keeps `sub` from playing with it.
    ParticleSystem* sub = nullptr;
    ParticleSystem* ps = Emitter([](ParticleSystem& p) {
        p.main.startLifetime = {0.1f, 0.1f};
        p.main.startSpeed = {30, 30};
        p.shape.arc = 0;
        p.shape.angle = 0;  // to the right
        p.main.simulateInWorldSpace = true;
        p.emission.bursts = {Burst(0, 1, 1, 0.01f)};
    });
    sub = Emitter(
        [](ParticleSystem& p) {
            p.main.startLifetime = {5, 5};
            p.main.simulateInWorldSpace = true;
            p.emission.bursts = {Burst(0, 3, 1, 0.01f)};
        },
        ps->gameObject());
    ParticleSystem* child = Emitter(
        [](ParticleSystem& p) {
            p.main.startLifetime = {5, 5};
            p.emission.bursts = {Burst(0, 2, 1, 0.01f)};
        },
        ps->gameObject());
    // Set before Play, which has to know the sub-emitters in order to pass them over when it
    // starts the children.
    ps->subEmittersDeath = {sub};
    ps->Play();
    EXPECT_TRUE(child->IsEmitting());  // children play with their parent
    EXPECT_FALSE(sub->IsEmitting());   // sub-emitters wait for deaths
    Frames(1);
    EXPECT_EQ(sub->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 2);
    // The 0.1 s of life are 6 frames after birth, and one more is allowed for rounding. At speed
    // 30 the particle covers 3 units, or 0.5 in a frame, hence the tolerance of 0.6. The three new
    // particles have no speed and stay where it died.
    Frames(7);  // the particle dies after 0.1 s, some 3 units to the right
    EXPECT_EQ(ps->particleCount(), 0);
    ASSERT_EQ(sub->particleCount(), 3);
    EXPECT_NEAR(sub->LiveParticles()[0].position.x, 3.f, 0.6f);

    ps->Stop(true, true);  // stop with children, clearing them
    EXPECT_FALSE(child->IsEmitting());
    EXPECT_EQ(child->particleCount(), 0);
    // Though it did not start with the parent, the sub-emitter is cleared with it like any other
    // child.
    EXPECT_EQ(sub->particleCount(), 0);
}

// After 4 frames (0.067 s) two of the four bursts have come and two are still due, so a clock that
// kept running would show up as new particles as well as in movement and age.
TEST_F(ParticlesTest, NothingMovesOrAgesWhileTheGameClockIsPaused) {
    ParticleSystem* ps = Emitter([](ParticleSystem& p) {
        p.main.startLifetime = {1, 1};
        p.main.startSpeed = {5, 5};
        p.emission.bursts = {Burst(0, 2, 4, 0.05f)};
    });
    ps->Play();
    Frames(4);
    // A copy, because LiveParticles gives access to the emitter's current particles, which the
    // frames below could change.
    const std::vector<engine::Particle> before(ps->LiveParticles().begin(), ps->LiveParticles().end());
    engine::Time::SetTimeScale(0);
    Frames(120);
    ASSERT_EQ(ps->particleCount(), static_cast<int>(before.size()));
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(ps->LiveParticles()[i].position, before[i].position);
        EXPECT_EQ(ps->LiveParticles()[i].remainingLifetime, before[i].remainingLifetime);
    }
    // The emitter's own clock must also have stayed at the 4 frames played before the pause.
    EXPECT_NEAR(ps->time(), 4 / 60.f, 1e-5f);
}

TEST_F(ParticlesTest, AWarmedUpEmitterAllocatesNothingPerFrame) {
    ParticleSystem* ps = Emitter([](ParticleSystem& p) {
        p.main.startLifetime = {0.2f, 0.6f};
        p.main.startSpeed = {1, 4};
        p.main.looping = true;
        // About 300 a second living 0.4 s on average is some 120 alive, under this limit, so that
        // births and deaths both go on while allocations are counted.
        p.main.maxParticles = 200;
        p.main.gravityModifier = 0.5f;
        p.main.simulateInWorldSpace = true;
        p.emission.rateOverTime = 300;
        p.emission.bursts = {Burst(0, 20, 4, 0.1f, 0.7f)};
    });
    ParticleSystem* sub = Emitter(
        [](ParticleSystem& p) {
            p.main.startLifetime = {0.1f, 0.2f};
            p.main.maxParticles = 300;
            p.main.simulateInWorldSpace = true;
            p.emission.bursts = {Burst(0, 2, 1, 0.01f)};
        },
        ps->gameObject());
    ps->subEmittersDeath = {sub};
    ps->Play();
    // Allocated ahead of the counted stretch, so that the test's own buffer does not add to the
    // count.
    std::vector<engine::Particle> buffer(200);
    Frames(120);  // warm-up: every array at its size
    // Read after the warm-up, as the counter also holds what setup and growing arrays took; only
    // the difference matters.
    const long before = g_allocations.load();
    for (int i = 0; i < 300; ++i) {
        // a frame of the steering an effect does: read, move, write back
        const int n = ps->GetParticles(buffer);
        // Goes up to n only: entries past it hold particles left from earlier frames.
        for (int k = 0; k < n; ++k) buffer[k].position += Vector3{0.01f, 0, 0};
        ps->SetParticles(buffer, n);
        Frames(1);
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    // Without live particles in both emitters, a count of zero allocations would prove nothing.
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_GT(sub->particleCount(), 0);
}

}  // namespace
