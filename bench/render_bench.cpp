// The software-rendered frame at 540 x 960: what `quorvane shot` draws, and
// the window's drawing path on SDL's software renderer (one core, no GPU).
// Each iteration runs one frame of the game (not timed) and then times
// gathering that frame (RenderSystem::BuildFrame) and drawing it (SdlRenderer)
// onto a surface of the window's pixel format.
//
//   BM_RenderHome            the home screen, settled
//   BM_RenderStage/S         classic stage S as designed (6, 30, 60: boss
//                            stages with their monster), reached by the
//                            built-in player from a fresh profile and left
//                            as the stage stands when it begins
//   BM_RenderHeaviest        the heaviest stage the game draws: stage 60 with
//                            15 armies on the ring (the most any designed stage
//                            reaches), its monster, and about 500 coins in flight
//   BM_RenderSynthetic/N     a boss, its shield, N armies on a ring, the monster
//                            and the character, drawn from the catalogue's
//                            sprites (24 and 200)
//   BM_RenderBareSdlLoop/N   the floor: plain SDL copies of as many sprites as
//                            the synthetic frame drew
// Counters: "sprites" (quads drawn), "geometry calls" (SDL_RenderGeometry per
// frame), "pictures" (PNG files decoded so far), "pages" (atlas pages),
// "texture MiB" (all picture textures). A sprite key that the catalogue does
// not hold stops its case with an error naming it.
//
//   build/bench/quorvane_bench --benchmark_filter=Render
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include "app/desktop/GameRendering.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/ResourceStore.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/data/ResourceManager.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/root/GameApp.h"
#include "game/screens/UIManager_Game.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;
// Sprites the synthetic frame drew, by its size: the bare loop draws as many.
std::map<int64_t, int> g_frameSprites;

struct Surface {
    // The window's usual pixel format (and `shot`'s), so that SDL blits as it does there.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Surface() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

struct ScratchDir {
    fs::path path;
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "quorvane-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// The game as the sim brings it up, drawn as the window draws it.
struct DrawnGame {
    ScratchDir dir;
    engine::HeadlessPlatform platform{kWidth, kHeight};
    quorvane::GameApp app{platform};
    engine::RenderSystem* render = nullptr;
    Surface target;
    std::unique_ptr<engine::SdlRenderer> sdl;

    bool Start(benchmark::State& state) {
        quorvane::GameAppOptions options;
        options.assets = QV_SOURCE_ASSETS;
        options.dataDir = dir.path;
        std::string error;
        if (dir.path.empty() || !app.Start(options, &error)) {
            state.SkipWithError(("the game did not start: " + error).c_str());
            return false;
        }
        if (!target.renderer) {
            state.SkipWithError("no software renderer");
            return false;
        }
        render = &AddGameRendering(app);
        sdl = std::make_unique<engine::SdlRenderer>(target.renderer, app.engine().resources(), *render);
        return true;
    }
    engine::Engine& engine() { return app.engine(); }
    ~DrawnGame() {
        sdl.reset();
        if (app.Started()) app.Stop();
    }
};

// Runs a frame of the game, then times drawing it; the counters of the last frame.
void MeasureDrawing(benchmark::State& state, DrawnGame& game) {
    int sprites = 0;
    for (auto _ : state) {
        game.engine().RunFrame();
        const auto start = std::chrono::steady_clock::now();
        const engine::RenderList list = game.render->BuildFrame(kWidth, kHeight);
        game.sdl->Draw(list);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        sprites = list.SpriteCount();
    }
    const auto& pictures = game.sdl->pictures().stats();
    state.counters["sprites"] = sprites;
    state.counters["geometry calls"] = game.sdl->LastFrame().geometryCalls;
    state.counters["pictures"] = pictures.decoded;
    state.counters["pages"] = pictures.pages;
    state.counters["texture MiB"] = static_cast<double>(pictures.textureBytes) / (1024.0 * 1024.0);
}

void BM_RenderHome(benchmark::State& state) {
    DrawnGame game;
    if (!game.Start(state)) return;
    game.engine().RunFrames(180);
    MeasureDrawing(state, game);
}
BENCHMARK(BM_RenderHome)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// Plays from a fresh profile with the built-in player until classic stage
// `stage` begins, then stops playing and lets the stage come in (its boss,
// shield, armies and monster on the field).
bool ReachStage(benchmark::State& state, DrawnGame& game, int stage) {
    auto& player = game.engine().AddSystem<quorvane::AutoPlayer>(game.platform);
    player.SetOn(true, 0);
    quorvane::GameManager* gm = nullptr;
    for (long frame = 0; frame < 60L * 60 * 30; ++frame) {
        game.engine().RunFrame();
        gm = quorvane::GameManager::Instance();
        if (gm && gm->IsPlaying && gm->StageLevel >= stage) break;
        if (player.Finished()) break;
    }
    player.SetOn(false, 0);
    if (!gm || gm->StageLevel != stage) {
        state.SkipWithError(("the built-in player did not reach stage " + std::to_string(stage)).c_str());
        return false;
    }
    for (int frame = 0; frame < 600 && !gm->CurBoss(); ++frame) game.engine().RunFrame();
    game.engine().RunFrames(180);  // the ring and the monster settle
    if (!gm->CurBoss()) {
        state.SkipWithError(("stage " + std::to_string(stage) + " brought no boss").c_str());
        return false;
    }
    state.counters["armies"] = static_cast<double>(gm->CurBoss()->Armys().size());
    state.counters["boss stage"] = gm->IsBossStage() ? 1 : 0;
    return true;
}

void BM_RenderStage(benchmark::State& state) {
    DrawnGame game;
    if (!game.Start(state) || !ReachStage(state, game, static_cast<int>(state.range(0)))) return;
    MeasureDrawing(state, game);
}
BENCHMARK(BM_RenderStage)->Arg(6)->Arg(30)->Arg(60)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_RenderHeaviest(benchmark::State& state) {
    constexpr int kArmies = 15, kCoins = 500;
    DrawnGame game;
    if (!game.Start(state) || !ReachStage(state, game, 60)) return;
    quorvane::GameManager* gm = quorvane::GameManager::Instance();
    quorvane::Boss_v2* boss = gm->CurBoss();
    quorvane::UIManager_Game* ui = quorvane::UIManagerBase::GetManager<quorvane::UIManager_Game>();
    if (!ui) {
        state.SkipWithError("no UIManager_Game");
        return;
    }
    // The armies hits would have left, spread over the ring.
    for (int i = static_cast<int>(boss->Armys().size()); i < kArmies; ++i)
        if (quorvane::Army_v2* army = boss->CreateArmy(boss->ArmyKey(), 360.f * static_cast<float>(i) / kArmies + 7))
            boss->RegistArmy(army);
    // A coin stream lets out one coin each 0.05 s and a coin flies about 2 s:
    // eleven streams started a few frames apart keep about 500 in the air.
    const int streams = (kCoins + 44) / 45;
    for (int i = 0; i < streams; ++i) {
        ui->ShowTakeGoldParticle(engine::Vector3(0, 4, 0), 500);
        game.engine().RunFrames(3);
    }
    game.engine().RunFrames(120);
    state.counters["armies"] = static_cast<double>(boss->Armys().size());
    MeasureDrawing(state, game);
}
BENCHMARK(BM_RenderHeaviest)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// A boss with its shield, a ring of armies, the monster and the character, by
// the catalogue's sprite keys; a key it does not hold stops the case.
void BM_RenderSynthetic(benchmark::State& state) {
    DrawnGame game;
    if (!game.Start(state)) return;
    game.engine().RunFrames(60);
    const quorvane::ResourceManager* catalogue = quorvane::ResourceManager::Instance();
    engine::Scene& scene = game.engine().scene();
    auto add = [&](const char* sprite, engine::Vector3 at, float rotation) {
        if (!catalogue || !catalogue->GetSprite(sprite)) {
            state.SkipWithError((std::string("no sprite \"") + sprite + "\" in the game's catalogue").c_str());
            return false;
        }
        engine::GameObject* o = scene.CreateObject(sprite);
        o->transform().SetPosition(at);
        o->transform().SetLocalRotationZ(rotation);
        auto* r = o->AddComponent<engine::SpriteRenderer>();
        r->sprite = sprite;
        r->sortingOrder = 20;
        return true;
    };
    const int armies = static_cast<int>(state.range(0));
    if (!add("boss_normal_1_Shield", {0, 4, 0}, 0) || !add("boss_normal_1", {0, 4, 0}, 0)) return;
    for (int i = 0; i < armies; ++i) {
        const float a = 360.f * static_cast<float>(i) / static_cast<float>(armies);
        if (!add("Army_boss_normal_1",
                 {3.6f * std::sin(a * engine::kDeg2Rad), 4 + 3.6f * std::cos(a * engine::kDeg2Rad), 0}, -a))
            return;
    }
    if (!add("monster_1", {3, 1, 0}, 0) || !add("Character", {0, -6.5f, 0}, 0)) return;
    MeasureDrawing(state, game);
    g_frameSprites[state.range(0)] = static_cast<int>(state.counters["sprites"]);
}
BENCHMARK(BM_RenderSynthetic)->Arg(24)->Arg(200)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// As many sprites as the synthetic frame drew, with plain SDL calls: the floor.
void BM_RenderBareSdlLoop(benchmark::State& state) {
    Surface target;
    const std::string file = std::string(QV_SOURCE_ASSETS) + "/Sprites/Armies/army.png";
    SDL_Surface* picture = IMG_Load(file.c_str());
    SDL_Texture* texture =
        picture && target.renderer ? SDL_CreateTextureFromSurface(target.renderer, picture) : nullptr;
    if (picture) SDL_FreeSurface(picture);
    if (!texture) {
        state.SkipWithError(("cannot load the picture " + file).c_str());
        return;
    }
    const auto known = g_frameSprites.find(state.range(0));
    const int count = known != g_frameSprites.end() ? known->second : static_cast<int>(state.range(0)) + 4;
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
}
BENCHMARK(BM_RenderBareSdlLoop)->Arg(24)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
