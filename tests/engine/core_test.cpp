/*
 * Checks random ranges, the log switch, colour parsing and text lookup by what the calls return.
 * Random and Log are used through static calls whose state outlasts a test, so the random tests
 * seed before drawing and the log test restores the enabled flag and clears its sink. The
 * localization tests take their tables from the fixture's engine, while Format works on its
 * arguments alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

TEST(Random, IntegersExcludeTheUpperBoundFloatsIncludeBoth) {
    Random::Seed(3);
    std::set<int> seen;
    // With 2000 draws, missing one of the four values is practically impossible.
    for (int i = 0; i < 2000; ++i) {
        const int r = Random::Range(0, 4);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 4);
        seen.insert(r);
        const float f = Random::Range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(Random::Range(5, 5), 5);  // an empty range answers its lower bound
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(Random, TheSameSeedRepeatsTheSameDraws) {
    auto draws = [](uint64_t seed) {
        Random::Seed(seed);
        std::vector<int> out;
        for (int i = 0; i < 16; ++i) out.push_back(Random::Range(0, 1000));
        return out;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
}

TEST(Log, SwitchedOffWritesNothing) {
    std::vector<std::string> lines;
    const bool was = Log::Enabled();
    Log::SetSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    Log::SetEnabled(true);
    Log::Info("one");
    Log::SetEnabled(false);
    Log::Error("two");
    // The sink refers to the local list, so it must be removed before the test returns.
    Log::SetSink({});
    Log::SetEnabled(was);
    EXPECT_EQ(lines, std::vector<std::string>{"one"});
}

TEST(Color, ParsesHtmlAndNames) {
    EXPECT_EQ(Color::Parse("#FF000080")->ToHtml(), "#FF000080");
    EXPECT_EQ(Color::Parse("#00FF00")->ToHtml(), "#00FF00FF");
    EXPECT_EQ(Color::Parse("Red"), Color::Red());
    EXPECT_FALSE(Color::Parse("#12345"));
    EXPECT_FALSE(Color::Parse("#GG0000"));
    EXPECT_FALSE(Color::Parse("reddish"));
}

class LocalizationTest : public testing_support::EngineFixture {};

TEST_F(LocalizationTest, FallsBackToTheDefaultLanguageThenToTheKey) {
    Localization& loc = engine->localization();
    loc.SetTerm("en", "Common/Notice", "Notice");
    // Given only in English, so the Korean lookup below has to fall back.
    loc.SetTerm("en", "Skill/{0}_Des", "x");
    loc.SetTerm("ko", "Common/Notice", "알림");
    loc.SetLanguage("ko");
    EXPECT_EQ(loc.Get("Common/Notice"), "알림");
    EXPECT_EQ(loc.Get("Skill/{0}_Des"), "x");
    EXPECT_EQ(loc.Get("Missing/Key"), "Missing/Key");
    EXPECT_EQ(Localization::Format("Stage {0} of {1} {2}", {"3", "5"}), "Stage 3 of 5 {2}");
}

TEST_F(LocalizationTest, APlaceholderBeyondAnyIndexStaysAsWritten) {
    // A term is designer data: a number too long for an index is kept, not a crash.
    EXPECT_EQ(Localization::Format("{99999999999999999999} {0}", {"a"}), "{99999999999999999999} a");
    // Leading zeros do not count: ten digits, yet the index is 1.
    EXPECT_EQ(Localization::Format("{0000000001}{1}", {"a", "b"}), "{0000000001}b");
}

TEST_F(LocalizationTest, TheShippedTablesLoadWithoutProblems) {
    const auto problems = engine->localization().Load(engine->resources(), "en");
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
