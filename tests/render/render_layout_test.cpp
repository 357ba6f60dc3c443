// The pieces of drawing that need no pixels: mask clipping, text layout, arcs,
// the window's letterbox, and the order a frame is drawn in.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/FontStyle.h"
#include "engine/text/TextLayout.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Sums the cross product of each corner with the next (the modulo joins the last corner to the
// first) and halves it. The sum's sign depends on the winding, so the absolute value lets
// clockwise and counter-clockwise polygons measure the same.
float Area(const Polygon& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2 u = p[i].position, v = p[(i + 1) % p.size()].position;
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a) / 2;
}

// Corners run counter-clockwise from (x0, y0), and the texture coordinates go from 0 to 1 along
// each side. On a square from 0 to 100, u is therefore x / 100 at any point, which the texture
// coordinate test relies on.
Polygon Square(float x0, float y0, float x1, float y1) {
    return {{{x0, y0}, {}, {0, 0}}, {{x1, y0}, {}, {1, 0}}, {{x1, y1}, {}, {1, 1}}, {{x0, y1}, {}, {0, 1}}};
}

TEST(MaskClip, InsideAndOutsideSplitASquareByAnyConvexWindow) {
    struct Case {
        const char* what;
        std::vector<Vector2> window;
        float inside;
    };
    // The expected areas are the overlap with the 100 x 100 square: 20 x 20 = 400 in the middle,
    // 10 x 20 = 200 where half the window hangs over the left edge, and 40 x 40 / 2 = 800 for the
    // diamond from its diagonals.
    const Case cases[] = {
        {"window in the middle", {{40, 40}, {60, 40}, {60, 60}, {40, 60}}, 400},
        {"window over an edge", {{-10, 40}, {10, 40}, {10, 60}, {-10, 60}}, 200},
        {"window outside", {{200, 200}, {210, 200}, {210, 210}}, 0},
        {"window round the square", {{-10, -10}, {-10, 110}, {110, 110}, {110, -10}}, 10000},  // clockwise
        {"diamond", {{50, 30}, {70, 50}, {50, 70}, {30, 50}}, 800},
    };
    for (const Case& c : cases) {
        const Polygon square = Square(0, 0, 100, 100);
        const Polygon in = ClipInside(square, c.window);
        float out = 0;
        // Adding up the pieces catches both faults: overlapping pieces would push the sum above
        // the remainder, a gap would leave it short. For the middle window it must be 10000 - 400
        // = 9600.
        for (const Polygon& piece : ClipOutside(square, c.window)) out += Area(piece);
        EXPECT_NEAR(in.empty() ? 0 : Area(in), c.inside, 0.01f) << c.what;
        EXPECT_NEAR(out, 10000 - c.inside, 0.01f) << c.what;  // the pieces outside cover the rest, once
    }
}

TEST(MaskClip, CutPointsCarryTheirTextureCoordinates) {
    // The window overshoots the square by 1 at top and bottom, so only its sides at x = 25 and x =
    // 75 cut. All four corners are then new points, whose u must be interpolated to 0.25 and 0.75.
    const Polygon in = ClipInside(Square(0, 0, 100, 100), {{25, -1}, {75, -1}, {75, 101}, {25, 101}});
    ASSERT_EQ(in.size(), 4u);
    for (const RenderVertex& v : in) EXPECT_NEAR(v.uv.x, v.position.x / 100, 1e-5f);
}

// Stands in for a real font so that positions can be worked out by hand: width, ascent and descent
// follow from the character count and size alone. "ab" at size 20 gives 2 * 20 * 0.5 = 20 wide, 16
// above the baseline and 4 below.
RunMetrics FixedMetrics(const RichRun& run) {
    return {static_cast<float>(run.text.size()) * run.style.size * 0.5f, run.style.size * 0.8f, run.style.size * 0.2f};
}

TEST(TextLayout, LinesAlignInTheRectangle) {
    // The "\n\r" pair makes one line break, and the "\r" adds no width to the second line.
    const auto lines = ParseRichText("abcd\n\rab", {Color::White(), 20, "", false});  // 40 and 20 wide, 20 high
    const Rect rect{-100, -50, 200, 100};
    struct Case {
        Label::Align h;
        Label::VerticalAlign v;
        float firstX, secondX, firstBaseline;
    };
    // The rectangle spans -100 to 100 across and -50 to 50 up, with y growing upwards. The two
    // lines make a block 40 high whose top lies at 50, 20 or -10, and the first baseline is 16
    // below that. On the right, the lines start at 100 - 40 = 60 and 100 - 20 = 80.
    const Case cases[] = {
        {Label::Align::Left, Label::VerticalAlign::Top, -100, -100, 50 - 16},
        {Label::Align::Center, Label::VerticalAlign::Middle, -20, -10, 20 - 16},
        {Label::Align::Right, Label::VerticalAlign::Bottom, 60, 80, -50 + 40 - 16},
    };
    for (const Case& c : cases) {
        const TextLayoutResult r = LayoutText(lines, rect, c.h, c.v, FixedMetrics);
        ASSERT_EQ(r.runs.size(), 2u);
        EXPECT_FLOAT_EQ(r.runs[0].x, c.firstX);
        EXPECT_FLOAT_EQ(r.runs[1].x, c.secondX);
        EXPECT_FLOAT_EQ(r.runs[0].baseline, c.firstBaseline);
        EXPECT_FLOAT_EQ(r.runs[1].baseline, c.firstBaseline - 20);
    }
}

TEST(TextLayout, RunsOfOneLineFollowEachOtherOnOneBaseline) {
    // The middle run is at twice the size, so "cd" is 40 wide and "ef" starts at 20 + 40 = 60.
    const auto lines = ParseRichText("ab<size=40>cd</size>ef", {Color::White(), 20, "", false});
    const TextLayoutResult r =
        LayoutText(lines, {0, 0, 400, 100}, Label::Align::Left, Label::VerticalAlign::Top, FixedMetrics);
    ASSERT_EQ(r.runs.size(), 3u);
    EXPECT_FLOAT_EQ(r.runs[1].x, 20);
    EXPECT_FLOAT_EQ(r.runs[2].x, 60);
    for (const auto& run : r.runs) EXPECT_FLOAT_EQ(run.baseline, 100 - 32);  // the tallest run's ascent
}

TEST(TextLayout, WordWrapBreaksAtTheLastSpaceThatFits) {
    // Each character 10 wide (size 20): "aaa bb" is 60, the rectangle 65.
    const auto lines = ParseRichText("aaa <color=red>bb</color> cc dddddddd", {Color::White(), 20, "", false});
    const Rect rect{0, 0, 65, 200};
    const TextLayoutResult r =
        LayoutText(lines, rect, Label::Align::Left, Label::VerticalAlign::Top, FixedMetrics, true);
    std::vector<std::string> shown;
    // Wrapping can split one run over several lines: the text after the coloured "bb" ends up on
    // all three. Each line is therefore put together again from its pieces before comparing.
    for (size_t line = 0; line < r.lineWidths.size(); ++line) {
        std::string text;
        for (const auto& piece : r.runs)
            if (piece.line == line) text += piece.text;
        shown.push_back(text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"aaa bb ", "cc ", "dddddddd"}));  // the long word stays whole
    ASSERT_EQ(r.lineWidths.size(), 3u);
    EXPECT_FLOAT_EQ(r.lineWidths[0], 60);  // the space where a line breaks takes no room
    EXPECT_FLOAT_EQ(r.lineWidths[1], 20);
    EXPECT_FLOAT_EQ(r.baselines[1], r.baselines[0] - 20);
    // "bb" starts at 40 because the space ending "aaa " counts in the middle of a line, unlike one
    // at a break.
    for (const auto& piece : r.runs)
        if (piece.text == "bb") {  // the run of another colour follows on the same line
            EXPECT_EQ(piece.run, 1u);
            EXPECT_EQ(piece.line, 0u);
            EXPECT_FLOAT_EQ(piece.x, 40);
        }
    // Without wrap, one line.
    EXPECT_EQ(LayoutText(lines, rect, Label::Align::Left, Label::VerticalAlign::Top, FixedMetrics).lineWidths.size(),
              1u);
}

// The last argument is the distance from the middle of a text 200 wide, bent over 30 degrees. The
// ends must drop equally and turn by 15 degrees in opposite directions.
TEST(TextLayout, ArcBendsTheEndsDownAndTurnsThemOutward) {
    const ArcPoint middle = PlaceOnArc(0, 0, 200, 30, 0);
    const ArcPoint left = PlaceOnArc(0, 0, 200, 30, -100);
    const ArcPoint right = PlaceOnArc(0, 0, 200, 30, 100);
    EXPECT_NEAR(middle.position.y, 0, 1e-4f);
    EXPECT_LT(left.position.y, -5);
    EXPECT_NEAR(left.position.y, right.position.y, 1e-4f);
    EXPECT_NEAR(left.rotation, 15, 1e-3f);  // half the arc at each end
    EXPECT_NEAR(right.rotation, -15, 1e-3f);
    // An arc of 0 degrees has no finite radius, so it must give a straight line: the offset comes
    // back as x, unturned.
    const ArcPoint straight = PlaceOnArc(0, 0, 200, 0, 50);
    EXPECT_FLOAT_EQ(straight.position.x, 50);
    EXPECT_FLOAT_EQ(straight.rotation, 0);
}

TEST(FontStyles, TheGameFontMaterialsAreKnownOthersArePlain) {
    for (const char* name : {"BMJUA_ttf Material - S1", "BMJUA_ttf Material - S2", "BMJUA_ttf Material - S8",
                             "BMJUA_ttf Material - Combo"}) {
        EXPECT_TRUE(FontStyle::Known(name)) << name;
        EXPECT_GT(FontStyle::Find(name).outlineWidth, 0) << name;
    }
    EXPECT_FALSE(FontStyle::Known("BMJUA_ttf Material - S9"));
    // Looking up a name that is no known material still yields a usable style, one without an
    // outline.
    EXPECT_EQ(FontStyle::Find("").outlineWidth, 0);
}

TEST(WindowLetterbox, TheGameScreenIsTheLargestCentredNineBySixteen) {
    struct Case {
        int w, h;
        SDL_Rect area;
    };
    // At 1920 x 1080 the height decides: 1080 * 9 / 16 = 607.5 becomes 608, leaving (1920 - 608) /
    // 2 = 656 on the left. An empty window must give an empty area.
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},
        {1920, 1080, {656, 0, 608, 1080}},  // wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},    // tall: bars above and below
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SDL_Rect a = SdlPlatform::FitArea(c.w, c.h, 9.f / 16.f);
        EXPECT_EQ(a.x, c.area.x) << c.w << "x" << c.h;
        EXPECT_EQ(a.y, c.area.y) << c.w << "x" << c.h;
        EXPECT_EQ(a.w, c.area.w) << c.w << "x" << c.h;
        EXPECT_EQ(a.h, c.area.h) << c.w << "x" << c.h;
    }
}

class FrameOrder : public testing_support::EngineFixture {};

TEST_F(FrameOrder, CamerasByDepthAndSpritesBySortingOrderThenHierarchy) {
    auto camera = [&](const char* name, float depth, bool main) {
        GameObject* o = scene().CreateObject(name);
        auto* c = o->AddComponent<Camera>();
        c->depth = depth;
        c->isMain = main;
        // Red carries the depth into the clear command, which is how the list shows whose clear it
        // is: depth -5 gives -0.5.
        c->backgroundColor = {depth / 10, 0, 0, 1};
        return c;
    };
    camera("main", 0, true);
    // With an empty culling mask this camera adds its clear but no sprites, so each visible sprite
    // is listed once, for the main camera.
    camera("bg", -5, false)->cullingMask = 0;
    auto sprite = [&](const char* name, int order, float tag) {
        GameObject* o = scene().CreateObject(name);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = "Sprites/Units/character";
        r->sortingOrder = order;
        r->color.b = tag;  // tells them apart in the list
        return r;
    };
    // Created out of drawing order on purpose. "third" and "fourth" share order 5, so their place
    // in the hierarchy decides between them.
    sprite("third", 5, 0.3f);
    sprite("first", -1, 0.1f);
    sprite("fourth", 5, 0.4f);
    // Fully transparent, so it must add no command; its tag 0.2 is missing from the expected list.
    sprite("hidden", 0, 0.2f)->color.a = 0;
    auto& render = engine->AddSystem<RenderSystem>();
    const RenderList list = render.BuildFrame(1080, 1920);
    // Two clears and three visible sprites. The main camera is created first but clears second,
    // since the lower depth draws first.
    ASSERT_EQ(list.commands.size(), 5u);
    EXPECT_EQ(list.commands[0].type, RenderCommand::Type::Clear);
    EXPECT_FLOAT_EQ(list.commands[0].clearColor.r, -0.5f);  // the background camera first
    EXPECT_EQ(list.commands[1].type, RenderCommand::Type::Clear);
    const float expected[] = {0.1f, 0.3f, 0.4f};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(list.commands[2 + i].type, RenderCommand::Type::Triangles);
        EXPECT_FLOAT_EQ(list.commands[2 + i].batch.vertices[0].color.b, expected[i]);
    }
    EXPECT_EQ(list.SpriteCount(), 3);
}

}  // namespace
