#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using namespace engine;

namespace {

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    const Ease eases[] = {
        Ease::Linear,    Ease::InSine,    Ease::OutSine,    Ease::InOutSine,  Ease::InQuad,
        Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,   Ease::InOutCubic,
        Ease::InQuart,   Ease::OutQuart,  Ease::InOutQuart, Ease::InExpo,     Ease::OutExpo,
        Ease::InOutExpo, Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,  Ease::InBack,
        Ease::OutBack,   Ease::InOutBack, Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
    };
    for (Ease e : eases) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(EvaluateEase(e, 0), 0.f);
        EXPECT_EQ(EvaluateEase(e, 1), 1.f);
        // and no jump next to the end points
        EXPECT_NEAR(EvaluateEase(e, 1e-6f), 0.f, 0.01f);
        EXPECT_NEAR(EvaluateEase(e, 1 - 1e-6f), 1.f, 0.01f);
        // the in-out curves pass through the middle
        if (e == Ease::InOutSine || e == Ease::InOutQuad || e == Ease::InOutCubic || e == Ease::InOutQuart ||
            e == Ease::InOutExpo || e == Ease::InOutCirc || e == Ease::InOutBack || e == Ease::InOutElastic) {
            EXPECT_NEAR(EvaluateEase(e, 0.5f), 0.5f, 1e-4f);
        }
    }
}

TEST(Ease, ShapesBendTheRightWay) {
    struct Case {
        Ease ease;
        float t;
        float lo, hi;
    };
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f, 0.125f},
        {Ease::OutSine, 0.5f, 0.7071f, 0.7072f},
        {Ease::InBack, 0.2f, -1.f, -0.01f},    // pulls back below the start first
        {Ease::OutBack, 0.7f, 1.01f, 2.f},     // overshoots the end
        {Ease::OutElastic, 0.1f, 1.01f, 3.f},  // swings past the end early on
        {Ease::InExpo, 0.5f, 0.03f, 0.032f},
    };
    for (const auto& c : cases) {
        const float v = EvaluateEase(c.ease, c.t);
        EXPECT_GE(v, c.lo - 1e-6f) << static_cast<int>(c.ease);
        EXPECT_LE(v, c.hi + 1e-6f) << static_cast<int>(c.ease);
    }
    // more overshoot, further back
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.3f, 3.f), EvaluateEase(Ease::InBack, 0.3f));
}

TEST(Ease, FlashesEndOnStartAfterAnEvenCountAndOnEndAfterAnOdd) {
    const Ease family[] = {Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash};
    struct Case {
        float count;
        float end;
    };
    const Case counts[] = {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {7, 1}};
    const float periods[] = {0, 1, -1, 0.5f};
    for (Ease e : family)
        for (const auto& c : counts)
            for (float period : periods) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(e) << " count " << c.count << " period " << period);
                EXPECT_EQ(EvaluateEase(e, 0, c.count, period), 0.f);
                EXPECT_EQ(EvaluateEase(e, 1, c.count, period), c.end);
                EXPECT_NEAR(EvaluateEase(e, 1 - 1e-5f, c.count, period), c.end, 0.01f);
            }
}

TEST(Ease, FlashPeaksOncePerFlashAndPeriodFadesThem) {
    // four flashes of a quarter each: up at 1/4, down at 2/4, up at 3/4, down at the end
    const float peaks[] = {0.25f, 0.75f};
    const float troughs[] = {0.5f};
    for (float t : peaks) EXPECT_NEAR(EvaluateEase(Ease::Flash, t, 4), 1.f, 1e-5f);
    for (float t : troughs) EXPECT_NEAR(EvaluateEase(Ease::Flash, t, 4), 0.f, 1e-5f);
    EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.125f, 4), 0.5f, 1e-5f);
    // fading: the later peak is lower than the first; growing: the other way round
    EXPECT_GT(EvaluateEase(Ease::Flash, 0.25f, 4, 1), EvaluateEase(Ease::Flash, 0.75f, 4, 1));
    EXPECT_LT(EvaluateEase(Ease::Flash, 0.25f, 4, -1), EvaluateEase(Ease::Flash, 0.75f, 4, -1));
}

TEST(Ease, ElasticPeriodIsInSecondsAndItsDefaultScalesWithTheDuration) {
    // A 0.6 s period on a 2 s tween is the 0.3 s period of a 1 s tween, played slower.
    for (Ease e : {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}) {
        SCOPED_TRACE(static_cast<int>(e));
        for (float t : {0.05f, 0.2f, 0.45f, 0.7f}) {
            EXPECT_NEAR(EvaluateEase(e, t, kDefaultOvershoot, 0.6f, 2), EvaluateEase(e, t, kDefaultOvershoot, 0.3f, 1),
                        1e-5f);
            EXPECT_NEAR(EvaluateEase(e, t, kDefaultOvershoot, 0, 2), EvaluateEase(e, t, kDefaultOvershoot, 0, 1),
                        1e-5f);
        }
        // a period in seconds is not a fraction of the duration
        float apart = 0;
        for (float t = 0.05f; t < 1; t += 0.05f)
            apart = std::max(apart, std::abs(EvaluateEase(e, t, kDefaultOvershoot, 0.3f, 2) -
                                             EvaluateEase(e, t, kDefaultOvershoot, 0.3f, 1)));
        EXPECT_GT(apart, 0.05f);
    }
}

}  // namespace
