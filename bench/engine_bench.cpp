// Cost of the frame loop itself: a scene of units with a per-frame step and a
// Routine each, as the game has during a busy stage.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/time/Time.h"

namespace {

// Times whole frames over a scene of spinning units and, apart from that, the resolving of 1000
// object references. Spinner gives a unit two kinds of work: Update turns it by 90 degrees per
// second of engine time, and Pulse, an endless routine, enlarges it by a tenth for one frame after
// each quarter-second wait. Both benches build their scene before the timed loop, so setup stays
// out of the result.
struct Spinner : engine::Component {
    float angle = 0;
    void Update() override { transform().SetLocalRotationZ(angle += 90 * engine::Time::deltaTime()); }
    engine::Routine Pulse() {
        for (;;) {
            co_await engine::WaitSeconds{0.25f};
            transform().SetLocalScale({1.1f, 1.1f, 1});
            co_await engine::NextFrame{};
            transform().SetLocalScale({1, 1, 1});
        }
    }
};

void BM_FrameWithUnits(benchmark::State& state) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    engine::GameObject* root = eng.scene().CreateObject("root");
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject* o = eng.scene().CreateObject("unit", root);
        auto* s = o->AddComponent<Spinner>();
        s->StartRoutine(s->Pulse());
    }
    for (auto _ : state) eng.RunFrame();
    // An item is one unit in one frame, so the rates at 100 and 1000 units compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithUnits)->Arg(100)->Arg(1000);

void BM_HandleResolve(benchmark::State& state) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    std::vector<engine::ObjectRef> refs;
    for (int i = 0; i < 1000; ++i) refs.push_back(eng.scene().CreateObject("o"));
    for (auto _ : state)
        for (auto& r : refs) benchmark::DoNotOptimize(r.Get());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HandleResolve);

}  // namespace

BENCHMARK_MAIN();
