// The cost of one fixed step of contact detection (PhysicsWorld::Step) on
// bare engine colliders, with no game code:
// - BM_PhysicsFixedStep: a scatter of boxes and circles about as crowded as a
//   boss stage, each moved a little every step;
// - BM_PhysicsRing: N armies (circles of radius 0.3) stuck round a shield
//   circle whose ring grows with N so that neighbours keep the spacing they
//   have in play, the ring turning every step: the layout that puts many
//   colliders in one narrow x-band at the ring's sides. Its per-step time at
//   1536 over the time at 96 shows how the step scales (near linear: about 16).
#include <cmath>

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

void BM_PhysicsFixedStep(benchmark::State& state) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    engine::Random::Seed(7);
    auto& world = eng.AddSystem<engine::PhysicsWorld>();
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject* o = eng.scene().CreateObject("c" + std::to_string(i));
        o->transform().SetLocalPosition({engine::Random::Range(-6.f, 6.f), engine::Random::Range(-10.f, 10.f), 0});
        o->transform().SetLocalRotationZ(engine::Random::Range(0.f, 360.f));
        if (i % 2) o->AddComponent<engine::BoxCollider2D>()->size = {0.4f, 1.2f};
        else o->AddComponent<engine::CircleCollider2D>()->radius = 0.4f;
        objects.push_back(o);
    }
    // Every step moves the objects a little, as flying shots and a turning ring do.
    float phase = 0;
    for (auto _ : state) {
        phase += 0.1f;
        for (size_t i = 0; i < objects.size(); ++i) {
            auto p = objects[i]->transform().LocalPosition();
            p.y += (i % 3 ? 0.05f : -0.05f) * std::sin(phase + static_cast<float>(i));
            objects[i]->transform().SetLocalPosition(p);
        }
        world.Step(eng.scene());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhysicsFixedStep)->Arg(100)->Arg(400);

void BM_PhysicsRing(benchmark::State& state) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    auto& world = eng.AddSystem<engine::PhysicsWorld>();
    const int n = static_cast<int>(state.range(0));
    constexpr float kSpacing = 0.5f;  // between neighbouring armies along the ring, as in play
    const float ring = std::max(1.8f, kSpacing * static_cast<float>(n) / (2 * 3.14159265f));
    engine::GameObject* shield = eng.scene().CreateObject("shield");
    shield->AddComponent<engine::CircleCollider2D>()->radius = ring - 0.3f;
    for (int i = 0; i < n; ++i) {
        engine::GameObject* o = eng.scene().CreateObject("army", shield);
        const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        o->transform().SetLocalPosition({ring * std::cos(a), ring * std::sin(a), 0});
        o->AddComponent<engine::CircleCollider2D>()->radius = 0.3f;
    }
    float turn = 0;
    for (auto _ : state) {
        turn += 1.5f;
        shield->transform().SetLocalRotationZ(turn);
        world.Step(eng.scene());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PhysicsRing)->Arg(24)->Arg(96)->Arg(384)->Arg(1536);

}  // namespace
