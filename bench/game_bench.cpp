// The logic cost of the real game, as the headless sim runs it: the game
// scene brought up by GameApp (every system, the managers, the home screen,
// the field), frames of exactly 1/60 s, no rendering.
//
// BM_GameFrame_BossStage: wall time of one frame (every system's update,
//   fixed steps, contacts, routines, tweens, particles, UI) in the heaviest
//   state a stage reaches: a boss with 60 armies on its ring, the monster,
//   the character with its projectiles readied, and 500 coins of gold streams
//   (UIManager_Game::ShowTakeGoldParticle) in flight at once (the argument
//   is the number of coins; 0 is the same stage in steady play). The counter
//   "share of 16.7ms" is that time over the 60 Hz frame budget;
//   "allocs/frame" counts heap allocations (the counting allocator of this
//   program) over the measured frames.
// BM_GameFrame_Idle: the same for the home screen with no input.
// BM_GameTap: heap allocations of one frame that takes a tap on an empty
//   spot of the screen (the UI hit test over the whole tree), after a tap
//   has warmed the working storage up.
// BM_BareEngineFrame: the floor of the frame cost: an engine with the same
//   systems and an empty scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/CountingAllocator.h"
#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UISystem.h"
#include "game/data/SpawnMaster.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/MonsterData.h"
#include "game/gameplay/Monster_v2.h"
#include "game/root/GameApp.h"
#include "game/screens/UIManager_Game.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvane;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// A data directory of its own for each run, removed afterwards.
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

// The game brought up as the sim brings it up, settled on the home screen.
struct RunningGame {
    ScratchDir dir;
    engine::HeadlessPlatform platform;
    GameApp app{platform};
    std::string error;

    bool Start(benchmark::State& state) {
        GameAppOptions options;
        options.assets = QV_SOURCE_ASSETS;
        options.dataDir = dir.path;
        if (dir.path.empty() || !app.Start(options, &error)) {
            state.SkipWithError(("the game did not start: " + error).c_str());
            return false;
        }
        app.engine().RunFrames(180);
        return true;
    }
    ~RunningGame() {
        if (app.Started()) app.Stop();
    }
};

int LiveParticles(engine::Scene& scene) {
    int live = 0;
    for (auto* ps : scene.FindComponents<engine::ParticleSystem>()) live += ps->particleCount();
    return live;
}

// A boss stage at its heaviest: the units through the pool, readied as the stage cycle readies them.
bool SetUpBossStage(benchmark::State& state, RunningGame& game, int coins) {
    GameManager* gm = GameManager::Instance();
    UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    if (!gm || !ui || !gm->Character) {
        state.SkipWithError("the game scene has no GameManager, UIManager_Game or character");
        return false;
    }
    BossDefinition definition;
    definition.hp = 400;
    for (int i = 0; i < 60; ++i) definition.armySpawnAngles.push_back(i * 6.f);
    auto bossData = std::make_shared<BossData>(engine::Vector3(0, 4, 0), std::move(definition), false);
    Boss_v2* boss = nullptr;
    if (!SpawnMaster::TrySpawnComponent("boss_normal_1", bossData->SpawnPos, 0, boss) || !boss) {
        state.SkipWithError("no boss from the pool");
        return false;
    }
    gm->SetCurBossData(bossData);
    boss->SetData(bossData);
    boss->Ready();

    auto monsterData = std::make_shared<MonsterData>(engine::Vector3(0, 0, 0), BossMonsterEntry{50, {}, {}});
    Monster_v2* monster = nullptr;
    if (!SpawnMaster::TrySpawnComponent("monster_1", monsterData->SpawnPos, 0, monster) || !monster) {
        state.SkipWithError("no monster from the pool");
        return false;
    }
    gm->SetCurMonsterData(monsterData);
    monster->SetData(monsterData);
    monster->SetMonsterData(boss);
    monster->Ready();

    Character_v2* character = gm->Character.Get();
    if (gm->IngameCharacterPos) character->SetOriginPos(gm->IngameCharacterPos->transform().Position());
    gm->isLocked = false;
    gm->SetBulletCount(20);
    // Long enough for the ring to fill, the armies to settle and the readied
    // projectiles to go once round their 2.4 s idle animation, so that every
    // pool the stage uses has grown to what it needs.
    engine::Engine& eng = game.app.engine();
    eng.RunFrames(300);
    // A stream lets out one coin each 0.05 s and a coin flies about 2 s, so one
    // stream has some 45 in the air at once: eleven streams of 500 coins,
    // started a few frames apart, keep about 500 in flight together.
    const int streams = coins > 0 ? (coins + 44) / 45 : 0;
    for (int i = 0; i < streams; ++i) {
        ui->ShowTakeGoldParticle(engine::Vector3(0, 4, 0), 500);
        eng.RunFrames(3);
    }
    // The sound players and effects pools grow while the first coins land.
    if (streams > 0) eng.RunFrames(300);
    state.counters["coin streams"] = streams;
    return true;
}

void MeasureFrames(benchmark::State& state, engine::Engine& eng) {
    const uint64_t before = bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    bench::TraceAllocations(bench::TraceRequested());
    for (auto _ : state) eng.RunFrame();
    bench::TraceAllocations(false);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(bench::AllocationCount() - before) / frames;
    state.counters["share of 16.7ms"] = ms / frames / kFrameBudgetMs;
}

void BM_GameFrame_BossStage(benchmark::State& state) {
    RunningGame game;
    if (!game.Start(state) || !SetUpBossStage(state, game, static_cast<int>(state.range(0)))) return;
    const auto armies = game.app.engine().scene().FindComponents<Army_v2>().size();
    MeasureFrames(state, game.app.engine());
    state.counters["armies"] = static_cast<double>(armies);
    state.counters["live particles"] = LiveParticles(game.app.engine().scene());
}
// 600 frames (10 s of play, after the warm-up): the stream is still flowing at the end.
BENCHMARK(BM_GameFrame_BossStage)->Arg(0)->Arg(500)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_GameFrame_Idle(benchmark::State& state) {
    RunningGame game;
    if (!game.Start(state)) return;
    MeasureFrames(state, game.app.engine());
}
BENCHMARK(BM_GameFrame_Idle)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_GameTap(benchmark::State& state) {
    RunningGame game;
    if (!game.Start(state)) return;
    engine::Engine& eng = game.app.engine();
    const engine::Vector2 spot{2, 2};  // the lower left corner: no button there
    game.platform.QueueTap(spot);
    eng.RunFrames(2);
    uint64_t allocations = 0;
    for (auto _ : state) {
        game.platform.QueueTap(spot);
        const uint64_t before = bench::AllocationCount();
        eng.RunFrame();
        allocations += bench::AllocationCount() - before;
        eng.RunFrame();
    }
    state.counters["allocs/tap"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameTap)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_BareEngineFrame(benchmark::State& state) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.AddSystem<engine::UISystem>();
    eng.AddSystem<engine::PhysicsWorld>();
    eng.AddSystem<engine::TweenSystem>();
    eng.RunFrames(10);
    MeasureFrames(state, eng);
}
BENCHMARK(BM_BareEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
