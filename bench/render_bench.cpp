// The software-rendered frame at 540 x 960 (what `quorvane shot` draws, and
// the window's drawing path on SDL's software renderer) beside a bare SDL loop
// drawing the same number of sprites onto the same kind of surface: the
// difference is what gathering the frame, materials and text cost.
//
//   build/quorvane_bench --benchmark_filter=Render
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "app/desktop/GameRendering.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/ResourceStore.h"
#include "game/root/GameApp.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;
// Sprites the software frame drew, by stage size: the bare loop draws as many.
std::map<int64_t, int> g_frameSprites;

// A busy boss stage: the boss, a ring of armies, the character and flying projectiles.
void AddStage(engine::Scene& scene, int armies) {
    auto add = [&](const char* sprite, engine::Vector3 at, float rotation) {
        engine::GameObject* o = scene.CreateObject(sprite);
        o->transform().SetPosition(at);
        o->transform().SetLocalRotationZ(rotation);
        o->AddComponent<engine::SpriteRenderer>()->sprite = sprite;
    };
    add("Sprites/Units/boss_stage", {0, 4, 0}, 0);
    for (int i = 0; i < armies; ++i) {
        const float a = 360.f * static_cast<float>(i) / static_cast<float>(armies);
        add("Sprites/Units/army", {1.6f * std::sin(a * engine::kDeg2Rad), 4 + 1.6f * std::cos(a * engine::kDeg2Rad), 0}, -a);
    }
    add("Sprites/Units/monster", {3, 1, 0}, 0);
    add("Sprites/Units/character", {0, -6.5f, 0}, 0);
}

struct Surface {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Surface() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

void BM_RenderSoftwareFrame(benchmark::State& state) {
    std::string error;
    char dirTemplate[] = "/tmp/quorvane-bench-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    engine::HeadlessPlatform platform(kWidth, kHeight);
    quorvane::GameApp app(platform);
    quorvane::GameAppOptions options;
    options.assets = QV_SOURCE_ASSETS;
    options.dataDir = dir ? dir : "/tmp";
    if (!app.Start(options, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    AddStage(app.engine().scene(), static_cast<int>(state.range(0)));
    engine::RenderSystem& render = AddGameRendering(app);
    app.engine().RunFrames(60);
    Surface target;
    engine::SdlRenderer sdl(target.renderer, app.engine().resources(), render);
    int sprites = 0;
    for (auto _ : state) {
        const engine::RenderList list = render.BuildFrame(kWidth, kHeight);
        sdl.Draw(list);
        sprites = list.SpriteCount();
    }
    g_frameSprites[state.range(0)] = sprites;
    state.counters["sprites"] = sprites;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    app.Stop();
    if (dir) std::filesystem::remove_all(dir);
}

// The same number of sprites (the stage's, plus the frame's UI quads) with plain SDL calls.
void BM_RenderBareSdlLoop(benchmark::State& state) {
    Surface target;
    const std::string file = std::string(QV_SOURCE_ASSETS) + "/Sprites/Armies/army.png";
    SDL_Surface* picture = IMG_Load(file.c_str());
    SDL_Texture* texture = picture ? SDL_CreateTextureFromSurface(target.renderer, picture) : nullptr;
    if (picture) SDL_FreeSurface(picture);
    if (!texture) {
        state.SkipWithError(("cannot load the picture " + file).c_str());
        return;
    }
    const auto known = g_frameSprites.find(state.range(0));
    const int count = known != g_frameSprites.end() ? known->second : static_cast<int>(state.range(0)) + 3;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(target.renderer, 27, 31, 58, 255);
        SDL_RenderClear(target.renderer);
        for (int i = 0; i < count; ++i) {
            const double a = 360.0 * i / count;
            const SDL_FRect dst{static_cast<float>(kWidth / 2 + 80 * std::sin(a * M_PI / 180)),
                                static_cast<float>(kHeight / 3 + 80 * std::cos(a * M_PI / 180)), 32, 32};
            SDL_RenderCopyExF(target.renderer, texture, nullptr, &dst, a, nullptr, SDL_FLIP_NONE);
        }
    }
    SDL_DestroyTexture(texture);
    state.counters["sprites"] = count;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Side by side: each stage size drawn both ways, one after the other.
BENCHMARK(BM_RenderSoftwareFrame)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBareSdlLoop)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSoftwareFrame)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBareSdlLoop)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
