/*
 * Plays sequences of tweens on a running engine, one frame at a time, and checks what happens, in
 * which order and on which frame. Step builds a linear tween and Mark a callback; both report
 * through Note, which stamps each entry with the frame that Run is on. At sixty frames a second a
 * quarter of a second is 15 frames, so an expected entry such as "b end @15" pins both order and
 * time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class SequenceTest : public testing_support::EngineFixture {
protected:
    // The system has to be there before a test builds anything: without it Tween::To and
    // NewSequence hand back inactive handles.
    void SetUp() override {
        EngineFixture::SetUp();
        engine->AddSystem<TweenSystem>();
        Log::SetSink([](LogLevel, const std::string&) {});  // rejected builds warn
    }
    void TearDown() override {
        // SetSink is static, so the silent sink would otherwise stay in place for the tests that
        // run afterwards.
        Log::SetSink({});
        EngineFixture::TearDown();
    }
    // A linear tween of `target` that notes its start and end in the log.
    Tween Step(const std::string& name, float& target, float end, float duration) {
        // The target is captured by reference and must outlive the tween, which is why the tests
        // pass the fixture's own floats.
        return Tween::To([&target] { return target; }, [&target](float v) { target = v; }, end, duration)
            .SetEase(Ease::Linear)
            .OnStart([this, name] { Note(name + " start"); })
            .OnComplete([this, name] { Note(name + " end"); });
    }
    std::function<void()> Mark(const std::string& name) {
        return [this, name] { Note(name); };
    }
    void Note(const std::string& what) { log.push_back(what + " @" + std::to_string(frame)); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted up before the frame runs, so a callback fired inside it logs that frame's
            // number and the first frame is 1.
            ++frame;
            Frames(1);
        }
    }

    float a = 0, b = 0, c = 0;
    int frame = 0;
    std::vector<std::string> log;
};

TEST_F(SequenceTest, AppendJoinInsertAndCallbacksPlayInTimelineOrder) {
    Sequence s = Tween::NewSequence();
    s.AppendCallback(Mark("begin"))
        .Append(Step("a", a, 1, 0.5f))   // 0 .. 0.5
        .Join(Step("b", b, 1, 0.25f))    // 0 .. 0.25
        .AppendInterval(0.25f)           // 0.5 .. 0.75
        .AppendCallback(Mark("mid"))     // 0.75
        .Append(Step("c", c, 1, 0.25f))  // 0.75 .. 1
        .InsertCallback(0.25f, Mark("quarter"))
        .Insert(0.5f, Step("late", b, 2, 0.25f));  // 0.5 .. 0.75, b again
    s.OnComplete(Mark("done"));
    // 0.5 + 0.25 + 0.25: the joined and inserted parts lie within that span and add nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 1.f);
    Run(60);
    // Where several things fall on one frame, ends come first, then callbacks, then starts: at
    // 0.75 s "late" ends, "mid" fires and "c" starts, all on frame 45.
    EXPECT_EQ(log, (std::vector<std::string>{"begin @1", "a start @1", "b start @1", "b end @15", "quarter @15",
                                             "a end @30", "late start @30", "late end @45", "mid @45", "c start @45",
                                             "c end @60", "done @60"}));
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 2.f);
    EXPECT_EQ(c, 1.f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, PrependIntervalAndDelaysMoveEverythingLater) {
    Sequence s = Tween::NewSequence();
    s.Append(Step("a", a, 1, 0.25f)).AppendCallback(Mark("cb")).PrependInterval(0.25f);
    // The delay adds to the prepended interval: 0.5 + 0.25 = 0.75 s, so the step starts on frame
    // 45 and ends 15 frames later.
    s.SetDelay(0.5f);
    Run(60);
    EXPECT_EQ(log, (std::vector<std::string>{"a start @45", "a end @60", "cb @60"}));
}

TEST_F(SequenceTest, RestartLoopsReplayFromTheStartAndYoyoPlaysBack) {
    // The At75 values are taken 1.25 s in, a quarter of a second into the second loop, halfway
    // through one half-second step.
    struct Case {
        LoopType type;
        float aAt75, bAt75, aAtEnd, bAtEnd;
        int marks;
    };
    const Case cases[] = {
        {LoopType::Restart, 0.5f, 0, 1, 1, 2},  // b is rewound to its start for the second loop
        {LoopType::Yoyo, 1, 0.5f, 0, 0, 1},     // back through b, then a; callbacks fire playing forwards
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type == LoopType::Yoyo ? "yoyo" : "restart");
        a = b = 0;
        // Captured by reference, which holds because both loops are over within this pass: 60 + 15
        // + 45 frames make the full two seconds.
        int marks = 0;
        Sequence s = Tween::NewSequence();
        s.Append(Step("a", a, 1, 0.5f)).AppendCallback([&] { ++marks; }).Append(Step("b", b, 1, 0.5f));
        s.SetLoops(2, k.type);
        Run(60);
        // On the frame that closes the first loop both values still show their ends; a restarting
        // loop has not rewound them yet.
        EXPECT_EQ(a, 1.f);
        EXPECT_EQ(b, 1.f);
        Run(15);
        EXPECT_NEAR(a, k.aAt75, 1e-3f);
        EXPECT_NEAR(b, k.bAt75, 1e-3f);
        Run(45);
        EXPECT_EQ(a, k.aAtEnd);
        EXPECT_EQ(b, k.bAtEnd);
        EXPECT_EQ(marks, k.marks);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(SequenceTest, NestedSequenceRunsOnTheOuterClock) {
    Sequence inner = Tween::NewSequence();
    inner.Append(Step("a", a, 1, 0.25f)).AppendCallback(Mark("inner"));
    Sequence outer = Tween::NewSequence();
    outer.AppendInterval(0.25f).Append(inner).Append(Step("b", b, 1, 0.25f));
    outer.SetUpdate(true);  // the outer clock is real time: the nested parts follow it
    // With game time stopped, any part still on the game clock would log nothing at all.
    Time::SetTimeScale(0);
    Run(45);
    EXPECT_EQ(log, (std::vector<std::string>{"a start @15", "a end @30", "inner @30", "b start @30", "b end @45"}));
}

TEST_F(SequenceTest, CompleteSetsEndValuesWithoutTheInnerCallbacks) {
    int done = 0;
    Sequence s = Tween::NewSequence();
    s.Append(Step("a", a, 1, 1)).AppendCallback(Mark("cb")).Append(Step("b", b, 2, 1));
    s.OnComplete([&] { ++done; });
    Run(10);
    // Only "a" has started by now; "b" still gets its end value although it never logs a start.
    s.Complete();
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 2.f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a start @1"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, KillTakesTheChildrenAndRestartRewinds) {
    Tween child = Step("a", a, 1, 1);
    Sequence s = Tween::NewSequence();
    s.Append(child).Append(Step("b", b, 1, 1));
    s.SetAutoKill(false);
    // 1.5 s in: the first step is done and the second is halfway.
    Run(90);
    EXPECT_EQ(a, 1.f);
    EXPECT_NEAR(b, 0.5f, 1e-3f);
    child.Kill();  // a tween inside a sequence answers to the sequence only
    EXPECT_TRUE(child.IsActive());
    s.Restart();
    // Both values are back as soon as Restart returns, with no frame run in between.
    EXPECT_EQ(a, 0.f);
    EXPECT_EQ(b, 0.f);
    Run(30);
    EXPECT_NEAR(a, 0.5f, 1e-3f);
    s.Kill();
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(SequenceTest, BuildingIsClosedOnceItPlaysAndATweenIsPlacedOnce) {
    Tween shared = Step("a", a, 1, 0.5f);
    Sequence first = Tween::NewSequence();
    Sequence second = Tween::NewSequence();
    first.Append(shared);
    // The refused tween takes up no time either, so the interval starts at 0 and the duration is
    // 1, not 1.5.
    second.Append(shared).AppendInterval(1);  // already in `first`: not placed again
    first.Append(first);                      // not in itself
    EXPECT_FLOAT_EQ(first.Duration(), 0.5f);
    EXPECT_FLOAT_EQ(second.Duration(), 1.f);
    Run(1);
    first.AppendInterval(5).AppendCallback(Mark("late"));  // it has started
    EXPECT_FLOAT_EQ(first.Duration(), 0.5f);
    Run(60);
    EXPECT_EQ(log, (std::vector<std::string>{"a start @1", "a end @30"}));
}

TEST_F(SequenceTest, ALinkedChildGoesQuietWhenItsObjectDiesAndTheSequencePlaysOn) {
    GameObject* unit = scene().CreateObject("unit");
    Sequence s = Tween::NewSequence();
    s.Append(Step("a", a, 1, 0.5f).SetLink(unit)).Append(Step("b", b, 1, 0.5f));
    s.OnComplete(Mark("done"));
    Run(10);
    scene().Destroy(unit);
    // Ten frames in, so about a third of the way; the value must stay there for the rest of the
    // run.
    const float stopped = a;
    Run(50);
    EXPECT_EQ(a, stopped);
    EXPECT_EQ(b, 1.f);
    // The dead child keeps its place in the timeline: "b" still starts at 0.5 s and the sequence
    // ends on frame 60 as planned.
    EXPECT_EQ(log.back(), "done @60");
    EXPECT_EQ(std::count(log.begin(), log.end(), "a end @30"), 0);
}

TEST_F(SequenceTest, CallbacksInsideCanKillTheSequence) {
    Sequence s = Tween::NewSequence();
    // The kill comes from within the sequence's own update, at the very time "b" is due to start,
    // and must still keep "b" from being touched.
    s.Append(Step("a", a, 1, 0.25f)).AppendCallback([&] { s.Kill(); }).Append(Step("b", b, 1, 0.25f));
    Run(30);
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 0.f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace
