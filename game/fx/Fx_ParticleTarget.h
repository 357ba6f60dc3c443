// A stream of particles that first spread out on their own and then fly,
// accelerating, to a target object (coins to the coin counter, points to the
// score), calling back each time one arrives. Taken from the pool, set up
// with SetFx and started with Play; it hands itself back when the last
// particle has arrived.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "game/fx/Fx_Base.h"

namespace quorvane {

class Fx_ParticleTarget : public Fx_Base {
public:
    // Designer-set.
    engine::Ref<engine::ParticleSystem> mainPs;
    float startDelay = 0;
    float secondDelay = 1.2f;         // age before a particle is steered
    float particleStartSpeed = 40;    // world units per second
    float particleAccelation = 0.1f;  // growth of each particle's extra step, per second
    float stopDelay = 0;
    float destroyDelay = 0;

    engine::ObjectRef target;
    engine::Vector3 destination;
    bool isNonTargeting = false;
    engine::Vector3 startPos;
    std::function<void(engine::Vector3)> onArriveParticle;
    std::function<void(Fx_ParticleTarget*)> OnEnded;

    engine::ParticleSystem* MainPs() const { return mainPs.Get(); }

    // One burst rule (time 0, one particle a cycle, particleCount cycles
    // repeatInterval apart), the particle limit particleCount, the target and
    // its position as the destination, and the arrival callback.
    void SetFx(engine::GameObject* target, int particleCount, float repeatInterval, bool isNonTargeting,
               std::function<void(engine::Vector3)> onArriveParticle);
    // How many particles such a stream, one every repeatInterval from time 0,
    // lets out before the emitter's designed duration ends (a non-looping
    // emitter emits nothing after it); 0 without an emitter.
    int StreamRoom(float repeatInterval) const;
    void Play() override;
    void Play(std::function<void(Fx_ParticleTarget*)> onEnded);
    // Not supported for this effect: reports the call and does nothing.
    void Stop() override;
    // Calls OnEnded, stops the Routines, hands the object back (after destroyDelay).
    void Destroy();

    // Where an object shows in the game world: its position, or for a UI
    // element the world point under it through the game camera.
    static engine::Vector3 WorldPositionOf(engine::GameObject* object);

    void VisitFields(engine::Fields& f) override;

private:
    engine::Routine Move();
    engine::Routine TimedHandBack();
    std::vector<engine::Particle> m_particles;
    std::vector<float> m_extra;
};

}  // namespace quorvane
