// The web build's floating-point to_chars / from_chars (web/compat) must write
// and read exactly the texts of the desktop's library, or a save written in the
// browser would differ from the desktop's. Held here against libstdc++ itself.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "web/compat/FloatChars.h"

namespace {

// Turns the same value or text into a result twice, once through std::to_chars or std::from_chars
// and once through qv_float_chars, and expects equal answers. For writing, the helpers return each
// side's text as a string, so the tests compare characters and not numeric values. Chosen values
// pin known edge cases, and random bit patterns then cover the rest of the range. Reading is
// compared by stopping point and stored value, and for double by error code too.
template <class T>
std::string Desktop(T v) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T>
std::string Web(T v) {
    char buf[512];
    const auto r = qv_float_chars::ToCharsShortest(buf, buf + sizeof buf, v);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_TRUE(r.ok);
    return std::string(buf, r.ptr);
}

// Reinterprets an integer's bits as a floating-point value. Bits must be as wide as T, so callers
// cast to uint32_t for float.
template <class T, class Bits>
T FromBits(Bits b) {
    T v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

TEST(WebFloatChars, WritesTheDesktopTextsOfChosenValues) {
    // Several values sit where the form changes: 0.001 takes five characters either way and the
    // tie goes to fixed, while 0.0001 takes six against five and becomes 1e-04. Zero and -0.0f
    // compare equal as numbers, so only their texts show a lost sign.
    const float floats[] = {0.0f,
                            -0.0f,
                            1.0f,
                            0.5f,
                            0.15f,
                            20.0f,
                            1e-05f,
                            0.0001f,
                            0.001f,
                            123456.0f,
                            1234567.0f,
                            1e7f,
                            1e8f,
                            16777216.0f,
                            3.4028235e38f,
                            1.17549435e-38f,
                            1.4e-45f,
                            0.1f,
                            0.3f,
                            2.5f,
                            1e10f,
                            9.999999e9f,
                            100.0f,
                            1e20f,
                            33554432.0f,
                            8.589973e9f,
                            1.0e-10f,
                            7.0e-4f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float v : floats) EXPECT_EQ(Web(v), Desktop(v)) << "float bits " << std::hex << std::bit_cast<uint32_t>(v);
    // 123456789012345680000 needs 17 digits: 21 characters fixed against 22 scientific, so it
    // takes the whole-number path, which prints the exact value instead of padding with zeros.
    const double doubles[] = {0.0,
                              1.0,
                              0.1,
                              1.0 / 3.0,
                              1e22,
                              1e23,
                              123456789012345680000.0,
                              5e-324,
                              2.2250738585072014e-308,
                              1.7976931348623157e308,
                              9007199254740993.0,
                              4.35,
                              1e15,
                              1e16,
                              1e17,
                              0.000123};
    for (double v : doubles) EXPECT_EQ(Web(v), Desktop(v)) << "double bits " << std::hex << std::bit_cast<uint64_t>(v);
}

TEST(WebFloatChars, WritesTheDesktopTextsOfRandomValues) {
    // The fixed seed repeats the same values on each run, so a reported failure can be reproduced.
    std::mt19937_64 random(20261224);
    // Shared by the loops below, so a widespread difference stops the test after about ten reports
    // instead of flooding the log.
    int mismatches = 0;
    for (int i = 0; i < 60000 && mismatches < 10; ++i) {
        const float f = FromBits<float>(static_cast<uint32_t>(random()));
        if (std::isnan(f)) continue;
        if (Web(f) != Desktop(f)) {
            ++mismatches;
            ADD_FAILURE() << "float bits " << std::hex << std::bit_cast<uint32_t>(f) << ": web " << Web(f)
                          << ", desktop " << Desktop(f);
        }
    }
    // Odd turns take raw bits. Even turns scale a 53-bit integer, which a double holds exactly, by
    // 2^-40, giving values from 0 to just under 8192.
    for (int i = 0; i < 40000 && mismatches < 10; ++i) {
        // Every magnitude, and game-sized values (where fixed and scientific forms meet).
        const double d = i % 2 ? FromBits<double>(random()) : std::ldexp(static_cast<double>(random() >> 11), -40);
        if (std::isnan(d)) continue;
        if (Web(d) != Desktop(d)) {
            ++mismatches;
            ADD_FAILURE() << "double bits " << std::hex << std::bit_cast<uint64_t>(d) << ": web " << Web(d)
                          << ", desktop " << Desktop(d);
        }
    }
    // Every float that differs from a power of two by a few steps: where the
    // range that reads back is lopsided.
    for (int e = -149; e < 128 && mismatches < 10; ++e)
        for (int step = -3; step <= 3; ++step) {
            const float f = std::nextafter(std::ldexp(1.0f, e), step < 0 ? 0.0f : INFINITY);
            const float g = step == 0 ? std::ldexp(1.0f, e) : f;
            if (!std::isfinite(g)) continue;
            if (Web(g) != Desktop(g)) {
                ++mismatches;
                ADD_FAILURE() << "float " << Desktop(g) << ": web " << Web(g);
            }
        }
}

TEST(WebFloatChars, ReportsATooSmallBuffer) {
    char buf[4];
    // 0.125 takes five characters, one more than the buffer holds; 0.5 takes three and fits.
    EXPECT_FALSE(qv_float_chars::ToCharsShortest(buf, buf + sizeof buf, 0.125f).ok);
    EXPECT_TRUE(qv_float_chars::ToCharsShortest(buf, buf + sizeof buf, 0.5f).ok);
}

TEST(WebFloatChars, ReadsAsTheDesktopReads) {
    struct Case {
        const char* text;
    };
    const Case cases[] = {{"1.5"}, {"-0.25x"}, {"1e5"}, {"1e"}, {"1e+"},          {".5"},       {"5."},
                          {"."},   {""},       {"+1"},  {" 1"}, {"0x10"},         {"inf"},      {"-Infinity"},
                          {"nan"}, {"1e400"},  {"abc"}, {"-"},  {"3.4028236e38"}, {"00012.50"}, {"1.0.0"}};
    for (const Case& c : cases) {
        const char* end = c.text + std::strlen(c.text);
        // Both start at 7 so that a failed read, as of "abc" or "1e400", shows whether the value
        // was left untouched.
        double want = 7, got = 7;
        const auto d = std::from_chars(c.text, end, want);
        const auto w = qv_float_chars::FromChars(c.text, end, got);
        // Offsets show where reading stopped: 1 for "1e+", whose exponent has no digits, and 5 for
        // "-0.25x".
        EXPECT_EQ(w.ptr - c.text, d.ptr - c.text) << "\"" << c.text << "\"";
        const int code = d.ec == std::errc() ? 0 : d.ec == std::errc::invalid_argument ? 1 : 2;
        EXPECT_EQ(w.error, code) << "\"" << c.text << "\"";
        // NaN is unequal even to itself, so for "nan" only the stopping point and code are
        // compared.
        if (!std::isnan(want)) { EXPECT_EQ(got, want) << "\"" << c.text << "\""; }
        // Float needs its own pass because its range is narrower: "3.4028236e38" reads as a double
        // but rounds past the largest float, leaving 7.
        float wantF = 7, gotF = 7;
        const auto df = std::from_chars(c.text, end, wantF);
        const auto wf = qv_float_chars::FromChars(c.text, end, gotF);
        EXPECT_EQ(wf.ptr - c.text, df.ptr - c.text) << "\"" << c.text << "\" as float";
        if (!std::isnan(wantF)) { EXPECT_EQ(gotF, wantF) << "\"" << c.text << "\" as float"; }
    }
}

}  // namespace
