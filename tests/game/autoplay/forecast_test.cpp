// The shot forecast against the real game: a boss with a turning ring of
// armies is played by firing only when the forecast says the shot reaches a
// target. Every such shot must hit the boss (never an army), and the player
// must find enough gaps to clear the stage, for patterns from a slow constant
// turn to fast speed curves with pauses and changes of direction.
#include <gtest/gtest.h>

#include "game/autoplay/ShotForecast.h"
#include "tests/game/gameplay/support/UnitFixture.h"

namespace gameplay_test {
namespace {

struct Case {
    const char* name;
    int hp;
    std::vector<float> armies;
    std::vector<PatternDefinition> patterns;
};

PatternDefinition Turn(float speed, bool right, float startDelay = 0, float endDelay = 0,
                       KeyframedCurve curve = KeyframedCurve({{0, 1, 0, 0}, {1, 1, 0, 0}})) {
    PatternDefinition p;
    p.speed = speed;
    p.dirToRight = right;
    p.startDelay = startDelay;
    p.endDelay = endDelay;
    p.speedCurve = std::move(curve);
    return p;
}

class ForecastTest : public UnitFixture, public ::testing::WithParamInterface<Case> {};

bool AnyArmyTouched(const Boss_v2* boss) {
    for (const auto& a : boss->Armys())
        if (a && a->isLocked) return true;
    return false;
}

TEST_P(ForecastTest, ShotsFiredOnATargetForecastAllHitAndClearTheStage) {
    const Case& c = GetParam();
    BossDefinition d = Definition(c.hp, c.armies);
    d.patternSequenceData.sequence = c.patterns;
    Boss_v2* boss = SpawnBoss(d);
    ASSERT_TRUE(boss);
    ReadyToPlay(c.hp);

    quorvane::ShotForecaster forecaster;
    int fired = 0, frames = 0;
    while (boss->hitCount < c.hp && frames < 60 * 60) {
        const quorvane::ShotForecast f = forecaster.Forecast();
        const bool inFlight = !Flying().empty();
        if (!inFlight && f.outcome == quorvane::ShotForecast::Outcome::HitsTarget) {
            const int before = boss->hitCount;
            Tap();
            ++fired;
            for (int i = 0; i < 60 && !Flying().empty(); ++i) Frames(1);
            ASSERT_FALSE(AnyArmyTouched(boss)) << c.name << ": shot " << fired << " touched an army";
            ASSERT_EQ(boss->hitCount, before + 1) << c.name << ": shot " << fired << " did not hit the boss";
            frames += 30;
        } else {
            Frames(1);
            ++frames;
        }
    }
    EXPECT_EQ(boss->hitCount, c.hp) << c.name << ": only " << boss->hitCount << " hits in a minute of play";
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ForecastTest,
    ::testing::Values(
        Case{"slow_constant_turn", 8, {0, 120, 240}, {Turn(0.5f, true)}},
        Case{"fast_turn_both_ways", 12, {0, 90, 180, 270}, {Turn(3.0f, true, 0, 0.3f), Turn(2.4f, false, 0.2f, 0)}},
        Case{"speed_curve_with_pauses",
             14,
             {30, 150, 270},
             {Turn(2.5f, false, 0.4f, 0.4f, KeyframedCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0.2f, 0, 0}})),
              Turn(1.2f, true)}},
        Case{"crowded_ring", 10, {0, 40, 80, 120, 160, 200, 240, 280, 320}, {Turn(1.0f, true)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gameplay_test
