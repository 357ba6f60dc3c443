/*
 * Checks how marked-up text becomes lines of styled runs, and what happens to input that only
 * looks like markup. ParseRichText starts from a base style, opens a new run where a tag changes
 * the style or a sprite stands, and goes back to the earlier style when the tag closes.
 * RichTextToPlain gives the text that remains once accepted tags are taken out. Apart from the
 * Label test at the end, which covers the use of the parser inside a component, no engine or scene
 * is needed.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/Label.h"
#include "engine/ui/RichText.h"

using namespace engine;

namespace {

// The size of 40 is what percentages are taken from: 150% gives 60 and 120% gives 48. Colour and
// material differ from what the tags set, so a style that is not restored shows up.
RichTextStyle Base() {
    RichTextStyle s;
    s.color = Color::White();
    s.size = 40;
    s.material = "Default";
    return s;
}

TEST(RichText, StageBannerParsesIntoTwoLinesWithRedFirstRun) {
    // The line feed and carriage return count as one break here, otherwise an empty third line
    // would stand between the two.
    const auto lines = ParseRichText("<color=#f65b5bff>BOSS</color>\n\rSTAGE", Base());
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_EQ(lines[0].runs[0].text, "BOSS");
    EXPECT_EQ(lines[0].runs[0].style.color, (Color{0xf6 / 255.f, 0x5b / 255.f, 0x5b / 255.f, 1}));
    ASSERT_EQ(lines[1].runs.size(), 1u);
    EXPECT_EQ(lines[1].runs[0].text, "STAGE");
    EXPECT_EQ(lines[1].runs[0].style.color, Color::White());
}

// Either character alone is one break, and so is a pair in either order. Pairs are taken from the
// left: "\n\r\n\r" is two breaks and gives one empty line, where reading "\r\n" in the middle
// would give three. A break at the end leaves an empty last line, and empty text still has one
// line.
TEST(RichText, LineBreakForms) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\n\rb", {"a", "b"}},     {"a\r\nb", {"a", "b"}},         {"a\nb", {"a", "b"}},     {"a\rb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}}, {"a\n\r\n\rb", {"a", "", "b"}}, {"end\n\r", {"end", ""}}, {"", {""}},
    };
    for (const auto& c : cases) {
        const auto lines = ParseRichText(c.text);
        std::vector<std::string> got;
        for (const auto& l : lines) got.push_back(l.Text());
        EXPECT_EQ(got, c.lines) << testing::PrintToString(std::string(c.text));
    }
}

TEST(RichText, TagsSetTheStyleOfTheirRunsAndNest) {
    // The closing material tag is split over two literals, which the compiler joins before the
    // parser sees them.
    const auto lines = ParseRichText(
        "<size=150%>big</size><size=20>small</size><material=\"Outline\"><b>bold<color=red>red</color></b></"
        "material>end",
        Base());
    ASSERT_EQ(lines.size(), 1u);
    const auto& r = lines[0].runs;
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].text, "big");
    EXPECT_FLOAT_EQ(r[0].style.size, 60);
    EXPECT_FLOAT_EQ(r[1].style.size, 20);
    EXPECT_EQ(r[2].text, "bold");
    EXPECT_TRUE(r[2].style.bold);
    EXPECT_EQ(r[2].style.material, "Outline");
    // The innermost run carries its own colour along with the bold and the material of the tags
    // around it; after all have closed, "end" is back to the base style.
    EXPECT_EQ(r[3].text, "red");
    EXPECT_EQ(r[3].style.color, Color::Red());
    EXPECT_TRUE(r[3].style.bold);
    EXPECT_EQ(r[4].text, "end");
    EXPECT_FALSE(r[4].style.bold);
    EXPECT_EQ(r[4].style.material, "Default");
    EXPECT_EQ(r[4].style.color, Color::White());
    EXPECT_FLOAT_EQ(r[4].style.size, 40);
}

TEST(RichText, InlineSprites) {
    const auto lines = ParseRichText("x<sprite=3>y<sprite name=\"Coin\"><sprite=\"Icons\" name=Gem>");
    const auto& r = lines[0].runs;
    // Each sprite is a run of its own between the texts: x, sprite 3, y, Coin, Gem. Text() leaves
    // the sprites out, hence "xy".
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[1].spriteIndex, 3);
    EXPECT_TRUE(r[1].IsSprite());
    EXPECT_EQ(r[3].spriteName, "Coin");
    EXPECT_EQ(r[4].spriteName, "Gem");
    EXPECT_EQ(r[4].spriteSet, "Icons");
    EXPECT_EQ(lines[0].Text(), "xy");
}

// 8888888888 is above 2147483647, the largest 32-bit int, so the number must be refused and not
// wrapped round to some other index. Both spellings of the index are tried, and only the absence
// of a sprite is asked for.
TEST(RichText, ASpriteIndexBeyondWhatAnIntHoldsIsNoSprite) {
    for (const char* text : {"a<sprite=8888888888>b", "a<sprite index=8888888888>b"}) {
        const auto lines = ParseRichText(text);
        ASSERT_EQ(lines.size(), 1u) << text;
        for (const auto& run : lines[0].runs) EXPECT_FALSE(run.IsSprite()) << text;
    }
}

TEST(RichText, GameTextsWithQuotedStylesAndSizedSprites) {
    // The quotes keep the spaces in the name; an unclosed tag holds to the end of the text.
    auto lines = ParseRichText("<material=\"BMJUA_ttf Material - S2\">Locked", Base());
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_EQ(lines[0].runs[0].style.material, "BMJUA_ttf Material - S2");
    EXPECT_EQ(lines[0].runs[0].text, "Locked");

    lines = ParseRichText("Yes\n\r<size=120%><sprite=0></size><color=yellow>+100</color>", Base());
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1].runs.size(), 2u);
    EXPECT_EQ(lines[1].runs[0].spriteIndex, 0);
    // The sprite takes its size from the tag around it, 120% of 40, and the text after the closing
    // tag is back at 40.
    EXPECT_FLOAT_EQ(lines[1].runs[0].style.size, 48);
    EXPECT_EQ(lines[1].runs[1].text, "+100");
    EXPECT_EQ(lines[1].runs[1].style.color, (Color{1, 1, 0, 1}));  // HTML yellow, #FFFF00
    EXPECT_FLOAT_EQ(lines[1].runs[1].style.size, 40);
}

// A tag that is refused stays in the text together with its own closing tag, so the parser has to
// remember refused openings. In the case with two sizes the first close belongs to the refused
// "big" and is shown, while the second closes the valid 10 and vanishes. A close with no opening
// at all is dropped.
TEST(RichText, WhatIsNotATagStaysText) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"a < b", "a < b"},
        {"<unknown>x", "<unknown>x"},
        {"<color=notacolour>x</color>", "<color=notacolour>x</color>"},  // the close of a refused tag stays too
        {"1 < b > 2", "1 < b > 2"},
        {"<b=1>x</b>", "<b=1>x</b>"},
        {"<size=big>x</size><size=10>y</size>", "<size=big>x</size>y"},
        {"<size=big>x", "<size=big>x"},
        {"1 <3", "1 <3"},
        {"</b>plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(RichTextToPlain(c.text), c.shown) << c.text;
}

// Short forms double each digit, so the 8 in "#0F08" is an alpha of 0x88. Green by name is only
// 0x80, while lime is the full 0xFF. Names may be quoted and in any case.
TEST(RichText, ColoursInShortAndLongFormsAndByHtmlName) {
    struct Case {
        const char* tag;
        Color color;
    };
    const Case cases[] = {
        {"#f00", {1, 0, 0, 1}},
        {"#0F08", {0, 1, 0, 0x88 / 255.f}},
        {"#00ff00", {0, 1, 0, 1}},
        {"#0000ff80", {0, 0, 1, 0x80 / 255.f}},
        {"yellow", {1, 1, 0, 1}},
        {"YELLOW", {1, 1, 0, 1}},
        {"green", {0, 0x80 / 255.f, 0, 1}},
        {"orange", {1, 0xA5 / 255.f, 0, 1}},
        {"\"lime\"", {0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto lines = ParseRichText(std::string("<color=") + c.tag + ">x</color>y", Base());
        ASSERT_EQ(lines[0].runs.size(), 2u);
        EXPECT_EQ(lines[0].runs[0].text, "x");
        EXPECT_EQ(lines[0].runs[0].style.color, c.color);
        EXPECT_EQ(lines[0].runs[1].style.color, Color::White());
    }
    // These have 2, 5 or 0 digits, or the right count with letters that are not hex; the whole
    // text must come back unchanged.
    for (const char* bad : {"#ff", "#fffff", "#ggg", "#"}) {
        const std::string text = std::string("<color=") + bad + ">x";
        EXPECT_EQ(RichTextToPlain(text), text);
    }
}

TEST(RichText, TagNamesInAnyCase) {
    // The closing tags differ in case from their openings and must still match them, or bold and
    // red would run on into the next words. The PX after the size is accepted as well.
    const auto lines = ParseRichText("<B>bold</b><COLOR=red>red</Color><Size=20PX>small</SIZE>", Base());
    const auto& r = lines[0].runs;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].style.bold);
    EXPECT_EQ(r[1].style.color, Color::Red());
    EXPECT_FALSE(r[1].style.bold);
    EXPECT_FLOAT_EQ(r[2].style.size, 20);
    EXPECT_EQ(r[2].style.color, Color::White());
    EXPECT_EQ(lines[0].Text(), "boldredsmall");
}

TEST(RichText, LabelParsesInItsOwnStyleAndPlainLabelsKeepTags) {
    Label label;
    label.SetColor({0, 0, 1, 1});
    label.SetFontSize(50);
    label.SetText("<size=50%>a</size>\n\rb");
    ASSERT_EQ(label.Lines().size(), 2u);
    // The percentage is taken from the label's own font size, half of 50.
    EXPECT_FLOAT_EQ(label.Lines()[0].runs[0].style.size, 25);
    EXPECT_EQ(label.Lines()[1].runs[0].style.color, (Color{0, 0, 1, 1}));
    // The plain text joins the lines with a single "\n", whichever form of break the source used.
    EXPECT_EQ(label.PlainText(), "a\nb");
    label.richText = false;
    label.SetText("<b>x</b>");
    EXPECT_EQ(label.PlainText(), "<b>x</b>");
}

}  // namespace
