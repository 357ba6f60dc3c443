// What a player reads on the screens, checked in `quorvane shot` pictures:
// texts that stay clear of each other, texts that stand out from what is
// behind them (4.5:1), and the larger text of the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/render/RenderShots.h"
#include "tests/support/EngineFixture.h"

namespace {

int Luma(const render_test::Pixel& p) { return (p.r * 77 + p.g * 150 + p.b * 29) >> 8; }

// The relative luminance of a colour, as the contrast of texts is measured for readers.
double Luminance(const render_test::Pixel& p) {
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(p.r) + 0.7152 * channel(p.g) + 0.0722 * channel(p.b);
}
double Contrast(const render_test::Pixel& a, const render_test::Pixel& b) {
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A light text in a region of the picture against what is behind it: its
// glyphs' body (the brightest 2 % of the pixels) against the region's median.
double TextContrast(const render_test::Picture& p, int x0, int y0, int x1, int y1) {
    std::vector<render_test::Pixel> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pixels.push_back(p.At(x, y));
    std::sort(pixels.begin(), pixels.end(),
              [](const render_test::Pixel& a, const render_test::Pixel& b) { return Luminance(a) < Luminance(b); });
    const render_test::Pixel background = pixels[pixels.size() / 2];
    const render_test::Pixel text = pixels[pixels.size() - std::max<size_t>(1, pixels.size() / 50)];
    return Contrast(text, background);
}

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
        {"challenge",
         start + R"({"cmd":"click","name":"challengeBtn"})"
                 "\n"
                 R"({"cmd":"click","name":"ch1Btn"})"
                 "\n"
                 R"({"cmd":"step","seconds":4})"
                 "\n",
         {"--lang", "en"}},
        {"classic, Korean",
         start + R"({"cmd":"click","name":"gameStartBtn"})"
                 "\n"
                 R"({"cmd":"step","seconds":4})"
                 "\n",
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
        render_test::GameShot(largerDir.path(), open + R"({"cmd":"click","name":"largerTextBtn"})"
                                                       "\n");
    ASSERT_EQ(plain.width, 270);
    ASSERT_EQ(larger.width, 270);
    const BrightSpan a = Bright(plain, 60, 360, 210, 398), b = Bright(larger, 60, 360, 210, 398);
    ASSERT_GT(a.pixels, 10) << "the version line shows";
    EXPECT_GE(b.last - b.first, (a.last - a.first) * 6 / 5) << "drawn at least a fifth wider";
    EXPECT_GT(b.pixels, a.pixels * 3 / 2);
}

// The small texts that read least well against their backgrounds reach 4.5:1:
// the class caption of an item ("Legend", red), a locked challenge card's
// subtitle. Measured in 540 x 960 pictures, where their glyphs are solid.
TEST(ScreenReadability, SmallTextsStandOutFromTheirBackgroundsByFourAndAHalfToOne) {
    const std::string player =
        R"({"cmd":"set_profile","profile":{"TutorialFlag":15,"Level":4,"CurEquipedProjID":"PROJ_3",)"
        R"("projectileItemInfos":{"PROJ_1":{"projectileID":"PROJ_1","isLocked":false},)"
        R"("PROJ_3":{"projectileID":"PROJ_3","isLocked":false}}}})"
        "\n"
        R"({"cmd":"step","frames":150})"
        "\n";
    struct Case {
        const char* what;
        const char* open;
        int x0, y0, x1, y1;  // the text's region
    };
    const Case cases[] = {
        {"the Legend caption of an item", R"({"cmd":"click","name":"itemsBtn"})", 290, 426, 360, 446},
        {"a locked challenge card's subtitle", R"({"cmd":"click","name":"challengeBtn"})", 200, 516, 300, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const render_test::Picture shot = render_test::GameShot(dir.path(),
                                                                player + c.open +
                                                                    "\n"
                                                                    R"({"cmd":"step","frames":60})"
                                                                    "\n",
                                                                {"--lang", "en", "--size", "540x960"});
        ASSERT_EQ(shot.width, 540) << "the shot failed";
        EXPECT_GE(TextContrast(shot, c.x0, c.y0, c.x1, c.y1), 4.5);
    }
}

}  // namespace
