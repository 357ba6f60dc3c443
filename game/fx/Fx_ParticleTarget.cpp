/*
 * Steers the particles of an emitter to a target by rewriting their positions each frame. SetFx
 * sets up the burst, the target and the arrival callback, and has to come before Play, because a
 * reused object still holds the values of its last use. Play starts the Move routine, which waits,
 * emits, and then copies the particles out, moves them and writes them back until none is alive.
 * Destroy then reports the end and returns the object to the pool, directly or through
 * TimedHandBack.
 */
#include "game/fx/Fx_ParticleTarget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/data/SpawnMaster.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(Fx_ParticleTarget);

void Fx_ParticleTarget::VisitFields(engine::Fields& f) {
    Fx_Base::VisitFields(f);
    f("mainPs", mainPs);
    f("startDelay", startDelay);
    f("secondDelay", secondDelay);
    f("particleStartSpeed", particleStartSpeed);
    f("particleAccelation", particleAccelation);
    f("stopDelay", stopDelay);
    f("destroyDelay", destroyDelay);
}

engine::Vector3 Fx_ParticleTarget::WorldPositionOf(engine::GameObject* object) {
    if (!object) return {};
    // UI elements sit in canvas pixels; the particles fly in the game world.
    engine::RectTransform* rect = object->GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    engine::Camera* camera = engine::Camera::Main();
    engine::Platform* platform = engine::Platform::Current();
    // Objects outside a canvas take this way, and so do UI elements while the canvas, camera or
    // platform is missing.
    if (!rect || !canvas || !camera || !platform) return object->transform().Position();
    const engine::Vector2 screen = canvas->CanvasToScreen(rect->CanvasPosition());
    engine::Vector3 world = camera->ScreenToWorldPoint(screen, static_cast<float>(platform->ScreenWidth()),
                                                       static_cast<float>(platform->ScreenHeight()));
    // Keeps the depth of the camera conversion out of the distance that the particles have to fly.
    world.z = 0;
    return world;
}

void Fx_ParticleTarget::SetFx(engine::GameObject* targetObject, int particleCount, float repeatInterval,
                              bool nonTargeting, std::function<void(engine::Vector3)> onArrive) {
    if (engine::ParticleSystem* ps = MainPs()) {
        engine::ParticleSystem::Burst burst;
        burst.time = 0;
        burst.count = 1;
        burst.cycles = particleCount;
        burst.interval = repeatInterval;
        burst.probability = 1;
        // Replaces whatever bursts the emitter had. With particleCount 10 and repeatInterval 0.1,
        // single particles leave at 0, 0.1 and so on up to 0.9 s.
        ps->emission.bursts.assign(1, burst);
        ps->SetMaxParticles(particleCount);
    }
    target = targetObject;
    // Taken here once; a non-targeting stream keeps this point even if the object moves later.
    destination = WorldPositionOf(targetObject);
    isNonTargeting = nonTargeting;
    onArriveParticle = std::move(onArrive);
}

int Fx_ParticleTarget::StreamRoom(float repeatInterval) const {
    const engine::ParticleSystem* ps = MainPs();
    if (!ps) return 0;
    // No limit applies to a looping emitter or to an interval of zero or less; the test also keeps
    // zero out of the division below.
    if (ps->main.looping || !(repeatInterval > 0)) return std::numeric_limits<int>::max();
    // Rounded down, so that the last one counted falls inside the duration whatever the rounding of the sum.
    const double room = std::floor(static_cast<double>(ps->main.duration) / static_cast<double>(repeatInterval)) + 1;
    // Compared as a double first, because converting a value too large for int is undefined.
    return room >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                   : std::max(0, static_cast<int>(room));
}

void Fx_ParticleTarget::Play() {
    startPos = transform().Position();
    StartRoutine(Move());
}

void Fx_ParticleTarget::Play(std::function<void(Fx_ParticleTarget*)> onEnded) {
    OnEnded = std::move(onEnded);
    Play();
}

void Fx_ParticleTarget::Stop() {
    const std::string type = TypeName().empty() ? std::string("Fx_ParticleTarget") : TypeName();
    engine::Log::Error(type + "에서 사용되지 않은 함수(Stop)를 호출함. 확인 바람.");
}

void Fx_ParticleTarget::Destroy() {
    if (OnEnded) {
        // Moved out and cleared before the call, so that the callback runs once and may set a new
        // OnEnded while it runs.
        auto ended = std::move(OnEnded);
        OnEnded = nullptr;
        ended(this);
    }
    // Has to come before TimedHandBack is started, or it would stop that too. Move may itself be
    // the caller, so nothing in it may follow its call of Destroy.
    StopAllRoutines();
    if (destroyDelay > 0) StartRoutine(TimedHandBack());
    else SpawnMaster::Destroy(gameObject(), templateKey);
}

engine::Routine Fx_ParticleTarget::TimedHandBack() {
    float timer = 0;
    for (;;) {
        // Tested before time is added: with a delay of 0.05 s and frames of 0.02 s, the timer
        // reads 0, 0.02, 0.04, 0.06, and the hand-back comes on the fourth test.
        if (!(timer < destroyDelay)) {
            SpawnMaster::Destroy(gameObject(), templateKey);
            co_return;
        }
        timer += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
}

engine::Routine Fx_ParticleTarget::Move() {
    engine::ParticleSystem* ps = MainPs();
    // 1. The wait before the particles start.
    co_await engine::WaitSeconds{startDelay};
    // 2. The buffers are as long as the particle limit; a pooled effect reuses their room.
    if (!ps) {
        // Nothing can fly without an emitter, but OnEnded is still called and the object still
        // goes back.
        Destroy();
        co_return;
    }
    ps->Play();
    const size_t capacity = static_cast<size_t>(ps->main.maxParticles);
    m_particles.resize(capacity);
    // assign, unlike resize, also zeroes the old values, so speed gained in an earlier use of the
    // object is not carried over.
    m_extra.assign(capacity, 0.f);
    // 3. The wait before they head for the target.
    co_await engine::WaitSeconds{secondDelay};
    co_await engine::NextFrame{};
    // 4. Each frame, every particle moves towards the target.
    for (;;) {
        ps = MainPs();
        if (!ps) co_return;
        const int count = ps->GetParticles(std::span<engine::Particle>(m_particles));
        // Follows a moving target; once the target is gone, the last destination stays and the
        // particles still arrive.
        if (!isNonTargeting && target) destination = WorldPositionOf(target.Get());
        const float dt = engine::Time::deltaTime();
        const bool paused = engine::Time::timeScale() == 0;
        bool anyAlive = false;
        for (int i = 0; i < count; ++i) {
            engine::Particle& p = m_particles[i];
            if (p.remainingLifetime == 0) continue;
            anyAlive = true;
            // Too young to be steered, but already counted as alive, so the loop waits for it. At
            // a secondDelay of 1.2, a particle with 4 of 5 s left has age 1 and is skipped.
            if (p.startLifetime - p.remainingLifetime < secondDelay) continue;
            // Grows a length per frame, not a speed. With speed 40, acceleration 0.1 and frames of
            // 0.02 s, the step is 0.8 plus 0.002 more each frame, so 0.9 after 50 frames.
            m_extra[i] += particleAccelation * dt;
            const engine::Vector3 toDestination = destination - p.position;
            const float distance = toDestination.Length();
            const float stepLength = particleStartSpeed * dt + m_extra[i];
            const engine::Vector3 step =
                distance > 0 ? toDestination * (stepLength / distance) : engine::Vector3{0, 0, 0};
            // m_extra goes into the step without being scaled by dt, so particles would creep on
            // during a pause without this.
            if (paused) continue;
            // A step of 0.8 with 0.5 left would overshoot, so the particle is set on the
            // destination instead. An exact hit counts as arrival on the next unpaused frame, when
            // the distance is 0.
            if (stepLength > distance) {
                p.position = destination;
                // Marks the particle as dead, so the next pass skips it and its arrival is
                // reported once.
                p.remainingLifetime = 0;
                for (auto& sub : ps->subEmittersDeath)
                    if (engine::ParticleSystem* s = sub.Get()) {
                        s->transform().SetPosition(destination);
                        s->Play();
                    }
                if (onArriveParticle) onArriveParticle(destination);
            } else {
                p.position += step;
            }
        }
        // The loop worked on copies; without this the emitter's own particles would not move.
        ps->SetParticles(std::span<const engine::Particle>(m_particles), count);
        // Particles that arrived in this pass still counted as alive, so the loop ends on a later
        // frame at the earliest.
        if (!anyAlive) break;
        co_await engine::NextFrame{};
    }
    co_await engine::WaitSeconds{stopDelay};
    if (engine::ParticleSystem* stopping = MainPs()) stopping->Stop(true);
    Destroy();
}

}  // namespace quorvane
