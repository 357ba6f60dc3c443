// What a player reads on the screens, checked in `quorvane shot` pictures:
// texts that stay clear of each other, and the larger text of the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/render/RenderShots.h"
#include "tests/support/EngineFixture.h"

namespace {

int Luma(const render_test::Pixel& p) { return (p.r * 77 + p.g * 150 + p.b * 29) >> 8; }

// The columns of the region (x0..x1, y0..y1, top-left origin) that hold
// pixels brighter than white text's body: how many such pixels, the first and the last.
struct BrightSpan {
    int pixels = 0, first = -1, last = -1;
};
BrightSpan Bright(const render_test::Picture& p, int x0, int y0, int x1, int y1) {
    BrightSpan s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (Luma(p.At(x, y)) <= 200) continue;
            ++s.pixels;
            s.first = s.first < 0 ? x : std::min(s.first, x);
            s.last = std::max(s.last, x);
        }
    return s;
}

// The stage line sits at the top between the gold counter (left) and the
// score (right); a long line ("Challenge 1") must not run under either. At
// 270 x 480 the gold counter's frame ends at x 105 (drawn over what lies
// below it) and the score's box begins at x 190.
TEST(ScreenReadability, TheStageLineStaysClearOfTheGoldCounterAndTheScore) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> options;
    };
    const std::string start = R"({"cmd":"set_profile","profile":{"Level":2,"TutorialFlag":15,"Coin":0}})"
                              "\n"
                              R"({"cmd":"step","seconds":3})"
                              "\n";
    const Case cases[] = {
        {"challenge", start + R"({"cmd":"click","name":"challengeBtn"})" "\n" R"({"cmd":"click","name":"ch1Btn"})" "\n"
                              R"({"cmd":"step","seconds":4})" "\n",
         {"--lang", "en"}},
        {"classic, Korean", start + R"({"cmd":"click","name":"gameStartBtn"})" "\n" R"({"cmd":"step","seconds":4})" "\n",
         {"--lang", "ko"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const render_test::Picture shot = render_test::GameShot(dir.path(), c.script, c.options);
        ASSERT_EQ(shot.width, 270) << "the shot failed";
        const BrightSpan line = Bright(shot, 100, 12, 200, 36);
        EXPECT_GT(line.pixels, 40) << "the stage line shows between the two";
        EXPECT_GE(line.first, 109) << "the stage line runs under the gold counter";
        EXPECT_LE(line.last, 187) << "the stage line runs into the score's box";
    }
}

// The settings screen's larger text: the small labels are drawn larger at
// once (here the version line, 40 canvas pixels high, under the switches).
TEST(ScreenReadability, LargerTextDrawsTheSmallLabelsLarger) {
    const std::string open = R"({"cmd":"set_profile","profile":{"TutorialFlag":15,"Level":3}})"
                             "\n"
                             R"({"cmd":"step","seconds":2.5})"
                             "\n"
                             R"({"cmd":"click","name":"settingBtn"})"
                             "\n"
                             R"({"cmd":"step","seconds":1})"
                             "\n";
    testing_support::TempDir plainDir, largerDir;
    const render_test::Picture plain = render_test::GameShot(plainDir.path(), open);
    const render_test::Picture larger =
        render_test::GameShot(largerDir.path(), open + R"({"cmd":"click","name":"largerTextBtn"})" "\n");
    ASSERT_EQ(plain.width, 270);
    ASSERT_EQ(larger.width, 270);
    const BrightSpan a = Bright(plain, 60, 360, 210, 398), b = Bright(larger, 60, 360, 210, 398);
    ASSERT_GT(a.pixels, 10) << "the version line shows";
    EXPECT_GE(b.last - b.first, (a.last - a.first) * 6 / 5) << "drawn at least a fifth wider";
    EXPECT_GT(b.pixels, a.pixels * 3 / 2);
}

}  // namespace
