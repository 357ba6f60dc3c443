// The cost of one fixed step of contact detection with a field of colliders
// about as crowded as a boss stage (shield, ring of armies, shots in flight).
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

}  // namespace
