#include <gtest/gtest.h>

#include <limits>

#include "game/data/KeyframedCurve.h"
#include "game/data/PatternDefinition.h"
#include "game/data/PatternSequenceController.h"

using namespace quorvane;

namespace {

PatternDefinition Pattern(float startDelay, KeyframedCurve curve, float endDelay, float speed = 1, bool right = true) {
    PatternDefinition p;
    p.startDelay = startDelay;
    p.speedCurve = std::move(curve);
    p.endDelay = endDelay;
    p.speed = speed;
    p.dirToRight = right;
    return p;
}

TEST(KeyframedCurve, HermiteBetweenKeysAndFlatOutside) {
    const KeyframedCurve line = KeyframedCurve::Linear(0, 0, 1, 2);
    EXPECT_FLOAT_EQ(line.Evaluate(-3), 0);
    EXPECT_FLOAT_EQ(line.Evaluate(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(line.Evaluate(7), 2);
    // Flat slopes make the smooth step 3s^2 - 2s^3.
    const KeyframedCurve ease({{0, 0, 0, 0}, {2, 1, 0, 0}});
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 3 * 0.0625f - 2 * 0.015625f);
    // The out-slope of the first key and in-slope of the second shape the segment.
    const KeyframedCurve sloped({{0, 0, 0, 4}, {1, 0, -4, 0}});
    EXPECT_FLOAT_EQ(sloped.Evaluate(0.5f), 0.125f * 4 + 0.125f * 4);
    EXPECT_FLOAT_EQ(KeyframedCurve().Evaluate(1), 0);
}

TEST(PatternDefinition, DelayedCurveIsReadBeforeAndAfterItsKeysAndTimeIsClamped) {
    const PatternDefinition p = Pattern(1, KeyframedCurve::Linear(0, 0, 1, 2), 1, 3);
    EXPECT_FLOAT_EQ(p.duration(), 1);
    EXPECT_FLOAT_EQ(p.totalLength(), 3);
    struct Case {
        float time, expected;
    } cases[] = {
        {0.5f, 0}, {1.5f, 1 * 3.f}, {2.5f, 2 * 3.f}, {5, 2 * 3.f}, {-1, 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(p.GetSpeedBytime(c.time), c.expected) << "time " << c.time;
}

TEST(PatternDefinition, DefaultIsConstantOneOverOneSecond) {
    const PatternDefinition p;
    EXPECT_FLOAT_EQ(p.totalLength(), 1);
    EXPECT_FLOAT_EQ(p.GetSpeedBytime(0.3f), 1);
    EXPECT_FALSE(p.dirToRight);
}

TEST(PatternSequenceController, DefaultPatternTwoHalfSecondsWrapsToTheStart) {
    for (bool right : {false, true}) {
        PatternDefinition p;
        p.dirToRight = right;
        PatternSequenceController c(PatternSequenceDefinition{{p}});
        const float sign = right ? 1.f : -1.f;
        EXPECT_FLOAT_EQ(c.Update(0.5f).x, 50 * sign);
        EXPECT_FLOAT_EQ(c.Update(0.5f).x, 50 * sign);
        EXPECT_EQ(c.curSequenceIdx, 0);
        EXPECT_FLOAT_EQ(c.curSequenceTime, 0);
    }
}

TEST(PatternSequenceController, LongFrameCarriesExcessAcrossPatternsAndSkipsZeroLength) {
    PatternSequenceDefinition seq;
    seq.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 1, 1), 0));            // 1 s
    seq.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 0, 5), 0));            // 0 s: skipped
    seq.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 0.5f, 2), 0));         // 0.5 s
    seq.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 2, 3), 0, 1, false));  // 2 s
    PatternSequenceController c(seq);
    // 1.75 s passes pattern 0 (1 s), skips 1, passes 2 (0.5 s): 0.25 s into pattern 3.
    const engine::Vector3 step = c.Update(1.75f);
    EXPECT_EQ(c.curSequenceIdx, 3);
    EXPECT_NEAR(c.curSequenceTime, 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(step.x, -3 * 1.75f * 100);
    EXPECT_FLOAT_EQ(step.y, 0);
    // 2 more seconds: the rest of pattern 3 (1.75 s) and 0.25 s into pattern 0 again.
    c.Update(2);
    EXPECT_EQ(c.curSequenceIdx, 0);
    EXPECT_NEAR(c.curSequenceTime, 0.25f, 1e-5);
}

TEST(PatternSequenceController, SequenceThatTakesNoTimeStandsStill) {
    PatternSequenceDefinition zero;
    zero.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 0, 1), 0));
    const PatternSequenceDefinition cases[] = {PatternSequenceDefinition{}, zero};
    for (const auto& seq : cases) {
        PatternSequenceController c(seq);
        EXPECT_FALSE(c.IsPlayable());
        EXPECT_FLOAT_EQ(c.Update(0.5f).x, 0);
        EXPECT_EQ(c.curSequenceIdx, 0);
    }
}

// A frame that spans whole rounds of the sequence lands where walking pattern by
// pattern lands, and a sequence far shorter than a frame does not stall the walk.
TEST(PatternSequenceController, FrameLongerThanTheWholeSequenceLandsInTheRightPattern) {
    PatternSequenceDefinition mixed;  // 1 s, 0 s, 0.5 s, 2 s: 3.5 s a round
    mixed.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 1, 1), 0));
    mixed.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 0, 5), 0));
    mixed.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 0.5f, 2), 0));
    mixed.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 2, 3), 0));
    PatternSequenceDefinition tiny;  // a round of 1e-12 s
    tiny.sequence.push_back(Pattern(0, KeyframedCurve::Constant(0, 1e-12f, 4), 0));
    struct Case {
        const char* what;
        PatternSequenceDefinition seq;
        float first, second;  // two frames
        int idx;
        float timeAtMost;  // time inside the pattern after the second frame
        float timeAtLeast;
        float x;  // step of the second frame
    } cases[] = {
        {"two rounds and a quarter second", mixed, 0.25f, 7.f, 0, 0.2501f, 0.2499f, 1 * 7.f * 100},
        {"from inside pattern 2", mixed, 1.2f, 7.4f, 3, 0.1001f, 0.0999f, 3 * 7.4f * 100},
        {"sequence far shorter than a frame", tiny, 0.016f, 0.016f, 0, 1e-12f, 0, 4 * 0.016f * 100},
    };
    for (const auto& c : cases) {
        PatternSequenceController ctl(c.seq);
        ctl.Update(c.first);
        const float x = ctl.Update(c.second).x;
        EXPECT_EQ(ctl.curSequenceIdx, c.idx) << c.what;
        EXPECT_LE(ctl.curSequenceTime, c.timeAtMost) << c.what;
        EXPECT_GE(ctl.curSequenceTime, c.timeAtLeast) << c.what;
        EXPECT_FLOAT_EQ(x, c.x) << c.what;
    }
}

// A frame time that is not a number of seconds turns nothing and leaves the
// walk where it was, so the boss turns on with the next frame.
TEST(PatternSequenceController, NonFiniteFrameIsSkipped) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float dt : bad) {
        PatternSequenceController c(PatternSequenceDefinition{{PatternDefinition{}}});
        c.Update(0.25f);
        EXPECT_FLOAT_EQ(c.Update(dt).x, 0) << dt;
        EXPECT_EQ(c.curSequenceIdx, 0) << dt;
        EXPECT_FLOAT_EQ(c.curSequenceTime, 0.25f) << dt;
        EXPECT_FLOAT_EQ(c.Update(0.25f).x, -25) << dt;
        EXPECT_FLOAT_EQ(c.curSequenceTime, 0.5f) << dt;
    }
}

}  // namespace
