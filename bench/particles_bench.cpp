// Cost of the particle simulation: emitters with bursts, a steady rate,
// gravity and death sub-emitters, as a busy stage has them; and the read,
// steer and write-back of a target-seeking stream. (That a warmed-up emitter
// allocates nothing per frame is shown by tests/engine/particles.)
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/particles/ParticleSystem.h"

namespace {

// Times particle emitters in two ways: whole engine frames over many of them, and a round trip
// that reads one emitter's particles, moves them and stores them back. Both build on MakeEmitter,
// which sets up a looping emitter with a death sub-emitter on a child object. Both run 120 frames
// before timing, so that the emitters are already populated.
engine::ParticleSystem* MakeEmitter(engine::Scene& scene, int maxParticles) {
    engine::GameObject* o = scene.CreateObject("fx");
    // Inactive until both systems are configured, so activation and Play meet the finished
    // settings.
    o->SetActive(false);
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->main.looping = true;
    ps->main.maxParticles = maxParticles;
    ps->main.startLifetime = {0.3f, 0.9f};
    ps->main.startSpeed = {2, 8};
    ps->main.gravityModifier = 0.5f;
    ps->main.drag = 1;
    ps->main.simulateInWorldSpace = true;
    // For a maximum of 100 this is 150 a second; with lifetimes averaging about 0.6 s, some 90
    // live from the rate alone, and bursts of 25 push towards the cap.
    ps->emission.rateOverTime = maxParticles * 1.5f;
    engine::ParticleSystem::Burst burst;
    burst.count = maxParticles / 4;
    burst.cycles = 3;
    burst.interval = 0.2f;
    ps->emission.bursts = {burst};
    engine::GameObject* so = scene.CreateObject("sub", o);
    auto* sub = so->AddComponent<engine::ParticleSystem>();
    sub->main.maxParticles = maxParticles;
    sub->main.startLifetime = {0.1f, 0.2f};
    sub->main.simulateInWorldSpace = true;
    sub->emission.bursts = {burst};
    // The copied burst keeps its 3 cycles and 0.2 interval; only the count changes.
    sub->emission.bursts[0].count = 1;
    ps->subEmittersDeath = {sub};
    o->SetActive(true);
    ps->Play();
    return ps;
}

void BM_ParticleFrame(benchmark::State& state) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    std::vector<engine::ParticleSystem*> emitters;
    for (int i = 0; i < state.range(0); ++i) emitters.push_back(MakeEmitter(eng.scene(), 100));
    eng.RunFrames(120);
    long live = 0;
    for (auto _ : state) eng.RunFrame();
    for (auto* ps : emitters) live += ps->particleCount();
    state.counters["live particles"] = static_cast<double>(live);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParticleFrame)->Arg(10)->Arg(50);

void BM_SteerAndWriteBack(benchmark::State& state) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    engine::ParticleSystem* ps = MakeEmitter(eng.scene(), static_cast<int>(state.range(0)));
    eng.RunFrames(120);
    std::vector<engine::Particle> buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // No frame runs inside this loop, so the particles don't age between passes; only the
        // first n entries of the buffer are moved and written back.
        const int n = ps->GetParticles(buffer);
        for (int i = 0; i < n; ++i) buffer[i].position += engine::Vector3{0.01f, 0.02f, 0};
        ps->SetParticles(buffer, n);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SteerAndWriteBack)->Arg(50)->Arg(500);

}  // namespace
