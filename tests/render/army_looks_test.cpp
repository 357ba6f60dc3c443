// The armies as the player tells them apart: the gold army (a good hit, it
// pays a coin) wears a colour of its own, gold, which no deadly army wears (on
// a bonus stage the gold boss's minions are deadly too), and a bright halo
// ring round it that no deadly army has; its shape differs besides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "tests/render/RenderShots.h"
#include "tests/support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;

struct Look {
    double r = 0, g = 0, b = 0;  // the mean colour of the body
    int halo = 0;                // bright pixels in a ring outside the body
    // Hue in degrees and saturation (0..1) of the body's colour.
    double Hue() const {
        const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
        if (mx == mn) return 0;
        double h = mx == r ? (g - b) / (mx - mn) : mx == g ? 2 + (b - r) / (mx - mn) : 4 + (r - g) / (mx - mn);
        h *= 60;
        return h < 0 ? h + 360 : h;
    }
    double Saturation() const {
        const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
        return mx > 0 ? (mx - mn) / mx : 0;
    }
};

// The sprite is 64 pixels square with the army's body (radius 24) in the middle.
Look Measure(const render_test::Picture& p) {
    Look look;
    int body = 0;
    const double c = p.width / 2.0, radius = p.width * 0.375;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const render_test::Pixel px = p.At(x, y);
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            if (d < radius * 0.7 && px.a > 200) {
                look.r += px.r;
                look.g += px.g;
                look.b += px.b;
                ++body;
            }
            if (d > radius * 1.12 && d < radius * 1.3 && px.a > 150 && (px.r * 77 + px.g * 150 + px.b * 29) / 256 > 200)
                ++look.halo;
        }
    if (body) {
        look.r /= body;
        look.g /= body;
        look.b /= body;
    }
    return look;
}

TEST(ArmyLooks, TheGoldArmyHasAColourAndAHaloOfItsOwn) {
    const fs::path folder = testing_support::SourceAssets() / "Sprites" / "Armies";
    render_test::Picture goldPicture;
    ASSERT_TRUE(render_test::Picture::Load(folder / "army_gold_1.png", goldPicture));
    const Look gold = Measure(goldPicture);
    EXPECT_GT(gold.halo, 60) << "a bright ring round the gold army";
    int deadly = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "army_gold_1.png") continue;
        render_test::Picture picture;
        ASSERT_TRUE(render_test::Picture::Load(entry.path(), picture)) << name;
        const Look look = Measure(picture);
        // Another hue (30 degrees or more away), or hardly a colour at all (white, grey).
        const double apart = std::abs(look.Hue() - gold.Hue()), hueDistance = std::min(apart, 360 - apart);
        EXPECT_TRUE(hueDistance >= 30 || look.Saturation() < 0.3)
            << name << " is coloured like the gold army: hue " << look.Hue() << " against " << gold.Hue();
        EXPECT_LT(look.halo, gold.halo / 4) << name << " has a halo like the gold army's";
        ++deadly;
    }
    EXPECT_GT(deadly, 50) << "every boss and monster grows its own deadly army";
}

}  // namespace
