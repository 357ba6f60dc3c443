// The human model decides from the screen, as late as a person: it taps no
// sooner than its reaction time after the field it taps into was shown, and
// what the screen showed in the last reaction time does not change its taps.
// On the real field it clears a ring whose turn it can read, and a ring that
// turns back faster than a person can see fools it where the forecast is not
// fooled.
#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/autoplay/HumanPlayer.h"
#include "game/autoplay/ShotForecast.h"
#include "tests/game/gameplay/support/UnitFixture.h"

namespace gameplay_test {
namespace {

using quorvane::HumanModel;
using quorvane::HumanPlayer;
using quorvane::Sight;

// A still ring with one army at `armyAngle` (90: at the top, out of the way;
// 270: at the bottom, in the line of fire), as seen after frame `frame`.
Sight Field(uint64_t frame, float armyAngle, bool ready) {
    static const int kBoss = 0;
    Sight s;
    s.frame = frame;
    s.time = static_cast<double>(frame) / 60.0;
    s.ready = ready;
    s.boss = &kBoss;
    s.bossAt = {0, 4};
    s.shieldRadius = 2.6f;
    s.ringRadius = 3.6f;
    s.armies = {{armyAngle, 0.3f, false}};
    s.launch = {0, -6};
    s.shotHalfSize = {0.15f, 0.45f};
    s.missHeight = 10.6f;
    return s;
}

// The field comes into play at frame 10 with the army out of the way; from
// frame `blockedFrom` on the army stands in the line of fire. The first frame
// at which the model wants to tap, or -1 within two seconds.
int FirstTap(HumanPlayer& human, uint64_t blockedFrom = 1000) {
    for (uint64_t f = 1; f <= 120; ++f) {
        human.See(Field(f, f >= blockedFrom ? 270.f : 90.f, f >= 10));
        if (human.WantsToTap()) return static_cast<int>(f);
    }
    return -1;
}

struct Lateness {
    int reactionMs;
    int firstTapFrame;  // in play from frame 10: two tenths of a second to read the motion, then the reaction
};

class HumanLatenessTest : public ::testing::TestWithParam<Lateness> {};

TEST_P(HumanLatenessTest, TapsNoSoonerThanItsReactionAfterTheFieldIsShown) {
    HumanPlayer human(HumanModel{GetParam().reactionMs, 0, 0.0, 1});
    EXPECT_EQ(FirstTap(human), GetParam().firstTapFrame);
}

INSTANTIATE_TEST_SUITE_P(Reactions, HumanLatenessTest,
                         ::testing::Values(Lateness{0, 22}, Lateness{100, 28}, Lateness{200, 34}, Lateness{400, 46}));

TEST(HumanModel, WhatTheScreenShowedWithinItsReactionTimeDoesNotChangeItsTap) {
    HumanPlayer calm(HumanModel{200, 0, 0.0, 1});
    const int tap = FirstTap(calm);
    ASSERT_EQ(tap, 34);
    // The army moves into the line of fire 11 frames before that tap, less than
    // the 200 ms (12 frames) the model lags behind: it still taps.
    HumanPlayer late(HumanModel{200, 0, 0.0, 1});
    EXPECT_EQ(FirstTap(late, tap - 10), tap);
    // Seen in time, the same army keeps it from tapping.
    HumanPlayer warned(HumanModel{200, 0, 0.0, 1});
    EXPECT_EQ(FirstTap(warned, 10), -1);
}

TEST(HumanModel, ItWaitsForTheWideGapRatherThanSqueezeIntoANarrowOne) {
    // The ring turns 30 degrees a second. When the model first can tap, the
    // line of fire (270) stands in the middle of one of two gaps of 30
    // degrees; the wide gap of 300 degrees comes after them.
    const std::vector<float> start{245, 275, 305};
    auto armiesAt = [&](double t) {
        std::vector<float> out;
        for (float a : start) out.push_back(a + static_cast<float>(30.0 * t));
        return out;
    };
    HumanPlayer human(HumanModel{200, 0, 0.0, 1});
    int tap = -1;
    for (uint64_t f = 1; f <= 600 && tap < 0; ++f) {
        Sight s = Field(f, 0, true);
        s.shieldAngle = static_cast<float>(30.0 * s.time);
        s.armies.clear();
        for (float a : armiesAt(s.time)) s.armies.push_back({a, 0.3f, false});
        human.See(s);
        if (human.WantsToTap()) tap = static_cast<int>(f);
    }
    ASSERT_GT(tap, 0);
    // Where the shot meets the ring, a sixth of a second after the tap.
    float nearest = 360;
    for (float a : armiesAt(tap / 60.0 + 1.0 / 6)) {
        const float off = engine::mathf::Repeat360(a - 270.f);
        nearest = std::min({nearest, off, 360.f - off});
    }
    EXPECT_GT(nearest, 20.f) << "tapped at frame " << tap << " into a gap of 30 degrees";
}

TEST(HumanModel, ItWaitsWhileTheTurnItSeesSpeedsUp) {
    // In play from frame 60, a ring without armies turning 60 degrees a
    // second; in one game it speeds up to 240 degrees a second over the first
    // 0.3 s of play.
    auto firstTap = [](bool speedsUp) {
        HumanPlayer human(HumanModel{200, 0, 0.0, 1});
        double angle = 0;
        for (uint64_t f = 1; f <= 300; ++f) {
            const double t = (static_cast<double>(f) - 60) / 60.0;
            const double rate = !speedsUp || t <= 0 ? 60 : t >= 0.3 ? 240 : 60 + 600 * t;
            angle += rate / 60.0;
            Sight s = Field(f, 0, f >= 60);
            s.armies.clear();
            s.shieldAngle = static_cast<float>(angle);
            human.See(s);
            if (human.WantsToTap()) return static_cast<int>(f);
        }
        return -1;
    };
    EXPECT_EQ(firstTap(false), 84);
    // It taps only once what it sees (200 ms late) is past the speeding up (frame 78).
    EXPECT_GE(firstTap(true), 78 + 12);
}

TEST(HumanModel, ItsAimingErrorIsItsOwnSeededDraw) {
    // An army 30 degrees beside the line of fire: with an aiming error of 30
    // degrees spread the model sometimes sees it in the way, sometimes not.
    auto taps = [](uint32_t seed) {
        HumanPlayer human(HumanModel{200, 0, 30.0, seed});
        std::vector<int> out;
        for (uint64_t f = 1; f <= 600; ++f) {
            human.See(Field(f, 300.f, true));
            if (human.WantsToTap()) {
                human.Tapped();
                out.push_back(static_cast<int>(f));
            }
        }
        return out;
    };
    engine::Random::Seed(7);
    const int expected = engine::Random::Range(0, 1 << 30);
    engine::Random::Seed(7);
    const std::vector<int> a = taps(5);
    EXPECT_EQ(engine::Random::Range(0, 1 << 30), expected) << "the model drew from the game's random source";
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, taps(5));
    EXPECT_NE(a, taps(6));
}

// --- on the real field ---

PatternDefinition Turn(float speed, bool right, float seconds) {
    PatternDefinition p;
    p.speed = speed;
    p.dirToRight = right;
    p.speedCurve = KeyframedCurve({{0, 1, 0, 0}, {seconds, 1, 0, 0}});
    return p;
}

class HumanFieldTest : public UnitFixture {
protected:
    // Plays the stage with the human model; the number of hits before the
    // first army was touched (or the stage was cleared).
    // Without a model the built-in forecast takes the shots.
    int Play(int hp, std::vector<float> armies, std::vector<PatternDefinition> patterns,
             std::optional<HumanModel> model) {
        BossDefinition d = Definition(hp, std::move(armies));
        d.patternSequenceData.sequence = std::move(patterns);
        Boss_v2* boss = SpawnBoss(d);
        EXPECT_TRUE(boss);
        if (!boss) return -1;
        ReadyToPlay(hp);
        std::optional<HumanPlayer> human;
        if (model) human.emplace(*model);
        quorvane::ShotForecaster forecaster{.margin = 0.08f, .frameSlack = 1};
        int hits = 0, settle = 0;
        for (int frame = 0; frame < 60 * 90 && boss->hitCount < hp; ++frame) {
            bool tap = false;
            if (human) {
                human->See(HumanPlayer::Look());
                tap = human->WantsToTap();
                if (tap) human->Tapped();
            } else if (!Flying().empty()) {
                settle = 3;  // as the built-in player, it looks again once the ring has settled
            } else if (settle > 0) {
                --settle;
            } else {
                tap = forecaster.Forecast().outcome == quorvane::ShotForecast::Outcome::HitsTarget;
            }
            if (tap) platform.QueueTap({540, 960});
            Frames(1);
            bool touched = false;
            for (const auto& a : boss->Armys()) touched = touched || (a && a->isLocked);
            if (touched) break;
        }
        hits = boss->hitCount;
        boss->DestroySelf();
        Frames(1);
        return hits;
    }
};

TEST_F(HumanFieldTest, ClearsARingWhoseSteadyTurnItCanRead) {
    EXPECT_EQ(Play(8, {0, 120, 240}, {Turn(0.8f, true, 3)}, HumanModel{200, 0, 0.0, 1}), 8);
}

TEST_F(HumanFieldTest, IsFooledByARingThatTurnsBackSoonerThanItCanSee) {
    // 150 degrees a second, turning back after 0.8 s and again after 0.48 s:
    // what the model saw 200 ms ago says little about where the armies will
    // be when its shot gets there. The forecast, which follows the pattern
    // itself, is not fooled.
    const std::vector<PatternDefinition> swing{Turn(1.5f, true, 0.8f), Turn(1.5f, false, 0.48f)};
    EXPECT_EQ(Play(12, {0, 90, 180, 270}, swing, std::nullopt), 12) << "the forecast clears it";
    EXPECT_LT(Play(12, {0, 90, 180, 270}, swing, HumanModel{200, 0, 0.0, 1}), 12);
}

}  // namespace
}  // namespace gameplay_test
