// Contact detection on the fixed step. After every fixed step (0.02 s of game
// time, after the components' FixedUpdate) the world finds the pairs of
// colliders that overlap now and did not on the previous step, and for each
// such pair calls OnContactEnter(other collider) on every active, enabled
// component of both objects: the first object's (earlier created collider)
// first. Only colliders that take part (active and enabled) are tested, two
// colliders of one object never pair, and a pair is tested only when each
// one's collidesWith has the other's layer. A collider that leaves the world
// (deactivated, disabled) and comes back makes new contacts. No fixed step runs
// while the game clock is paused, so no contacts either.
//
//   engine.AddSystem<engine::PhysicsWorld>();
//
// Handlers may deactivate or destroy objects and add or remove colliders: the
// pairs are gathered first, and before each call both colliders are checked
// to be still there and still taking part.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Engine.h"

namespace engine {

class Collider2D;

class PhysicsWorld : public System {
public:
    void OnFixedStep() override;
    void OnShutdown() override { m_touching.clear(); }

    // Finds and reports the new contacts of the current scene now (what OnFixedStep does).
    void Step(Scene& scene);

private:
    static void Deliver(Scene& scene, const Ref<Collider2D>& self, const Ref<Collider2D>& other);

    // One collider's handle and activation count, twice: a pair in a fixed order.
    using PairKey = std::array<uint32_t, 6>;
    std::vector<PairKey> m_touching;  // sorted; the pairs that overlapped on the previous step
};

}  // namespace engine
