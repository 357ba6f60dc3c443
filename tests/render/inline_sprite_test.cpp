// Inline sprites of a label's text, as the SDL backend draws them: <sprite=N>
// shows sprite N of the tag's sprite set, else of the label's own, else of the
// default set; <sprite name=X> shows the sprite X; an index beyond its set
// shows nothing (and keeps its room on the line).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/backends/sdl/SdlText.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/render/RenderShots.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 270, kHeight = 480;

class InlineSprites : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (SdlText::FindFontFile(false).empty()) GTEST_SKIP() << "no font to lay text out with";
        // Two pictures of plainly different colours: the gold coin and the teal button.
        fs::create_directories(dir.path() / "Pictures");
        fs::create_directories(dir.path() / "SpriteSets");
        fs::copy_file(testing_support::SourceAssets() / "Sprites/Ui/coin.png", dir.path() / "Pictures/coin.png");
        fs::copy_file(testing_support::SourceAssets() / "Sprites/Ui/btn_secondary.png",
                      dir.path() / "Pictures/teal.png");
        std::ofstream(dir.path() / "SpriteSets/Default.json")
            << R"({"kind": "SpriteSet", "sprites": ["Pictures/coin"]})";
        std::ofstream(dir.path() / "SpriteSets/Teal.json") << R"({"kind": "SpriteSet", "sprites": ["Pictures/teal"]})";
        OpenAssets(dir.path());
        platform.SetScreenSize(kWidth, kHeight);
        engine->AddSystem<UISystem>();
        render = &engine->AddSystem<RenderSystem>();
        GameObject* canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>()->matchWidthOrHeight = 0;
        GameObject* o = scene().CreateObject("label", canvas);
        o->AddComponent<RectTransform>()->sizeDelta = {800, 800};
        label = o->AddComponent<Label>();
        label->SetFontSize(400);
    }

    // The mean colour of the middle of the screen, where a lone sprite of the label lies.
    render_test::Pixel Middle() {
        const render_test::Picture p = render_test::Draw(*render, engine->resources(), kWidth, kHeight);
        int r = 0, g = 0, b = 0, n = 0;
        for (int y = kHeight / 2 - 12; y < kHeight / 2 + 12; ++y)
            for (int x = kWidth / 2 - 12; x < kWidth / 2 + 12; ++x, ++n) {
                const render_test::Pixel px = p.At(x, y);
                r += px.r, g += px.g, b += px.b;
            }
        return {r / n, g / n, b / n, 255};
    }

    testing_support::TempDir dir;
    RenderSystem* render = nullptr;
    Label* label = nullptr;
};

enum class Shows { Coin, Teal, Nothing };

TEST_F(InlineSprites, AnIndexShowsThatSpriteOfTheTextsSpriteSet) {
    struct Case {
        const char* text;
        const char* labelSet;
        Shows shows;
    };
    const Case cases[] = {
        {"<sprite=0>", "", Shows::Coin},                            // the default set
        {"<sprite=0>", "SpriteSets/Teal", Shows::Teal},             // the label's own set
        {"<sprite=\"SpriteSets/Teal\" index=0>", "", Shows::Teal},  // the tag's set
        {"<sprite name=\"Pictures/teal\">", "", Shows::Teal},       // by name
        {"<sprite=1>", "", Shows::Nothing},                         // beyond the set
        {"<sprite=0>", "SpriteSets/None", Shows::Nothing},          // a set the data lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.labelSet);
        label->SetText(c.text);
        label->spriteSet = c.labelSet;
        const render_test::Pixel m = Middle();
        SCOPED_TRACE("(" + std::to_string(m.r) + ", " + std::to_string(m.g) + ", " + std::to_string(m.b) + ")");
        switch (c.shows) {
            case Shows::Coin: EXPECT_TRUE(m.r > m.b + 60 && m.g > m.b + 20); break;
            case Shows::Teal: EXPECT_TRUE(m.g > m.r + 40 && m.b > m.r + 20); break;
            case Shows::Nothing: EXPECT_TRUE(m.r < 40 && m.g < 40 && m.b < 40); break;
        }
    }
}

}  // namespace
