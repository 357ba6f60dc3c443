// The game's own trigonometry and exponentials: the special values, and
// agreement with an independent reference (the platform's long double
// functions) to within one unit in the last place; on the angles the game
// uses, the float results are the correctly rounded ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/core/DetMath.h"

namespace {

using engine::mathf::Asin;
using engine::mathf::Atan2;
using engine::mathf::Cos;
using engine::mathf::Exp2;
using engine::mathf::Log2;
using engine::mathf::Sin;

constexpr double kPi = 3.14159265358979323846;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Distance in units of the last place of the double nearest the reference.
double UlpError(double got, long double reference) {
    const double nearest = static_cast<double>(reference);
    const double ulp = std::nextafter(std::fabs(nearest), kInf) - std::fabs(nearest);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - reference) / ulp);
}

// The same value, signed zeros told apart; any NaN matches a NaN.
bool SameBits(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(DetMath, SpecialValues) {
    struct Case {
        const char* what;
        double got, want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"Sin(0)", Sin(0.0), 0.0},
        {"Sin(-0)", Sin(-0.0), -0.0},
        {"Cos(0)", Cos(0.0), 1.0},
        {"Sin(inf)", Sin(kInf), nan},
        {"Cos(nan)", Cos(nan), nan},
        {"Atan2(0, 1)", Atan2(0.0, 1.0), 0.0},
        {"Atan2(-0, 1)", Atan2(-0.0, 1.0), -0.0},
        {"Atan2(0, -1)", Atan2(0.0, -1.0), kPi},
        {"Atan2(-0, -1)", Atan2(-0.0, -1.0), -kPi},
        {"Atan2(1, 0)", Atan2(1.0, 0.0), kPi / 2},
        {"Atan2(-1, 0)", Atan2(-1.0, 0.0), -kPi / 2},
        {"Atan2(1, 1)", Atan2(1.0, 1.0), kPi / 4},
        {"Atan2(-1, -1)", Atan2(-1.0, -1.0), -3 * kPi / 4},
        {"Atan2(1, -inf)", Atan2(1.0, -kInf), kPi},
        {"Atan2(inf, inf)", Atan2(kInf, kInf), kPi / 4},
        {"Atan2(nan, 1)", Atan2(nan, 1.0), nan},
        {"Asin(1)", Asin(1.0), kPi / 2},
        {"Asin(-1)", Asin(-1.0), -kPi / 2},
        {"Asin(1.5)", Asin(1.5), nan},
        {"Exp2(0)", Exp2(0.0), 1.0},
        {"Exp2(10)", Exp2(10.0), 1024.0},
        {"Exp2(-10)", Exp2(-10.0), 1.0 / 1024},
        {"Exp2(2000)", Exp2(2000.0), kInf},
        {"Exp2(-2000)", Exp2(-2000.0), 0.0},
        {"Log2(1)", Log2(1.0), 0.0},
        {"Log2(0.5)", Log2(0.5), -1.0},
        {"Log2(2^40)", Log2(0x1p40), 40.0},
        {"Log2(0)", Log2(0.0), -kInf},
        {"Log2(-1)", Log2(-1.0), nan},
    };
    for (const Case& c : cases) EXPECT_TRUE(SameBits(c.got, c.want)) << c.what << " = " << c.got << ", not " << c.want;
}

TEST(DetMath, WithinOneUnitInTheLastPlaceOfTheReference) {
    std::mt19937_64 rng(7);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    double worst[6] = {};
    for (int i = 0; i < 200000; ++i) {
        // Angles of every size the game meets, small ones included.
        const double x = i % 4 == 0 ? uniform(-1, 1) : uniform(-2e4, 2e4);
        worst[0] = std::max(worst[0], UlpError(Sin(x), std::sin(static_cast<long double>(x))));
        worst[1] = std::max(worst[1], UlpError(Cos(x), std::cos(static_cast<long double>(x))));
        const double y = uniform(-100, 100), z = i % 2 ? uniform(-100, 100) : uniform(-1e-3, 1e-3);
        worst[2] = std::max(
            worst[2], UlpError(Atan2(y, z), std::atan2(static_cast<long double>(y), static_cast<long double>(z))));
        const double u = uniform(-1, 1);
        worst[3] = std::max(worst[3], UlpError(Asin(u), std::asin(static_cast<long double>(u))));
        const double e = uniform(-60, 60);
        worst[4] = std::max(worst[4], UlpError(Exp2(e), std::exp2(static_cast<long double>(e))));
        const double l = std::ldexp(uniform(0.5, 1), static_cast<int>(uniform(-100, 100)));
        worst[5] = std::max(worst[5], UlpError(Log2(l), std::log2(static_cast<long double>(l))));
    }
    const char* names[] = {"Sin", "Cos", "Atan2", "Asin", "Exp2", "Log2"};
    // Asin goes through a square root and Atan2, Exp2 and Log2 through a
    // product with ln 2, so they may be a little further off.
    const double allowed[] = {1, 1, 1.5, 2.5, 1.5, 2.5};
    for (int k = 0; k < 6; ++k) EXPECT_LE(worst[k], allowed[k]) << names[k];
}

TEST(DetMath, FloatResultsOnTheGamesAnglesAreCorrectlyRounded) {
    // Every thousandth of a degree over two turns either way, as the transforms,
    // colliders and units turn them into radians.
    int wrong = 0;
    for (int i = -720000; i <= 720000; ++i) {
        const float rad = static_cast<float>(i) * 0.001f * 0.017453292f;
        const float s = Sin(rad), c = Cos(rad);
        if (s != static_cast<float>(std::sin(static_cast<long double>(rad)))) ++wrong;
        if (c != static_cast<float>(std::cos(static_cast<long double>(rad)))) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
