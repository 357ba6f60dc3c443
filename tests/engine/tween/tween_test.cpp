#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class TweenTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine->AddSystem<TweenSystem>();
    }
    // A float tween of `value` towards `end`.
    Tween ToValue(float end, float duration) {
        return Tween::To([this] { return value; },
                         [this](float v) {
                             value = v;
                             ++writes;
                         },
                         end, duration);
    }
    float value = 0;
    int writes = 0;
    std::vector<std::string> log;
};

TEST_F(TweenTest, DelayThenCompletionLandOnTheirFrames) {
    int startFrame = -1, completeFrame = -1, callFrame = -1, frame = 0;
    ToValue(10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { startFrame = frame; }).OnComplete([&] {
        completeFrame = frame;
    });
    Tween::DelayedCall(0.25f, [&] { callFrame = frame; });
    for (frame = 1; frame <= 29; ++frame) Frames(1);
    EXPECT_EQ(callFrame, 15);
    EXPECT_EQ(startFrame, -1);
    EXPECT_EQ(writes, 0);  // nothing is touched during the delay
    for (; frame <= 59; ++frame) Frames(1);
    EXPECT_EQ(startFrame, 30);
    EXPECT_EQ(completeFrame, -1);
    EXPECT_NEAR(value, 10.f * 29 / 30, 1e-3f);
    Frames(1);
    EXPECT_EQ(completeFrame, 60);
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(Tween::ActiveCount(), 0);  // killed once complete
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStarts) {
    ToValue(10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(10);
    value = 4;  // changed during the delay
    // Frame 55 is 25 frames past the delay. From the changed start of 4 the value is 4 + 6 * 25 /
    // 30 = 9; a start read at creation would have given 8.33.
    Frames(45);
    EXPECT_NEAR(value, 4 + 6.f * 25 / 30, 1e-3f);
    Frames(5);
    EXPECT_EQ(value, 10.f);
    // relative: the end value is an offset from the start
    value = 1;
    // 0.1 s is six frames, and an offset of 2 from 1 ends on 3 and not on 2.
    ToValue(2, 0.1f).SetRelative();
    Frames(6);
    EXPECT_EQ(value, 3.f);
}

TEST_F(TweenTest, VectorAndColourValuesMoveEveryComponent) {
    Vector2 v2{1, 1};
    Vector3 v3{0, 0, 0};
    Color color = Color::White();
    Tween::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{3, -1}, 0.5f).SetEase(Ease::Linear);
    // Keeps the default ease, so it is checked only at the end. Its start is zero, which makes the
    // relative end equal to the offset.
    Tween::To([&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3{1, 2, 3}, 0.5f).SetRelative();
    Tween::To([&] { return color; }, [&](Color c) { color = c; }, Color::Clear(), 0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(v2.x, 2, 1e-3f);
    EXPECT_NEAR(v2.y, 0, 1e-3f);
    EXPECT_NEAR(color.g, 0.5f, 1e-3f);
    EXPECT_NEAR(color.a, 0.5f, 1e-3f);
    Frames(15);
    EXPECT_EQ(v2, (Vector2{3, -1}));
    EXPECT_EQ(v3, (Vector3{1, 2, 3}));
    EXPECT_EQ(color, Color::Clear());
}

TEST_F(TweenTest, RealTimeRunsWhileTheGameClockIsPausedAndGameTimeWaits) {
    float game = 0, real = 0;
    int realCalls = 0, gameCalls = 0, gameUpdates = 0;
    Tween::To([&] { return game; }, [&](float v) { game = v; }, 1.f, 0.5f).OnUpdate([&] { ++gameUpdates; });
    Tween::To([&] { return real; }, [&](float v) { real = v; }, 1.f, 0.5f).SetUpdate(true);
    Tween::DelayedCall(0.5f, [&] { ++realCalls; });  // real time by default
    Tween::DelayedCall(
        0.5f, [&] { ++gameCalls; }, /*realTime=*/false);
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(real, 1.f);
    EXPECT_EQ(realCalls, 1);
    EXPECT_EQ(game, 0.f);
    EXPECT_EQ(gameUpdates, 0);  // not even a standing update while paused
    EXPECT_EQ(gameCalls, 0);
    Time::SetTimeScale(1);
    Frames(30);
    EXPECT_EQ(game, 1.f);
    EXPECT_EQ(gameCalls, 1);
    EXPECT_EQ(realCalls, 1);
}

TEST_F(TweenTest, LoopsEndWhereTheirTypeSays) {
    struct Case {
        int loops;
        LoopType type;
        float end;
        float atHalfOfSecondLoop;
    };
    const Case cases[] = {
        {2, LoopType::Yoyo, 0, 5},  // there and back
        {3, LoopType::Yoyo, 10, 5},
        {2, LoopType::Restart, 10, 5},
        {1, LoopType::Yoyo, 10, 10},  // one loop is just the tween
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
        value = 0;
        int completions = 0;
        Tween t = ToValue(10, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
        Frames(45);
        EXPECT_NEAR(value, c.atHalfOfSecondLoop, 1e-3f);
        Frames(60 * c.loops);
        EXPECT_EQ(value, c.end);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, EndlessLoopsKeepGoingUntilKilled) {
    Tween t = ToValue(10, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    // 1215 frames are 40.5 loops. After an even number the tween runs forwards again, so it is at
    // 5; the tolerance is wider to allow for rounding over so many frames.
    Frames(60 * 20 + 15);  // 40 loops and a half
    EXPECT_NEAR(value, 5, 1e-2f);
    EXPECT_TRUE(t.IsPlaying());
    t.Complete();  // endless loops have no end to jump to
    EXPECT_TRUE(t.IsPlaying());
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, FlashEaseEndsOnStartAfterTwoFlashesAndOnEndAfterOne) {
    struct Case {
        float flashes;
        float end;
    };
    for (const Case c : {Case{2, 0}, Case{1, 10}, Case{5, 10}}) {
        value = 0;
        ToValue(10, 0.5f).SetEase(Ease::Flash, c.flashes);
        Frames(15);
        EXPECT_GT(value, 0.f) << c.flashes;  // it does flash on the way
        Frames(15);
        EXPECT_EQ(value, c.end) << c.flashes;
    }
}

TEST_F(TweenTest, ElasticPeriodIsSecondsOfTheTween) {
    // Two elastic tweens with the same swing in seconds swing alike.
    float slow = 0;
    Tween::To([&] { return slow; }, [&](float v) { slow = v; }, 1.f, 2)
        .SetEase(Ease::OutElastic, kDefaultOvershoot, 0.5f);
    ToValue(1, 1).SetEase(Ease::OutElastic, kDefaultOvershoot, 0.5f);
    Frames(6);
    EXPECT_NEAR(slow, EvaluateEase(Ease::OutElastic, 0.05f, kDefaultOvershoot, 0.25f), 1e-4f);
    EXPECT_NEAR(value, EvaluateEase(Ease::OutElastic, 0.1f, kDefaultOvershoot, 0.5f), 1e-4f);
}

TEST_F(TweenTest, CustomEaseShapesTheValue) {
    ToValue(10, 1).SetEase([](float t) { return t < 0.5f ? 0.f : 1.f; });
    // The ease jumps at one half, which is frame 30. The checks stand on frames 29 and 31 because
    // rounding could put frame 30 on either side.
    Frames(29);
    EXPECT_EQ(value, 0.f);
    Frames(2);
    EXPECT_EQ(value, 10.f);
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndDeadHandlesAreHarmless) {
    Tween t = ToValue(10, 1).OnComplete([&] { log.push_back("complete"); }).OnKill([&] { log.push_back("kill"); });
    Frames(10);
    const float stopped = value;
    t.Kill();
    Frames(60);
    EXPECT_EQ(value, stopped);
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
    EXPECT_FALSE(t.IsActive());
    // every call on a dead handle (or a none one) is a no-op
    for (Tween dead : {t, Tween{}}) {
        // The chained setters still have to return a handle, and the callback given to a dead
        // tween must not be kept, as the log shows after another 60 frames.
        dead.SetEase(Ease::InQuad).SetDelay(1).SetLoops(3).OnComplete([&] { log.push_back("late"); });
        dead.Restart();
        dead.Complete();
        dead.Kill(true);
        EXPECT_FALSE(dead.IsPlaying());
        EXPECT_EQ(dead.Duration(), 0.f);
    }
    Frames(60);
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));

    // Kill(true) jumps to the end first
    ToValue(20, 1).OnComplete([&] { log.push_back("complete"); }).Kill(true);
    EXPECT_EQ(value, 20.f);
    EXPECT_EQ(log.back(), "complete");
}

TEST_F(TweenTest, CompleteJumpsToTheEndEvenDuringTheDelay) {
    int starts = 0, completes = 0;
    Tween t = ToValue(10, 1).SetDelay(5).OnStart([&] { ++starts; }).OnComplete([&] { ++completes; });
    Frames(3);
    // Three frames into a delay of five seconds the tween has not started. Completing it still
    // runs OnStart before the end, so code that prepares something there is not skipped.
    t.Complete();
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, AKeptTweenCanBeRestartedFromItsStartValue) {
    int completes = 0, starts = 0;
    value = 2;
    Tween t = ToValue(10, 0.5f)
                  .SetEase(Ease::Linear)
                  .SetDelay(0.5f)
                  .SetAutoKill(false)
                  .OnStart([&] { ++starts; })
                  .OnComplete([&] { ++completes; });
    Frames(60);
    EXPECT_EQ(value, 10.f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());

    value = 7;  // a restart goes back to the value read at the first start
    t.Restart();
    EXPECT_EQ(value, 2.f);
    Frames(29);  // the delay again
    EXPECT_EQ(value, 2.f);
    Frames(16);
    EXPECT_NEAR(value, 6.f, 1e-3f);
    Frames(15);
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(starts, 1);

    t.Restart(/*includeDelay=*/false);
    Frames(15);
    EXPECT_NEAR(value, 6.f, 1e-3f);

    // an auto-killed tween is gone once complete: restart does nothing
    Tween once = ToValue(0, 0.1f);
    Frames(60);
    once.Restart();
    EXPECT_FALSE(once.IsActive());
}

TEST_F(TweenTest, PauseHoldsAndPlayGoesOn) {
    Tween t = ToValue(10, 1).SetEase(Ease::Linear);
    Frames(30);
    t.Pause();
    Frames(30);
    // The 30 paused frames add nothing: the value is still that of the first half, and the 30
    // frames after Play supply the rest.
    EXPECT_NEAR(value, 5, 1e-3f);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Frames(30);
    EXPECT_EQ(value, 10.f);
}

TEST_F(TweenTest, CallbacksCanKillRestartAndStartTweens) {
    // kills itself from its own update
    Tween self;
    int updates = 0;
    self = ToValue(10, 1)
               .OnUpdate([&] {
                   if (++updates == 3) self.Kill();
               })
               .OnKill([&] { log.push_back("killed"); });
    Frames(10);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(self.IsActive());

    // restarts itself when done, twice
    int rounds = 0;
    Tween again;
    again = ToValue(1, 0.1f).OnComplete([&] {
        if (++rounds < 3) again.Restart();
    });
    Frames(60);
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(again.IsActive());

    // starts the next tween from its completion, and kills every tween from a delayed call
    float other = 0;
    ToValue(5, 0.1f).OnComplete([&] { Tween::To([&] { return other; }, [&](float v) { other = v; }, 1.f, 0.1f); });
    Frames(20);
    EXPECT_EQ(other, 1.f);
    ToValue(100, 10);
    ToValue(100, 10);
    Tween::DelayedCall(0.1f, [] { Tween::KillAll(); });
    Frames(10);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, ACallbackThatClearsOrReplacesItselfKeepsWhatItSet) {
    // one that runs on, one that clears itself on its second call, one that
    // hands over to another on its first
    int kept = 0, cleared = 0, first = 0, second = 0;
    ToValue(10, 1).OnUpdate([&] { ++kept; });
    Tween b;
    b = ToValue(10, 1).OnUpdate([&] {
        if (++cleared == 2) b.OnUpdate(nullptr);
    });
    Tween c;
    c = ToValue(10, 1).OnUpdate([&] {
        ++first;
        c.OnUpdate([&] { ++second; });
    });
    Frames(10);
    EXPECT_EQ(kept, 10);
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 9);
}

TEST_F(TweenTest, APausedOrKeptTweenDiesWithItsLinkedObjectToo) {
    // A paused tween and a finished one kept for Restart are not advanced, yet
    // must not outlive their object (one per unit would pile up in a long game).
    GameObject* unit = scene().CreateObject("unit");
    int kills = 0;
    Tween paused = ToValue(10, 1).SetLink(unit).OnKill([&] { ++kills; });
    paused.Pause();
    Tween kept = ToValue(10, 0.1f).SetLink(unit).SetAutoKill(false).OnKill([&] { ++kills; });
    Frames(30);
    ASSERT_TRUE(paused.IsActive());
    ASSERT_TRUE(kept.IsComplete());
    // Paused and finished-but-kept tweens still count as active, so forgotten ones would show up
    // in this number.
    EXPECT_EQ(Tween::ActiveCount(), 2);
    scene().Destroy(unit);
    Frames(2);
    EXPECT_FALSE(paused.IsActive());
    EXPECT_FALSE(kept.IsActive());
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, ALinkedTweenDiesWithItsObjectWithoutCompleting) {
    GameObject* parent = scene().CreateObject("parent");
    GameObject* child = scene().CreateObject("child", parent);
    GameObject* other = scene().CreateObject("other");
    Tween onChild = ToValue(10, 1).SetLink(child).OnComplete([&] { log.push_back("complete"); }).OnKill([&] {
        log.push_back("kill");
    });
    Tween onOther = ToValue(10, 1).SetLink(other);
    Frames(10);
    scene().Destroy(parent);  // takes the child at the end of the frame
    const int writesBefore = writes;
    Frames(1);
    EXPECT_FALSE(onChild.IsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
    EXPECT_TRUE(onOther.IsActive());
    EXPECT_EQ(writes, writesBefore + 1);  // only the other tween wrote in that frame

    // killing by target
    EXPECT_EQ(Tween::KillLinked(other), 1);
    EXPECT_FALSE(onOther.IsActive());
    EXPECT_EQ(Tween::KillLinked(other), 0);
}

TEST_F(TweenTest, ATweenOfADestroyedObjectRunsNoCallbackWhateverEndsIt) {
    struct Case {
        const char* how;
        std::function<void(Tween)> end;
    };
    const Case cases[] = {
        {"Complete", [](Tween t) { t.Complete(); }},
        {"Kill(true)", [](Tween t) { t.Kill(true); }},
        {"KillAll(true)", [](Tween) { Tween::KillAll(true); }},
        {"Restart", [](Tween t) { t.Restart(); }},
    };
    for (const auto& c : cases) {
        for (bool flushed : {false, true}) {
            SCOPED_TRACE(std::string(c.how) + (flushed ? " after the object is gone" : " while it is being destroyed"));
            log.clear();
            GameObject* unit = scene().CreateObject("unit");
            Tween t = ToValue(10, 1)
                          .SetLink(unit)
                          .SetAutoKill(false)
                          .OnUpdate([&] { log.push_back("update"); })
                          .OnComplete([&] { log.push_back("complete"); })
                          .OnKill([&] { log.push_back("kill"); });
            Frames(3);
            log.clear();
            scene().Destroy(unit);
            if (flushed) scene().FlushDestroyed();
            const int writesBefore = writes;
            c.end(t);
            EXPECT_FALSE(t.IsActive());
            EXPECT_EQ(writes, writesBefore);
            EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
        }
    }
}

TEST_F(TweenTest, ShutdownDropsLiveTweensWithoutCallbacks) {
    bool killed = false, completed = false;
    Tween t = ToValue(10, 1).OnKill([&] { killed = true; }).OnComplete([&] { completed = true; });
    Frames(5);
    // Takes the tween system down with the engine while the tween is running. The handle is asked
    // afterwards and has to answer without a system behind it.
    engine.reset();
    EXPECT_FALSE(killed);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(ToValue(1, 1).IsActive());  // no system any more: a none handle
}

// Uses no fixture, so no engine or tween system exists here. Creating, chaining and killing all
// have to work on empty handles, sequences included.
TEST(TweenWithoutSystem, AnswersNoneAndDoesNotCrash) {
    float v = 0;
    Tween t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f).SetEase(Ease::InQuad);
    Sequence s = Tween::NewSequence().Append(t).AppendCallback([] {});
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(Tween::DelayedCall(1, [] {}).IsActive());
    t.Kill();
    Tween::KillAll();
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace

// Reduced motion: endless loops stand still. A back-and-forth one rests on its
// start value, a restarting one on its end value; switched on while they play,
// each goes to the end of the loop it is in; switched off, they play again.
// Tweens with a count of loops are not touched.
TEST(EndlessLoopsStill, EndlessTweensRestAtTheEndOfTheirLoopAndOthersPlayOn) {
    struct Value {
        float v = 0;
        Tween Make(float end, float duration) {
            return Tween::To([this] { return v; }, [this](float x) { v = x; }, end, duration).SetEase(Ease::Linear);
        }
    };
    testing_support::TempDir dir;
    engine::HeadlessPlatform platform;
    engine::Engine engine(platform);
    engine.AddSystem<TweenSystem>();

    Value yoyo, restart, counted, late;
    Tween::SetEndlessLoopsStill(true);
    yoyo.Make(10, 1).SetLoops(-1, LoopType::Yoyo);
    restart.Make(10, 1).SetLoops(-1, LoopType::Restart);
    counted.Make(10, 1).SetLoops(2, LoopType::Yoyo);
    engine.RunFrames(30);
    EXPECT_EQ(yoyo.v, 0.f) << "back and forth: at rest on its start value";
    EXPECT_EQ(restart.v, 10.f) << "restarting: on what it shows at the end of a pass";
    EXPECT_NEAR(counted.v, 5.f, 1e-3f) << "a counted loop is an animation that ends, and plays";

    // Switched on in the middle of a loop: to the end of that loop, at once.
    Tween::SetEndlessLoopsStill(false);
    late.Make(10, 1).SetLoops(-1, LoopType::Yoyo);
    engine.RunFrames(90);  // 1.5 s: on its way back
    EXPECT_NEAR(late.v, 5.f, 1e-3f);
    Tween::SetEndlessLoopsStill(true);
    engine.RunFrames(1);
    EXPECT_EQ(late.v, 0.f);
    engine.RunFrames(120);
    EXPECT_EQ(late.v, 0.f);
    // And off again: it plays on from there.
    Tween::SetEndlessLoopsStill(false);
    engine.RunFrames(30);
    EXPECT_NEAR(late.v, 5.f, 1e-3f);
    engine.Shutdown();
}
