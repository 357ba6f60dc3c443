// Texts that must fit where the screens show them, in both languages,
// measured with the game's own font: each line of a tutorial message on one
// line of its label, the booster button's caption inside the round button,
// the result buttons' captions clear of the buttons' lower edge, and the
// review offer's two-line yes caption inside the message box's button.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backends/sdl/SdlText.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/RichText.h"
#include "tests/support/EngineFixture.h"

using nlohmann::json;

namespace {

json ReadJson(const std::string& file) { return json::parse(std::ifstream(testing_support::SourceAssets() / file)); }

// The object of the game's UI scene named `name` under an object named `under`.
const json* Find(const json& node, const std::string& name, const std::string& under = "", bool inside = false) {
    if (!node.is_object()) return nullptr;
    const std::string here = node.value("name", std::string());
    const bool in = inside || under.empty() || here == under;
    if (in && here == name) return &node;
    if (node.contains("children"))
        for (const json& child : node["children"])
            if (const json* found = Find(child, name, under, in)) return found;
    return nullptr;
}
const json& Component(const json& node, const std::string& type) {
    for (const json& c : node["components"])
        if (c.value("type", std::string()) == type) return c;
    static const json none = json::object();
    return none;
}

class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        // The labels below are drawn in font materials of the bold face.
        const std::string file = engine::SdlText::FindFontFile(true);
        if (file.empty()) GTEST_SKIP() << "no font with Hangul and Latin glyphs";
        ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0) << TTF_GetError();
        fontFile = file;
        scene = ReadJson("scenes/GameUI.json")["root"];
        for (const char* language : {"en", "ko"})
            texts[language] = ReadJson(std::string("Localization/") + language + ".json")["terms"];
    }
    void TearDown() override {
        for (auto& [size, font] : fonts) TTF_CloseFont(font);
    }
    // The width of `text` of `size` canvas pixels, in canvas pixels, as the
    // labels lay it out on the default window (540 wide: half a canvas pixel a
    // screen pixel) and on a full-size one; small type is relatively wider.
    float Width(const std::string& text, float size) {
        float widest = 0;
        for (const float scale : {0.5f, 1.f}) {
            const int px = static_cast<int>(std::lround(size * scale));
            TTF_Font*& font = fonts[px];
            if (!font) font = TTF_OpenFont(fontFile.c_str(), px);
            int w = 0, h = 0;
            if (font) TTF_SizeUTF8(font, text.c_str(), &w, &h);
            widest = std::max(widest, static_cast<float>(w) / scale);
        }
        return widest;
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t from = 0;
        for (size_t at; (at = text.find("\n\r", from)) != std::string::npos; from = at + 2)
            lines.push_back(text.substr(from, at - from));
        lines.push_back(text.substr(from));
        return lines;
    }

    std::string fontFile;
    std::map<int, TTF_Font*> fonts;
    json scene;
    std::map<std::string, json> texts;
};

TEST_F(TextFit, TutorialLinesBoosterCaptionAndResultCaptionsFitWhereTheyAreShownInBothLanguages) {
    const json* message = Find(scene, "messageTxt", "TutorialUI");
    const json* booster = Find(scene, "ExpBoosterInfoUI");
    const json* caption = Find(scene, "ExpBoosterInfoUILabel");
    ASSERT_TRUE(message && booster && caption);
    const float messageWidth = Component(*message, "RectTransform")["sizeDelta"][0].get<float>();
    const float messageSize = Component(*message, "Label")["fontSize"].get<float>();
    // The round button's inner disc (inside its rim) at the height of the caption's middle.
    const float radius = 0.42f * Component(*booster, "RectTransform")["sizeDelta"][0].get<float>();
    const float captionY = Component(*caption, "RectTransform")["anchoredPosition"][1].get<float>();
    const float captionSize = Component(*caption, "Label")["fontSize"].get<float>();
    const float chord = 2 * std::sqrt(std::max(0.f, radius * radius - captionY * captionY));
    for (const auto& [language, terms] : texts) {
        SCOPED_TRACE(language);
        for (int n = 1; n <= 4; ++n)
            for (const std::string& line : Lines(terms.at("Tutorial/" + std::to_string(n)).get<std::string>()))
                EXPECT_LE(Width(line, messageSize), messageWidth)
                    << "\"" << line << "\" wraps in the tutorial's message";
        const std::string exp = terms.at("UI/Exp").get<std::string>();
        EXPECT_LE(Width(exp, captionSize), chord) << "\"" << exp << "\" runs past the round booster button";
    }
    // The result buttons' captions stand between the icon and the button's lower lip.
    for (const char* button : {"retryBtn", "adsRewardBtn"}) {
        SCOPED_TRACE(button);
        const json* b = Find(scene, button, "IngameResultUI");
        const json* label = Find(scene, std::string(button) + "Label", "IngameResultUI");
        const json* icon = Find(scene, std::string(button) + "Icon", "IngameResultUI");
        ASSERT_TRUE(b && label && icon);
        const float height = Component(*b, "RectTransform")["sizeDelta"][1].get<float>();
        const json& lr = Component(*label, "RectTransform");
        ASSERT_EQ(lr["anchorMin"][1], 0);  // measured up from the button's lower edge
        const float textSize = Component(*label, "Label")["fontSize"].get<float>();
        const float textBottom = lr["anchoredPosition"][1].get<float>() - textSize / 2;
        const float textTop = lr["anchoredPosition"][1].get<float>() + textSize / 2;
        const json& ir = Component(*icon, "RectTransform");
        const float iconBottom =
            height / 2 + ir["anchoredPosition"][1].get<float>() - ir["sizeDelta"][1].get<float>() / 2;
        EXPECT_GE(textBottom, 0.12f * height) << "the caption sits on the button's lower lip";
        EXPECT_LE(textTop, iconBottom + 0.05f * height) << "the caption runs into the icon";
    }
}

// The review offer's yes caption: the yes text over the coin and the reward,
// laid out as the label lays it out (an inline sprite as tall as its type),
// stands inside the message box's yes button in both languages.
TEST_F(TextFit, TheReviewOffersTwoLineYesCaptionStaysInsideItsButton) {
    const json canvas = ReadJson("scenes/Canvas.json")["root"];
    const json* button = Find(canvas, "yesBtn", "MessageBoxUI");
    const json* label = Find(canvas, "yesBtnLabel", "MessageBoxUI");
    ASSERT_TRUE(button && label);
    const json& br = Component(*button, "RectTransform");
    const json& lr = Component(*label, "RectTransform");
    ASSERT_EQ(lr["anchorMin"], json::array({0, 0}));
    ASSERT_EQ(lr["anchorMax"], json::array({1, 1}));  // the label fills the button, less its sizeDelta
    const float height = br["sizeDelta"][1].get<float>();
    const engine::Rect inside{-br["sizeDelta"][0].get<float>() / 2, -height / 2, br["sizeDelta"][0].get<float>(),
                              height};
    const engine::Rect rect{inside.x - lr["sizeDelta"][0].get<float>() / 2 + lr["anchoredPosition"][0].get<float>(),
                            inside.y - lr["sizeDelta"][1].get<float>() / 2 + lr["anchoredPosition"][1].get<float>(),
                            inside.width + lr["sizeDelta"][0].get<float>(),
                            inside.height + lr["sizeDelta"][1].get<float>()};
    const float size = Component(*label, "Label")["fontSize"].get<float>();
    auto measure = [&](const engine::RichRun& run) -> engine::RunMetrics {
        if (run.IsSprite()) return {run.style.size, run.style.size * 0.8f, run.style.size * 0.2f};
        const int px = static_cast<int>(std::lround(run.style.size));
        TTF_Font*& font = fonts[px];
        if (!font) font = TTF_OpenFont(fontFile.c_str(), px);
        if (!font) return {};
        int w = 0, h = 0;
        TTF_SizeUTF8(font, run.text.c_str(), &w, &h);
        return {static_cast<float>(w), static_cast<float>(TTF_FontAscent(font)),
                static_cast<float>(-TTF_FontDescent(font))};
    };
    for (const auto& [language, terms] : texts) {
        SCOPED_TRACE(language);
        // The caption as the review offer fills it: the yes text and 100 coins.
        const std::string caption =
            terms.at("Common/네").get<std::string>() + "\n\r<size=120%><sprite=0></size><color=yellow>+100</color>";
        engine::RichTextStyle base;
        base.size = size;
        const engine::TextLayoutResult layout =
            engine::LayoutText(engine::ParseRichText(caption, base), rect, engine::Label::Align::Center,
                               engine::Label::VerticalAlign::Middle, measure);
        ASSERT_FALSE(layout.runs.empty());
        float top = -1e9f, bottom = 1e9f;
        for (const engine::PlacedRun& run : layout.runs) {
            top = std::max(top, run.baseline + run.metrics.ascent);
            bottom = std::min(bottom, run.baseline - run.metrics.descent);
        }
        EXPECT_LE(top, inside.y + inside.height) << "the caption stands above the button's top edge";
        EXPECT_GE(bottom, inside.y) << "the caption runs below the button's lower edge";
    }
}

}  // namespace
