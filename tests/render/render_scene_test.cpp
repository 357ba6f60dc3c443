// The renderer through its public surface: scenes built in code on small
// fixture pictures (tests/fixtures/shots/assets), drawn by the SDL backend in
// software, checked pixel by pixel and against committed references.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingOverride.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/ui/InvertedMaskImage.h"
#include "tests/render/RenderShots.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using render_test::Picture;
using render_test::Pixel;

namespace {

constexpr int kWidth = 270, kHeight = 480;

class RenderScene : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        OpenAssets(render_test::ShotsFolder() / "assets");
        platform.SetScreenSize(kWidth, kHeight);
        ui = &engine->AddSystem<UISystem>();
        render = &engine->AddSystem<RenderSystem>();
        // Materials are changed at run time in these tests, so they are kept here as copies.
        render->materialLookup = [this](const std::string& key) -> const Material* {
            auto it = materials.find(key);
            if (it != materials.end()) return it->second.get();
            std::string error;
            auto loaded = Material::Load(engine->resources(), key, &error);
            EXPECT_TRUE(loaded) << error;
            if (!loaded) return nullptr;
            return (materials[key] = std::make_shared<Material>(*loaded)).get();
        };
    }

    Camera* MainCamera(Color background = {0.1f, 0.12f, 0.23f, 1}) {
        GameObject* o = scene().CreateObject("Main Camera");
        o->transform().SetPosition({0, 0, -10});
        auto* c = o->AddComponent<Camera>();
        c->isMain = true;
        c->orthographicSize = 9.6f;
        c->backgroundColor = background;
        return c;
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
    GameObject* Canvas_(int order = 0) {
        GameObject* o = scene().CreateObject("Canvas");
        o->AddComponent<RectTransform>();
        auto* c = o->AddComponent<Canvas>();
        c->matchWidthOrHeight = 0;
        c->sortingOrder = order;
        return o;
    }
    GameObject* Element(const std::string& name, GameObject* parent, Vector2 at, Vector2 size) {
        GameObject* o = scene().CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        return o;
    }
    template <class T = Image>
    T* UiImage(const std::string& name, GameObject* parent, Vector2 at, Vector2 size, Color color,
               const std::string& picture = "") {
        auto* image = Element(name, parent, at, size)->AddComponent<T>();
        image->SetColor(color);
        if (!picture.empty()) image->SetSprite("Sprites/" + picture);
        return image;
    }
    Label* Text(GameObject* parent, Vector2 at, Vector2 size, const std::string& text, float fontSize = 80) {
        auto* label = Element("label", parent, at, size)->AddComponent<Label>();
        label->SetText(text);
        label->SetFontSize(fontSize);
        return label;
    }
    Picture Draw() { return render_test::Draw(*render, engine->resources(), kWidth, kHeight); }
    Material& Mat(const std::string& key) {
        render->materialLookup(key);
        return *materials.at(key);
    }

    UISystem* ui = nullptr;
    RenderSystem* render = nullptr;
    std::map<std::string, std::shared_ptr<Material>> materials;
};

int Luma(Pixel p) { return (p.r * 77 + p.g * 150 + p.b * 29) >> 8; }
bool Near(Pixel p, Pixel q, int tolerance = 3) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}
// How many pixels of a region are brighter than `luma`.
int LitPixels(const Picture& p, int x0, int y0, int x1, int y1, int luma = 160) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Luma(p.At(x, y)) > luma;
    return n;
}

TEST_F(RenderScene, MaterialsShadeSpritesFromTheirPreparedCopies) {
    MainCamera();
    // The boss picture is violet (150, 64, 200) inside its lighter ring.
    Sprite("boss", {-5, 0, 0});
    Sprite("boss", {0, 0, 0})->material = "Materials/Gray";
    Sprite("boss", {5, 0, 0})->material = "Materials/Overlay";  // red overlay, amount 1
    const Picture p = Draw();
    const int y = kHeight / 2;
    const int left = static_cast<int>(kWidth * (0.5 - 5 / (2 * 9.6 * kWidth / kHeight)));
    const int right = kWidth - left;
    const Pixel plain = p.At(left, y), grey = p.At(kWidth / 2, y), over = p.At(right, y);
    EXPECT_TRUE(Near(plain, {150, 64, 200, 255}, 6)) << plain.r << "," << plain.g << "," << plain.b;
    EXPECT_NEAR(grey.r, grey.g, 1);
    EXPECT_NEAR(grey.g, grey.b, 1);
    EXPECT_NEAR(grey.r, Luma({150, 64, 200, 255}), 4);
    EXPECT_TRUE(Near(over, {255, 0, 0, 255}, 4)) << over.r << "," << over.g << "," << over.b;

    // Half the overlay amount, set on the renderer itself, is half way to red.
    scene().FindByName("boss");
    for (SpriteRenderer* r : scene().FindComponents<SpriteRenderer>())
        if (r->material == "Materials/Overlay") r->SetFloat("_OverlayAmount", 0.5f);
    const Pixel half = Draw().At(right, y);
    EXPECT_NEAR(half.r, (150 + 255) / 2, 6);
    EXPECT_NEAR(half.b, 200 / 2, 6);
}

// A UI image's own material values are what it draws with, over the shared
// material's: one material, three images, three looks.
TEST_F(RenderScene, UiImagesDrawWithTheirOwnMaterialValues) {
    GameObject* canvas = Canvas_(0);
    // The shared overlay material is red at amount 1.
    auto* asMaterial = UiImage("asMaterial", canvas, {-360, 0}, {300, 300}, Color::White(), "boss");
    auto* off = UiImage("off", canvas, {0, 0}, {300, 300}, Color::White(), "boss");
    auto* half = UiImage("half", canvas, {360, 0}, {300, 300}, Color::White(), "boss");
    for (Image* i : {asMaterial, off, half}) i->SetMaterial("Materials/Overlay");
    off->SetMaterialFloat("_OverlayAmount", 0);
    half->SetMaterialFloat("_OverlayAmount", 0.5f);
    Picture p = Draw();
    const int y = kHeight / 2;
    EXPECT_TRUE(Near(p.At(kWidth / 2 - 90, y), {255, 0, 0, 255}, 4));
    EXPECT_TRUE(Near(p.At(kWidth / 2, y), {150, 64, 200, 255}, 6));
    EXPECT_NEAR(p.At(kWidth / 2 + 90, y).r, (150 + 255) / 2, 6);
    EXPECT_NEAR(p.At(kWidth / 2 + 90, y).b, 200 / 2, 6);
    EXPECT_EQ(Mat("Materials/Overlay").GetFloat("_OverlayAmount", 1), 1.f);  // the shared one is untouched

    // A grey image shows its colours again at "_EffectAmount" 0; its own colour
    // value changes the overlay's colour.
    off->SetMaterial("Materials/Gray");
    off->SetMaterialFloat("_EffectAmount", 0);
    asMaterial->SetMaterialColor("_OverlayColor", {0, 1, 0, 1});
    p = Draw();
    EXPECT_TRUE(Near(p.At(kWidth / 2, y), {150, 64, 200, 255}, 6));
    EXPECT_TRUE(Near(p.At(kWidth / 2 - 90, y), {0, 255, 0, 255}, 4));
    off->ClearMaterialValues();
    p = Draw();
    EXPECT_NEAR(p.At(kWidth / 2, y).r, p.At(kWidth / 2, y).b, 1);  // grey at the material's own amount
}

// A sliced image keeps its sprite's border at its size, however large the
// image; the same picture stretched whole (Simple) widens the border with it.
TEST_F(RenderScene, SlicedImagesKeepTheirBorderAndStretchTheMiddle) {
    GameObject* canvas = Canvas_(0);
    // 480 canvas pixels are 120 on this screen; each border pixel becomes 8 canvas pixels, 2 on screen.
    auto* sliced = UiImage("sliced", canvas, {-270, 0}, {480, 480}, Color::White(), "frame9_sliced");
    sliced->type = Image::Type::Sliced;
    sliced->pixelsPerUnitMultiplier = 8;
    auto* simple = UiImage("simple", canvas, {270, 0}, {480, 480}, Color::White(), "frame9_sliced");
    simple->pixelsPerUnitMultiplier = 8;
    const Picture p = Draw();
    const int y = kHeight / 2;
    const int slicedLeft = kWidth / 2 - 67 - 60, simpleLeft = kWidth / 2 + 67 - 60;
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_TRUE(Near(p.At(slicedLeft + 8, y), red, 8));       // inside the 16-pixel border
    EXPECT_TRUE(Near(p.At(slicedLeft + 22, y), blue, 8));     // past it: the middle
    EXPECT_TRUE(Near(p.At(slicedLeft + 8, y - 52), red, 8));  // a corner
    EXPECT_TRUE(Near(p.At(simpleLeft + 22, y), red, 8));      // stretched whole: still the border (30 pixels)
    EXPECT_TRUE(Near(p.At(simpleLeft + 60, y), blue, 8));

    // Too small for its border: both sides shrink together and the middle vanishes.
    sliced->rectTransform()->sizeDelta = {80, 80};  // 20 on screen, a border of 32 asked for
    const Picture small = Draw();
    const int sx = kWidth / 2 - 67;
    EXPECT_TRUE(Near(small.At(sx - 5, y), red, 8));
    EXPECT_TRUE(Near(small.At(sx + 4, y), red, 8));
    EXPECT_LT(small.At(sx - 14, y).r, 60);  // outside the image: nothing drawn
}

TEST_F(RenderScene, CamerasClearByDepthAndSpritesStayInTheirViewport) {
    Camera* main = MainCamera({0, 0, 1, 1});
    main->rect = {0, 0.1f, 1, 0.8f};  // letterboxed: bars above and below
    GameObject* bg = scene().CreateObject("BGCam");
    auto* bgCam = bg->AddComponent<Camera>();
    bgCam->depth = static_cast<float>(std::numeric_limits<int32_t>::min());
    bgCam->backgroundColor = Color::Black();
    bgCam->cullingMask = 0;
    Sprite("character", {0, 9.0f, 0}, 0, 3);  // reaches past the top of the view
    const Picture p = Draw();
    EXPECT_TRUE(Near(p.At(5, 5), {0, 0, 0, 255}));                                             // the bar
    EXPECT_TRUE(Near(p.At(5, kHeight / 2), {0, 0, 255, 255}));                                 // the game view
    EXPECT_TRUE(Near(p.At(kWidth / 2, static_cast<int>(kHeight * 0.1) - 2), {0, 0, 0, 255}));  // sprite cut at the bar
    EXPECT_GT(Luma(p.At(kWidth / 2, static_cast<int>(kHeight * 0.1) + 2)), 200);               // and shown inside
}

TEST_F(RenderScene, CanvasesBelowZeroDrawBehindTheFieldAndTheOthersOverIt) {
    MainCamera();
    Sprite("character", {0, 0, 0}, 0, 2);
    GameObject* back = Canvas_(-10);
    UiImage("backdrop", back, {0, 0}, {1080, 1920}, {0, 1, 0, 1});
    Picture p = Draw();
    EXPECT_GT(Luma(p.At(kWidth / 2, kHeight / 2)), 230);  // the sprite over the backdrop
    EXPECT_TRUE(Near(p.At(10, 10), {0, 255, 0, 255}));

    GameObject* front = Canvas_(0);
    UiImage("veil", front, {0, 0}, {1080, 1920}, {1, 0, 0, 1});
    p = Draw();
    EXPECT_TRUE(Near(p.At(kWidth / 2, kHeight / 2), {255, 0, 0, 255}));  // the front canvas over the sprite
}

// A dialog in the background canvas covers the field's sprites when it sits
// under a SortingOverride above their order; the rest of the canvas stays behind.
TEST_F(RenderScene, ASortingOverrideLiftsItsPartOfACanvasOverTheSprites) {
    MainCamera();
    Sprite("character", {0, 0, 0}, 0, 2)->sortingOrder = 20;
    GameObject* back = Canvas_(-10);
    UiImage("backdrop", back, {0, 0}, {1080, 1920}, {0, 1, 0, 1});
    GameObject* dialog = Element("dialog", back, {0, 0}, {1080, 1920});
    auto* veil = UiImage("veil", dialog, {-270, 0}, {540, 1920}, {1, 0, 0, 1});  // over the left half
    Picture p = Draw();
    EXPECT_GT(Luma(p.At(kWidth / 2 - 3, kHeight / 2)), 200);  // the sprite over the veil
    auto* lift = dialog->AddComponent<SortingOverride>();
    lift->sortingOrder = 50;
    p = Draw();
    EXPECT_TRUE(Near(p.At(kWidth / 2 - 3, kHeight / 2), {255, 0, 0, 255}));  // the veil over the sprite now
    EXPECT_GT(Luma(p.At(kWidth / 2 + 3, kHeight / 2)), 200);                 // the sprite still over the backdrop
    EXPECT_TRUE(Near(p.At(kWidth - 5, 10), {0, 255, 0, 255}));
    // An order below the sprite's keeps the veil under it.
    lift->sortingOrder = 15;
    EXPECT_GT(Luma(Draw().At(kWidth / 2 - 3, kHeight / 2)), 200);
    (void)veil;
}

TEST_F(RenderScene, TutorialWindowDarkensEverythingButTheUnit) {
    MainCamera();
    Sprite("character", {0, -4.5f, 0}, 0, 2);
    Sprite("boss", {0, 4, 0});
    GameObject* canvas = Canvas_(0);
    const Picture before = Draw();

    // The window: a mask over the unit that shows nothing itself, and a veil drawn only outside it.
    Vector2 unit;
    ASSERT_TRUE(canvas->GetComponent<Canvas>()->WorldToCanvasPoint({0, -4.5f, 0}, unit));
    auto* hole = UiImage("maskImgRtf", canvas, unit - Vector2{540, 960}, {300, 300}, Color::White());
    hole->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    auto* veil =
        UiImage<quorvane::InvertedMaskImage>("veil", hole->gameObject(), {0, 0}, {4000, 4000}, {0, 0, 0, 0.7f});
    veil->raycastTarget = true;
    const Picture after = Draw();

    const int ux = kWidth / 2, uy = static_cast<int>(kHeight * (0.5 + 4.5 / 19.2));
    EXPECT_TRUE(Near(after.At(ux, uy), before.At(ux, uy), 1));                      // the unit as it was
    EXPECT_TRUE(Near(after.At(ux + 25, uy + 25), before.At(ux + 25, uy + 25), 1));  // the whole window clear
    const int by = static_cast<int>(kHeight * (0.5 - 4 / 19.2));
    EXPECT_LT(Luma(after.At(ux, by)), Luma(before.At(ux, by)) * 0.4);  // the boss darkened
    EXPECT_LT(Luma(after.At(3, 3)), Luma(before.At(3, 3)) * 0.5 + 1);  // and the corners
    render_test::ExpectMatchesReference(after, "tutorial_window");
}

TEST_F(RenderScene, BackgroundScrollsItsSecondPictureAndWrapsAround) {
    GameObject* canvas = Canvas_(-10);
    auto* bg = UiImage("background", canvas, {0, 0}, {1080, 1920}, Color::White(), "bg_main");
    bg->SetMaterial("Materials/Background");
    Material& m = Mat("Materials/Background");
    const Picture start = Draw();
    m.floats["_SubTexScrollOffset"] = 0.5f;
    const Picture half = Draw();
    m.floats["_SubTexScrollOffset"] = 0.999999f;
    const Picture round = Draw();
    auto changed = [](const Picture& a, const Picture& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += std::abs(Luma(a.At(x, y)) - Luma(b.At(x, y))) > 20;
        return n;
    };
    EXPECT_GT(changed(start, half), 50);  // the stars moved
    EXPECT_LT(changed(start, round), 5);  // a whole turn is where it began

    // Without the second picture's share only the tinted first picture shows.
    m.floats["_SubTexMaskAmount"] = 0;
    const Picture plain = Draw();
    EXPECT_EQ(LitPixels(plain, 0, 0, kWidth, kHeight, 40), 0);
    EXPECT_GT(LitPixels(start, 0, 0, kWidth, kHeight, 40), 50);
}

TEST_F(RenderScene, HangulAndLatinTextRendersAndCurvedLinesArch) {
    GameObject* canvas = Canvas_(0);
    Label* korean = Text(canvas, {0, 500}, {1000, 200}, "알림 Stage 7");
    Label* curved = Text(canvas, {0, -300}, {1000, 300}, "STAGE 12 STAGE", 100);
    curved->arcDegrees = 30;
    const Picture p = Draw();
    // The Korean line: lit glyph pixels where it stands, in its own third of the screen.
    EXPECT_GT(LitPixels(p, 0, 60, kWidth, 150), 150);
    // The curved line: its middle stands higher than its ends.
    auto topmost = [&](int x0, int x1) {
        for (int y = 250; y < kHeight; ++y)
            if (LitPixels(p, x0, y, x1, y + 1) > 0) return y;
        return kHeight;
    };
    const int left = topmost(20, 60), middle = topmost(115, 155), right = topmost(210, 250);
    EXPECT_LT(middle + 3, left);
    EXPECT_LT(middle + 3, right);
    EXPECT_NEAR(left, right, 3);  // bent evenly
    korean->SetText("");
    curved->SetText("");
    EXPECT_EQ(LitPixels(Draw(), 0, 0, kWidth, kHeight), 0);
}

// A translucent label is drawn at its alpha once: white at half alpha over
// black shows mid grey, not a quarter (the alpha counted again for its runs).
TEST_F(RenderScene, ATranslucentLabelShowsAtItsOwnAlpha) {
    MainCamera({0, 0, 0, 1});
    GameObject* canvas = Canvas_(0);
    Label* label = Text(canvas, {0, 0}, {1000, 300}, "HHHH", 200);
    label->SetColor({1, 1, 1, 0.5f});
    const Picture p = Draw();
    int brightest = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) brightest = std::max(brightest, Luma(p.At(x, y)));
    EXPECT_NEAR(brightest, 128, 6);
}

TEST_F(RenderScene, MasksClipTextAsTheyClipPictures) {
    GameObject* canvas = Canvas_(0);
    // A list window in the middle third of the screen, its line of text longer than the window.
    auto* window = UiImage("viewport", canvas, {0, 0}, {360, 400}, Color::White());
    window->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    Text(window->gameObject(), {0, 0}, {1000, 200}, "HHHHHHHHHHHHHHHH", 100);
    const Picture p = Draw();
    const int left = kWidth / 2 - 45, right = kWidth / 2 + 45;  // the window: 360 canvas pixels wide
    EXPECT_GT(LitPixels(p, left, 0, right, kHeight), 200);
    EXPECT_EQ(LitPixels(p, 0, 0, left - 1, kHeight), 0);
    EXPECT_EQ(LitPixels(p, right + 1, 0, kWidth, kHeight), 0);
}

TEST_F(RenderScene, FontMaterialsOutlineTheirRuns) {
    GameObject* canvas = Canvas_(0);
    auto* bg = UiImage("bg", canvas, {0, 0}, {1080, 1920}, {1, 1, 1, 1});
    (void)bg;
    Label* plain = Text(canvas, {0, 400}, {1000, 200}, "<color=#ffe400ff>BONUS</color>", 120);
    Label* styled = Text(canvas, {0, -400}, {1000, 200},
                         "<material=\"BMJUA_ttf Material - S1\"><color=#ffe400ff>BONUS</color>", 120);
    (void)plain;
    (void)styled;
    const Picture p = Draw();
    // On white, the outlined run has dark edge pixels; the plain one none.
    auto dark = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kWidth; ++x) n += Luma(p.At(x, y)) < 90;
        return n;
    };
    EXPECT_EQ(dark(100, 180), 0);
    EXPECT_GT(dark(300, 380), 100);
}

TEST_F(RenderScene, ParticlesDrawWhereTheyAreAndGlowWhenAdditive) {
    MainCamera(Color{0.2f, 0.2f, 0.2f, 1});
    GameObject* o = scene().CreateObject("sparks");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.startSpeed = {0, 0};
    ps->main.startSize = {4, 4};
    ps->main.startLifetime = {5, 5};
    ps->renderer.sprite = "Sprites/character";
    ps->renderer.additive = true;
    ps->Emit(1);
    const Picture p = Draw();
    const Pixel centre = p.At(kWidth / 2, kHeight / 2);
    EXPECT_EQ(centre.r, 255);  // grey background plus a white particle, added
    EXPECT_TRUE(Near(p.At(3, 3), {51, 51, 51, 255}, 1));
    ps->Stop(true, true);
    EXPECT_TRUE(Near(Draw().At(kWidth / 2, kHeight / 2), {51, 51, 51, 255}, 1));  // cleared: nothing drawn
}

TEST_F(RenderScene, BossStageMatchesItsReference) {
    MainCamera();
    GameObject* back = Canvas_(-10);
    auto* bg = UiImage("background", back, {0, 0}, {1080, 1920}, Color::White(), "bg_main");
    bg->SetMaterial("Materials/Background");
    SpriteRenderer* boss = Sprite("boss", {0, 4, 0}, 0, 1.5f);
    for (int i = 0; i < 8; ++i) {  // a ring of armies, each pointing out from the boss
        const float angle = static_cast<float>(i) * 45.f;
        const float rad = angle * kDeg2Rad;
        Sprite("army", {boss->transform().Position().x + 1.3f * std::sin(rad), 4 + 1.3f * std::cos(rad), 0}, -angle, 2);
    }
    Sprite("character", {0, -6.5f, 0});
    GameObject* hud = Canvas_(0);
    Text(hud, {0, 700}, {1000, 240},
         "<color=white>Stage 6</color>\n\r<material=\"BMJUA_ttf Material - S1\"><color=#f65b5bff>BOSS</color>", 90);
    Label* score = Text(hud, {0, -250}, {800, 200}, "12 <sprite name=\"Sprites/coin\"> 점수", 70);
    (void)score;
    auto* fill = UiImage("timeBar", hud, {0, -600}, {800, 60}, {1, 0.8f, 0.2f, 1});
    fill->type = Image::Type::Filled;
    fill->SetFillAmount(0.6f);
    Label* curved = Text(hud, {0, -780}, {900, 200}, "STAGE 6", 90);
    curved->arcDegrees = 22;
    render_test::ExpectMatchesReference(Draw(), "boss_stage");
}

}  // namespace
