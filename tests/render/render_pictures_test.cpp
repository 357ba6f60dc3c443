// How the SDL backend keeps its pictures, through one renderer drawing frame
// after frame as the window does: pictures read when first drawn and packed
// on a shared page, a frame of them drawn in one batch, the grey and white
// looks made only for the pictures drawn in them, and the software renderer's
// composed background following every change of what it was composed from.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/data/ResourceManager.h"
#include "game/root/GameApp.h"
#include "tests/render/RenderShots.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using render_test::Picture;

namespace {

constexpr int kWidth = 270, kHeight = 480;

// A surface of the window's pixel format and a renderer on it, kept across frames.
struct Screen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Screen() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    Picture Read() const {
        Picture p;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) return p;
        p.width = rgba->w;
        p.height = rgba->h;
        p.rgba.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
        for (int y = 0; y < p.height; ++y)
            std::memcpy(p.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width) * 4,
                        static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(p.width) * 4);
        SDL_FreeSurface(rgba);
        return p;
    }
};

class RenderPictures : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        OpenAssets(render_test::ShotsFolder() / "assets");
        platform.SetScreenSize(kWidth, kHeight);
        engine->AddSystem<UISystem>();
        render = &engine->AddSystem<RenderSystem>();
        ASSERT_TRUE(screen.renderer) << SDL_GetError();
        sdl = std::make_unique<SdlRenderer>(screen.renderer, engine->resources(), *render);
    }
    void TearDown() override {
        sdl.reset();
        EngineFixture::TearDown();
    }
    void MainCamera() {
        GameObject* o = scene().CreateObject("Main Camera");
        o->transform().SetPosition({0, 0, -10});
        auto* c = o->AddComponent<Camera>();
        c->isMain = true;
        c->orthographicSize = 9.6f;
        c->backgroundColor = {0.1f, 0.12f, 0.23f, 1};
    }
    SpriteRenderer* Sprite(const std::string& picture, Vector3 at, float rotation = 0, float scale = 1) {
        GameObject* o = scene().CreateObject(picture);
        o->transform().SetPosition(at);
        o->transform().SetLocalRotationZ(rotation);
        o->transform().SetLocalScale({scale, scale, 1});
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = "Sprites/" + picture;
        return r;
    }
    Image* Background() {
        GameObject* canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        auto* c = canvas->AddComponent<Canvas>();
        c->matchWidthOrHeight = 0;
        c->sortingOrder = -10;  // behind the field, as the game's
        GameObject* o = scene().CreateObject("background", canvas);
        auto* rt = o->AddComponent<RectTransform>();
        rt->sizeDelta = {1080, 1920};
        auto* image = o->AddComponent<Image>();
        image->SetSprite("Sprites/bg_main");
        image->SetMaterial("Materials/Background");
        return image;
    }
    // Draws the frame as it stands with the kept renderer.
    Picture Frame() {
        sdl->Draw(render->BuildFrame(kWidth, kHeight));
        return screen.Read();
    }
    // The same frame drawn by a renderer made for it (nothing kept from before).
    Picture Fresh() { return render_test::Draw(*render, engine->resources(), kWidth, kHeight); }
    const SdlPictures::Picture* Made(const std::string& picture, SdlPictures::Look look = SdlPictures::Look::Color) {
        return sdl->pictures().Find("Sprites/" + picture, look);
    }

    Screen screen;
    RenderSystem* render = nullptr;
    std::unique_ptr<SdlRenderer> sdl;
};

int Differing(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2];
    return a.rgba.size() == b.rgba.size() ? n : -1;
}

TEST_F(RenderPictures, PicturesAreReadWhenFirstDrawnAndAFrameOfThemIsOneBatch) {
    MainCamera();
    Sprite("boss", {0, 4, 0});
    for (int i = 0; i < 8; ++i) Sprite("army", {-4.f + static_cast<float>(i), 0, 0}, 45.f * static_cast<float>(i));
    Sprite("character", {0, -6, 0}, 0, 2);
    EXPECT_EQ(sdl->pictures().stats().decoded, 0) << "nothing is read before it is drawn";

    Frame();
    const auto& stats = sdl->pictures().stats();
    EXPECT_EQ(stats.decoded, 3);
    EXPECT_EQ(stats.pages, 1);
    EXPECT_EQ(Made("frame9"), nullptr) << "a picture never drawn is never read";
    ASSERT_TRUE(Made("boss") && Made("army") && Made("character"));
    EXPECT_EQ(Made("army")->region.texture, Made("boss")->region.texture);
    EXPECT_EQ(Made("character")->region.texture, Made("boss")->region.texture);
    EXPECT_EQ(sdl->LastFrame().geometryCalls, 1) << "ten sprites of one page in one call";

    Frame();
    EXPECT_EQ(sdl->pictures().stats().decoded, 3) << "each picture is read once";
}

TEST_F(RenderPictures, ALookIsMadeOnlyForThePicturesDrawnInIt) {
    MainCamera();
    Sprite("boss", {-3, 0, 0})->material = "Materials/Gray";
    Sprite("army", {3, 0, 0});
    const Picture p = Frame();
    ASSERT_TRUE(Made("boss", SdlPictures::Look::Grey));
    EXPECT_EQ(Made("army", SdlPictures::Look::Grey), nullptr);
    EXPECT_EQ(Made("boss", SdlPictures::Look::White), nullptr);
    EXPECT_EQ(sdl->pictures().stats().decoded, 3);  // the boss's colours and grey, the army's colours
    EXPECT_EQ(Differing(p, Fresh()), 0);

    Sprite("army", {3, 3, 0})->material = "Materials/Overlay";
    Frame();
    EXPECT_TRUE(Made("army", SdlPictures::Look::White));
    EXPECT_EQ(Made("boss", SdlPictures::Look::White), nullptr);
}

// Packed after other pictures, a picture lies elsewhere on its page; drawn
// turned (triangles), scaled (copies) and sliced (pieces whose edges fall
// between texels), it looks the same to the pixel.
TEST_F(RenderPictures, APictureDrawsTheSameWhereverItLiesOnItsPage) {
    MainCamera();
    SpriteRenderer* turned = Sprite("army", {-3, 0, 0}, 30, 3);
    SpriteRenderer* scaled = Sprite("army", {3, 0, 0}, 0, 2.7f);
    GameObject* canvas = scene().CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->matchWidthOrHeight = 0;
    GameObject* panel = scene().CreateObject("panel", canvas);
    panel->AddComponent<RectTransform>()->sizeDelta = {700, 530};
    auto* sliced = panel->AddComponent<Image>();
    sliced->SetSprite("Sprites/bg_sliced");  // a 90 x 160 picture with borders of 13, 17, 11 and 19 pixels
    sliced->type = Image::Type::Sliced;
    sliced->pixelsPerUnitMultiplier = 0.7f;
    const Picture first = Frame();  // the army first on the page, the panel's picture next
    const SDL_Rect alone = Made("army")->region.rect, aloneSliced = Made("bg_main")->region.rect;

    sdl = std::make_unique<SdlRenderer>(screen.renderer, engine->resources(), *render);
    turned->gameObject()->SetActive(false);
    scaled->gameObject()->SetActive(false);
    panel->SetActive(false);
    SpriteRenderer* boss = Sprite("boss", {0, 4, 0});
    SpriteRenderer* character = Sprite("character", {0, -5, 0});
    Frame();  // these two go on the page first
    boss->gameObject()->SetActive(false);
    character->gameObject()->SetActive(false);
    turned->gameObject()->SetActive(true);
    scaled->gameObject()->SetActive(true);
    panel->SetActive(true);
    const Picture later = Frame();
    const SDL_Rect after = Made("army")->region.rect, afterSliced = Made("bg_main")->region.rect;
    EXPECT_FALSE(after.x == alone.x && after.y == alone.y) << "the army should lie elsewhere on the page";
    EXPECT_FALSE(afterSliced.x == aloneSliced.x && afterSliced.y == aloneSliced.y);
    EXPECT_EQ(Differing(first, later), 0);
}

// The software renderer composes the opaque background once and copies it;
// whatever it was composed from changes, the next frame shows the change, as a
// renderer drawing that frame afresh does.
TEST_F(RenderPictures, TheComposedBackgroundFollowsEveryChange) {
    Image* bg = Background();
    // No second picture, so frames differ only where the first one does.
    bg->SetMaterialFloat("_SubTexMaskAmount", 0);
    const Picture start = Frame();
    EXPECT_EQ(Differing(start, Fresh()), 0);
    EXPECT_EQ(Differing(Frame(), start), 0) << "unchanged, the copy is the same frame";

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"tint",
         [&] {
             bg->SetMaterialColor("_MainTexColor", {0.2f, 0.8f, 0.4f, 1});
         }},
        {"mask amount", [&] { bg->SetMaterialFloat("_MaskAmount", 0.5f); }},
        {"colour",
         [&] {
             bg->SetColor({1, 0.5f, 0.5f, 1});
         }},
        {"place",
         [&] {
             bg->rectTransform()->anchoredPosition = {40, -30};
         }},
        {"size",
         [&] {
             bg->rectTransform()->sizeDelta = {1300, 2200};
         }},
        {"half transparent",
         [&] {
             bg->SetColor({1, 1, 1, 0.5f});
         }},
    };
    Picture before = start;
    for (const Change& c : changes) {
        c.apply();
        const Picture now = Frame();
        EXPECT_GT(Differing(now, before), 1000) << c.what << ": the frame did not change";
        EXPECT_EQ(Differing(now, Fresh()), 0) << c.what;
        before = now;
    }
}

// The scrolling layer over the composed background: added again when a tile
// moves by a whole pixel or its tint changes, and never missed.
TEST_F(RenderPictures, TheComposedLayerFollowsItsScrollAndTint) {
    Image* bg = Background();
    bg->SetMaterialFloat("_SubTexScrollOffset", 0.25f);
    bg->SetMaterialColor("_SubTexColor", {0.37f, 0.24f, 0.46f, 1});
    Picture before = Frame();
    EXPECT_EQ(Differing(before, Fresh()), 0);
    struct Change {
        const char* what;
        float offset;
        Color tint;
        bool moves;  // the picture changes
    };
    const Change changes[] = {
        {"less than a pixel", 0.2501f, {0.37f, 0.24f, 0.46f, 1}, false},
        {"a few pixels", 0.31f, {0.37f, 0.24f, 0.46f, 1}, true},
        {"half a turn", 0.81f, {0.37f, 0.24f, 0.46f, 1}, true},
        {"tint", 0.81f, {0.9f, 0.9f, 0.2f, 1}, true},
        {"share", 0.81f, {0.9f, 0.9f, 0.2f, 1}, true},  // with the share below
    };
    for (const Change& c : changes) {
        bg->SetMaterialFloat("_SubTexScrollOffset", c.offset);
        bg->SetMaterialColor("_SubTexColor", c.tint);
        if (std::string(c.what) == "share") bg->SetMaterialFloat("_SubTexMaskAmount", 0.9f);
        const Picture now = Frame();
        if (c.moves) EXPECT_GT(Differing(now, before), 100) << c.what << ": the frame did not change";
        else EXPECT_EQ(Differing(now, before), 0) << c.what;
        EXPECT_EQ(Differing(now, Fresh()), 0) << c.what;
        before = now;
    }
}

// A renderer whose output keeps its pixels (the software one) redraws only
// the rectangles where a frame differs from the one before; each frame is the
// frame a renderer drawing it afresh gives, whatever changed.
TEST_F(RenderPictures, OnlyWhatChangedIsRedrawnAndTheFrameIsWhole) {
    MainCamera();
    Image* bg = Background();
    bg->SetMaterialFloat("_SubTexScrollOffset", 0.25f);
    SpriteRenderer* boss = Sprite("boss", {0, 4, 0});
    SpriteRenderer* army = Sprite("army", {-3, -2, 0}, 20, 2);
    SpriteRenderer* other = Sprite("army", {-2.6f, -2.2f, 0}, 0, 2);  // over the first
    SpriteRenderer* character = Sprite("character", {2, -6, 0});
    GameObject* hud = scene().CreateObject("Hud");
    hud->AddComponent<RectTransform>();
    hud->AddComponent<Canvas>()->sortingOrder = 10;
    GameObject* labelObject = scene().CreateObject("score", hud);
    labelObject->AddComponent<RectTransform>()->sizeDelta = {600, 160};
    auto* label = labelObject->AddComponent<Label>();
    label->SetText("12");
    label->SetFontSize(90);
    Frame();
    EXPECT_TRUE(sdl->LastDamage().whole) << "the first frame is drawn whole";

    struct Step {
        const char* what;
        std::function<void()> change;
        bool whole;  // the change covers the screen
    };
    const Step steps[] = {
        {"nothing", [] {}, false},
        {"a sprite moves",
         [&] {
             army->transform().SetPosition({-2.5f, -1.5f, 0});
         },
         false},
        {"a sprite turns", [&] { boss->transform().SetLocalRotationZ(15); }, false},
        {"overlapping sprites change places", [&] { army->sortingOrder = 5; }, false},
        {"a text changes", [&] { label->SetText("1250"); }, false},
        {"a text moves",
         [&] {
             labelObject->GetComponent<RectTransform>()->anchoredPosition = {0, -300};
         },
         false},
        {"a sprite goes", [&] { other->gameObject()->SetActive(false); }, false},
        {"a sprite comes",
         [&] {
             Sprite("army", {3, 3, 0});
         },
         false},
        {"a sprite's colour",
         [&] {
             character->color = {1, 0.4f, 0.4f, 1};
         },
         false},
        {"the layer scrolls a pixel", [&] { bg->SetMaterialFloat("_SubTexScrollOffset", 0.3f); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        const Picture now = Frame();
        const SdlRenderer::Damage& damage = sdl->LastDamage();
        EXPECT_EQ(damage.whole, step.whole) << step.what;
        if (!step.whole) {
            long area = 0;
            for (const SDL_Rect& r : damage.rects) area += static_cast<long>(r.w) * r.h;
            EXPECT_LT(area, kWidth * kHeight / 4) << step.what;
            if (std::string(step.what) == "nothing") {
                EXPECT_TRUE(damage.rects.empty());
                EXPECT_EQ(sdl->LastFrame().geometryCalls, 0);
            } else {
                EXPECT_FALSE(damage.rects.empty()) << step.what;
            }
        }
        EXPECT_EQ(Differing(now, Fresh()), 0) << step.what;
    }
}

// Two renderers at once (the window and a screenshot, say): the end of one
// leaves the other's text drawing, and its own end clean.
TEST_F(RenderPictures, TextStillDrawsAfterAnotherRendererEnds) {
    GameObject* hud = scene().CreateObject("Hud");
    hud->AddComponent<RectTransform>();
    hud->AddComponent<Canvas>();
    GameObject* o = scene().CreateObject("label", hud);
    o->AddComponent<RectTransform>()->sizeDelta = {900, 300};
    auto* label = o->AddComponent<Label>();
    label->SetText("HHHH");
    label->SetFontSize(150);
    auto lit = [](const Picture& p) {
        int n = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4) n += p.rgba[i] > 160;
        return n;
    };
    const int before = lit(Frame());
    ASSERT_GT(before, 200);
    (void)Fresh();            // another renderer, made and ended
    label->SetText("HHHHH");  // new glyphs, after the other's end
    EXPECT_GT(lit(Frame()), before);
}

}  // namespace

namespace {

// The real game's home screen, drawn frame after frame as the window draws it:
// only the pictures those frames show are read, never an ad's.
TEST(GamePictures, TheHomeScreenReadsOnlyThePicturesItShows) {
    testing_support::TempDir data;
    engine::HeadlessPlatform platform(kWidth, kHeight);
    quorvane::GameApp app(platform);
    quorvane::GameAppOptions options;
    options.assets = testing_support::SourceAssets();
    options.dataDir = data.path();
    std::string error;
    ASSERT_TRUE(app.Start(options, &error)) << error;
    auto& render = app.engine().AddSystem<RenderSystem>();
    render.spriteLookup = [](const std::string& key) -> const engine::Sprite* {
        const auto* catalogue = quorvane::ResourceManager::Instance();
        return catalogue ? catalogue->GetSprite(key) : nullptr;
    };
    render.materialLookup = [](const std::string& key) -> const Material* {
        const auto* catalogue = quorvane::ResourceManager::Instance();
        return catalogue ? catalogue->GetMaterial(key) : nullptr;
    };
    Screen screen;
    ASSERT_TRUE(screen.renderer);
    std::set<std::string> shown;
    {
        SdlRenderer sdl(screen.renderer, app.engine().resources(), render);
        for (int frame = 0; frame < 240; ++frame) {
            app.engine().RunFrame();
            const RenderList list = render.BuildFrame(kWidth, kHeight);
            for (const RenderCommand& cmd : list.commands)
                for (const std::string* image : {&cmd.batch.image, &cmd.batch.subImage})
                    if (!image->empty()) shown.insert(*image);
            sdl.Draw(list);
        }
        int made = 0, looks = 0;
        for (const AssetFile* png : app.engine().resources().ListUnder("", ".png")) {
            for (auto look : {SdlPictures::Look::Grey, SdlPictures::Look::White})
                looks += sdl.pictures().Find(png->name, look) != nullptr;
            if (!sdl.pictures().Find(png->name)) continue;
            ++made;
            EXPECT_TRUE(shown.count(png->name)) << png->name << " was read but never shown";
            EXPECT_NE(png->name.rfind("Ads/", 0), 0u) << png->name;
        }
        EXPECT_EQ(made + looks, sdl.pictures().stats().decoded);
        EXPECT_GT(made, 10);
        EXPECT_LT(made, static_cast<int>(app.engine().resources().ListUnder("", ".png").size()) / 4);
    }
    app.Stop();
}

}  // namespace
