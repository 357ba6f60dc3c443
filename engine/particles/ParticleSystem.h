// A particle emitter on a scene object. Particles live in one fixed-capacity
// array per emitter (maxParticles long, sized when the limit is set), so a
// warmed-up emitter allocates nothing per frame. The emitter simulates in game
// time after the Routines of each frame (LateUpdate): it stands still while the
// game clock is paused.
//
// Designer fields (all optional):
//   "main":     duration, looping, playOnAwake, maxParticles, startLifetime [min,max],
//               startSpeed [min,max], startSize [min,max], startRotation [min,max] (degrees),
//               angularVelocity [min,max] (degrees/s), startColor, startColor2 (a colour
//               between the two is drawn), gravityModifier (x 9.81 down), drag (1/s),
//               simulateInWorldSpace (false: particles move with the object)
//   "emission": rateOverTime, bursts [{time, count, cycles, interval, probability}]
//   "shape":    radius (spawn points within a circle), arc (degrees of spread of the
//               directions), angle (degrees of the middle direction, 90 = up)
//   "sizeOverLifetime": [at birth, at death] multipliers, linear
//   "colorOverLifetime": {"start": colour, "end": colour} multipliers, linear
//   "subEmittersDeath": paths of child emitters that emit where a particle dies
//   "renderer": sprite (a key of the sprite catalogue), sortingOrder, additive
// Child objects' emitters are played and stopped with this one.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

struct Particle {
    Vector3 position;  // in the simulation space: the world, or the emitter's local space
    Vector3 velocity;
    float remainingLifetime = 0;  // 0 or below: dead (removed when written back)
    float startLifetime = 0;
    float startSize = 1;
    Color startColor;
    float rotation = 0;  // degrees
    float angularVelocity = 0;
};

class ParticleSystem : public Component {
public:
    struct Burst {
        float time = 0;
        int count = 1;
        int cycles = 1;
        float interval = 0.01f;
        float probability = 1;
        void VisitFields(Fields& f);
    };
    struct MainModule {
        float duration = 1;
        bool looping = false;
        bool playOnAwake = false;
        int maxParticles = 100;
        Vector2 startLifetime{1, 1};
        Vector2 startSpeed{5, 5};
        Vector2 startSize{1, 1};
        Vector2 startRotation{0, 0};
        Vector2 angularVelocity{0, 0};
        Color startColor = Color::White();
        Color startColor2 = Color::White();
        float gravityModifier = 0;
        float drag = 0;
        bool simulateInWorldSpace = false;
        void VisitFields(Fields& f);
    };
    struct EmissionModule {
        float rateOverTime = 0;
        std::vector<Burst> bursts;
        void VisitFields(Fields& f);
    };
    struct ShapeModule {
        float radius = 0;
        float arc = 360;
        float angle = 90;
        void VisitFields(Fields& f);
    };
    struct ColorOverLifetime {
        Color start = Color::White();
        Color end = Color::White();
        void VisitFields(Fields& f);
    };
    struct RendererModule {
        std::string sprite;
        int sortingOrder = 0;
        bool additive = false;
        void VisitFields(Fields& f);
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    Vector2 sizeOverLifetime{1, 1};
    ColorOverLifetime colorOverLifetime;
    std::vector<Ref<ParticleSystem>> subEmittersDeath;
    RendererModule renderer;

    // Starts emitting from time 0 (a system still emitting goes on); with
    // children, the emitters of the child objects too.
    void Play(bool withChildren = true);
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    bool IsEmitting() const { return m_emitting; }
    // Emitting, or particles still alive (here or, with children, in a child).
    bool IsAlive(bool withChildren = true) const;
    // Seconds since Play.
    float time() const { return m_time; }

    // Emits `count` particles now, from the shape at the object's position.
    void Emit(int count);
    // Emits `count` particles at a world position (the death sub-emitters).
    void EmitAt(Vector3 worldPosition, int count);

    // The particle limit; the array grows when it is raised beyond what was
    // ever held (set it when configuring, never per frame).
    void SetMaxParticles(int count);
    int particleCount() const { return m_count; }
    std::span<const Particle> LiveParticles() const { return {m_particles.data(), static_cast<size_t>(m_count)}; }
    // Copies the live particles into `out`; answers how many were copied.
    int GetParticles(std::span<Particle> out) const;
    // Replaces the live particles with the first `count` of `in` (at most the
    // limit); those whose remaining lifetime is not above 0 are dropped, dead
    // without their death sub-emitters.
    void SetParticles(std::span<const Particle> in, int count);

    // For drawing: a particle's world position, size (world units) and colour now.
    Vector3 WorldPosition(const Particle& p) const;
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;

    // The simulation of one step of `dt` seconds (LateUpdate calls it with the frame's game time).
    void Simulate(float dt);

    // Each emitter takes the seed of its randomness from one stream of seeds
    // when it starts emitting (Play, or an Emit while not emitting), so the
    // particles of a game depend on the order effects start in it, not on
    // which pooled copy plays them. A replay starts its game from the recorded
    // game's position in the stream.
    static uint64_t SeedStream();
    static void SetSeedStream(uint64_t position);

    void VisitFields(Fields& f) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Spawn(Vector3 origin, bool originIsWorld);
    void TakeSeed();
    float RandomRange(Vector2 range);
    float Random01();
    template <class Fn>
    void ForEachChild(Fn&& fn) const;

    std::vector<Particle> m_particles;  // capacity held: max(maxParticles ever set)
    std::vector<int> m_burstFired;      // cycles fired, per burst
    int m_count = 0;
    bool m_emitting = false;
    float m_time = 0;
    float m_rateAccumulator = 0;
    uint64_t m_random = 0;
};

}  // namespace engine
