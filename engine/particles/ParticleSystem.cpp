/*
 * Simulates a particle emitter over a pool in which the first m_count entries are the living ones.
 * LateUpdate passes the frame time to Simulate, which ages and moves them, closes the gaps the
 * dead leave and then, while emitting, spawns by rate and by bursts. Play, Stop and the Emit calls
 * control emission from outside. Each emitter has its own generator, seeded from one shared
 * stream, so the order in which emitters take seeds affects how they look.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DetMath.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ParticleSystem);

namespace {
constexpr float kGravity = 9.81f;
constexpr float kDegToRad = 3.14159265358979f / 180.f;
// Burst times are met within this, as timed waits are, so that a burst every
// 0.05 s at 60 frames per second falls on every third frame.
constexpr float kTimeSlack = 1e-5f;

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void ParticleSystem::Burst::VisitFields(Fields& f) {
    f("time", time);
    f("count", count);
    f("cycles", cycles);
    f("interval", interval);
    f("probability", probability);
}

void ParticleSystem::MainModule::VisitFields(Fields& f) {
    f("duration", duration);
    f("looping", looping);
    f("playOnAwake", playOnAwake);
    f("maxParticles", maxParticles);
    f("startLifetime", startLifetime);
    f("startSpeed", startSpeed);
    f("startSize", startSize);
    f("startRotation", startRotation);
    f("angularVelocity", angularVelocity);
    f("startColor", startColor);
    f("startColor2", startColor2);
    f("gravityModifier", gravityModifier);
    f("drag", drag);
    f("simulateInWorldSpace", simulateInWorldSpace);
}

void ParticleSystem::EmissionModule::VisitFields(Fields& f) {
    f("rateOverTime", rateOverTime);
    f("bursts", bursts);
}

void ParticleSystem::ShapeModule::VisitFields(Fields& f) {
    f("radius", radius);
    f("arc", arc);
    f("angle", angle);
}

void ParticleSystem::ColorOverLifetime::VisitFields(Fields& f) {
    f("start", start);
    f("end", end);
}

void ParticleSystem::RendererModule::VisitFields(Fields& f) {
    f("sprite", sprite);
    f("sortingOrder", sortingOrder);
    f("additive", additive);
}

void ParticleSystem::VisitFields(Fields& f) {
    f("main", main);
    f("emission", emission);
    f("shape", shape);
    f("sizeOverLifetime", sizeOverLifetime);
    f("colorOverLifetime", colorOverLifetime);
    f("subEmittersDeath", subEmittersDeath);
    f("renderer", renderer);
}

namespace {
// Shared by all emitters; saving it with SeedStream and restoring it with SetSeedStream makes
// later emissions take the same seeds again.
uint64_t g_seedStream = 0;
}  // namespace

uint64_t ParticleSystem::SeedStream() { return g_seedStream; }
void ParticleSystem::SetSeedStream(uint64_t position) { g_seedStream = position; }

void ParticleSystem::TakeSeed() {
    // splitmix64 over the stream: the game's own random source is left to the game's draws.
    uint64_t z = (g_seedStream += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    m_random = z ^ (z >> 31);
    // The xorshift in Random01 cannot leave zero: every later draw would be 0.
    if (m_random == 0) m_random = 1;
}

void ParticleSystem::Awake() {
    // Until its first emission (which takes a seed from the stream) an emitter
    // has a fixed one: making a pooled copy takes nothing from the stream.
    m_random = 0x9E3779B97F4A7C15ull;
    // Sizes the pool before anything spawns, since Spawn does not grow it.
    SetMaxParticles(main.maxParticles);
}

void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Play(false);
}

// Drops the living particles too, so enabling again starts empty.
void ParticleSystem::OnDisable() {
    m_emitting = false;
    m_count = 0;
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime()); }

namespace {
// Every emitter below `o`, depth first, without gathering them into a list.
template <class Fn>
void VisitDescendants(const GameObject* o, Fn& fn) {
    for (GameObject* child : o->Children()) {
        if (ParticleSystem* ps = child->GetComponent<ParticleSystem>()) fn(*ps);
        VisitDescendants(child, fn);
    }
}
}  // namespace

// Starts below this object, so fn is not called for the emitter itself. It already reaches
// emitters at every depth, so callers pass withChildren as false; true would visit the deeper ones
// again.
template <class Fn>
void ParticleSystem::ForEachChild(Fn&& fn) const {
    VisitDescendants(gameObject(), fn);
}

void ParticleSystem::Play(bool withChildren) {
    // A second Play while emitting leaves the clock, seed and burst counters alone, but still goes
    // on to the children.
    if (!m_emitting) {
        TakeSeed();
        m_emitting = true;
        m_time = 0;
        m_rateAccumulator = 0;
        m_burstFired.assign(emission.bursts.size(), 0);
    }
    // Death sub-emitters emit when a particle dies, not with their parent.
    if (withChildren)
        ForEachChild([this](ParticleSystem& ps) {
            for (const auto& sub : subEmittersDeath)
                if (sub.Get() == &ps) return;
            if (ps.gameObject()->activeInHierarchy()) ps.Play(false);
        });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    m_emitting = false;
    // Without clear, the living particles age out in Simulate, and IsAlive stays true until the
    // last is gone.
    if (clear) m_count = 0;
    if (withChildren) ForEachChild([clear](ParticleSystem& ps) { ps.Stop(false, clear); });
}

void ParticleSystem::Clear(bool withChildren) {
    m_count = 0;
    if (withChildren) ForEachChild([](ParticleSystem& ps) { ps.Clear(false); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (m_emitting || m_count > 0) return true;
    bool alive = false;
    if (withChildren) ForEachChild([&alive](const ParticleSystem& ps) { alive = alive || ps.IsAlive(false); });
    return alive;
}

// A negative count becomes 0. The array only grows, so lowering the limit keeps the memory and
// drops the particles at the end of the living range.
void ParticleSystem::SetMaxParticles(int count) {
    main.maxParticles = std::max(0, count);
    if (static_cast<int>(m_particles.size()) < main.maxParticles) m_particles.resize(main.maxParticles);
    m_count = std::min(m_count, main.maxParticles);
}

float ParticleSystem::Random01() {
    // xorshift64*
    m_random ^= m_random >> 12;
    m_random ^= m_random << 25;
    m_random ^= m_random >> 27;
    // The top 24 bits over 2^24 give [0, 1): 1 itself never comes out, so a burst probability of 0
    // always fails its roll.
    return static_cast<float>((m_random * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1u << 24);
}

float ParticleSystem::RandomRange(Vector2 range) { return range.x + (range.y - range.x) * Random01(); }

// Does nothing when the pool is full. The random draws follow a fixed order, so moving one changes
// every particle that comes from a given seed.
void ParticleSystem::Spawn(Vector3 origin, bool originIsWorld) {
    if (m_count >= main.maxParticles || m_count >= static_cast<int>(m_particles.size())) return;
    Particle& p = m_particles[m_count++];
    const bool world = main.simulateInWorldSpace;
    // arc is centred on angle: with angle 90 and arc 60, directions run from 60 to 120 degrees.
    float angle = shape.angle + (Random01() - 0.5f) * shape.arc;
    if (world) angle += transform().RotationZ();
    const Vector3 dir{mathf::Cos(angle * kDegToRad), mathf::Sin(angle * kDegToRad), 0};
    // The square root spreads points evenly over the disc's area; without it they would crowd at
    // the centre.
    const float r = shape.radius * std::sqrt(Random01());
    const float a = Random01() * 360.f * kDegToRad;
    const Vector3 offset{r * mathf::Cos(a), r * mathf::Sin(a), 0};
    Vector3 at = origin;
    if (world && !originIsWorld) at = transform().TransformPoint(origin);
    if (!world && originIsWorld) at = transform().InverseTransformPoint(origin);
    // The offset is added in the simulation space, after origin has been converted to it.
    p.position = at + offset;
    p.velocity = dir * RandomRange(main.startSpeed);
    // The floor keeps the lifetime positive, so the ratio taken in CurrentSize and CurrentColor is
    // defined.
    p.startLifetime = std::max(1e-4f, RandomRange(main.startLifetime));
    p.remainingLifetime = p.startLifetime;
    p.startSize = RandomRange(main.startSize);
    // One draw serves all four channels, so the colour lies on the line between the two start
    // colours.
    const float t = Random01();
    p.startColor = mathf::LerpUnclamped(main.startColor, main.startColor2, t);
    p.rotation = RandomRange(main.startRotation);
    p.angularVelocity = RandomRange(main.angularVelocity);
}

void ParticleSystem::Emit(int count) {
    // A playing emitter goes on with its own sequence; an idle one takes a new seed per call, even
    // when count is 0.
    if (!m_emitting) TakeSeed();
    for (int i = 0; i < count; ++i) Spawn({0, 0, 0}, false);
}

void ParticleSystem::EmitAt(Vector3 worldPosition, int count) {
    if (!m_emitting) TakeSeed();
    for (int i = 0; i < count; ++i) Spawn(worldPosition, true);
}

// Copies as many as fit and returns that number. Positions stay in the simulation space;
// WorldPosition converts them.
int ParticleSystem::GetParticles(std::span<Particle> out) const {
    const int n = std::min(m_count, static_cast<int>(out.size()));
    std::copy_n(m_particles.begin(), n, out.begin());
    return n;
}

// Takes no more than the limit and the pool allow, without growing either, and skips dead entries
// so that the first m_count stay the living ones.
void ParticleSystem::SetParticles(std::span<const Particle> in, int count) {
    count = std::min({count, static_cast<int>(in.size()), main.maxParticles, static_cast<int>(m_particles.size())});
    m_count = 0;
    for (int i = 0; i < count; ++i)
        if (in[i].remainingLifetime > 0) m_particles[m_count++] = in[i];
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return main.simulateInWorldSpace ? p.position : transform().TransformPoint(p.position);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    // Runs from 0 at birth to 1 at death: 0.5 s left of 2 gives 0.75, so sizeOverLifetime (1, 0)
    // leaves a quarter of startSize.
    const float life = p.startLifetime > 0 ? 1.f - p.remainingLifetime / p.startLifetime : 1.f;
    return p.startSize * mathf::LerpUnclamped(sizeOverLifetime.x, sizeOverLifetime.y, std::clamp(life, 0.f, 1.f));
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    const float life = p.startLifetime > 0 ? 1.f - p.remainingLifetime / p.startLifetime : 1.f;
    return Multiply(p.startColor,
                    mathf::LerpUnclamped(colorOverLifetime.start, colorOverLifetime.end, std::clamp(life, 0.f, 1.f)));
}

void ParticleSystem::Simulate(float dt) {
    if (dt > 0) {
        // The living age and move; the dead leave the array in order and set off
        // their death sub-emitters where they died.
        const float damping = std::max(0.f, 1.f - main.drag * dt);
        const Vector3 gravity{0, -kGravity * main.gravityModifier * dt, 0};
        int kept = 0;
        for (int i = 0; i < m_count; ++i) {
            Particle& p = m_particles[i];
            p.remainingLifetime -= dt;
            if (p.remainingLifetime <= 0) {
                if (!subEmittersDeath.empty()) {
                    const Vector3 at = WorldPosition(p);
                    for (auto& sub : subEmittersDeath)
                        if (ParticleSystem* ps = sub.Get(); ps && ps->gameObject()->activeInHierarchy()) {
                            int n = 0;
                            // Only the sub-emitter's burst counts matter here, not their times,
                            // cycles or probability: counts 5 and 3 emit 8, and with no bursts one
                            // particle comes out.
                            for (const Burst& b : ps->emission.bursts) n += b.count;
                            ps->EmitAt(at, n > 0 ? n : 1);
                        }
                }
                continue;
            }
            // damping stops at 0, so strong drag over a long frame halts a particle instead of
            // reversing it. Velocity changes first, so the new speed already counts in this step's
            // move.
            p.velocity = (p.velocity + gravity) * damping;
            p.position += p.velocity * dt;
            p.rotation += p.angularVelocity * dt;
            if (kept != i) m_particles[kept] = p;
            ++kept;
        }
        m_count = kept;
    }
    // Emission comes after ageing, so particles spawned below first move in the next step.
    if (!m_emitting || dt <= 0) return;
    m_time += dt;
    // A one-shot emitter ends its window at duration, so a burst timed after that does not fire
    // even when a long frame overshoots.
    const float window = main.looping ? m_time : std::min(m_time, main.duration);
    m_rateAccumulator += emission.rateOverTime * dt;
    // The fraction is carried over: 25 per second over a 0.1 s step gives 2.5, so two spawn and
    // 0.5 waits.
    while (m_rateAccumulator >= 1) {
        m_rateAccumulator -= 1;
        Spawn({0, 0, 0}, false);
    }
    // The second bound covers bursts added since Play sized m_burstFired; they have no counter
    // until emission starts afresh.
    for (size_t b = 0; b < emission.bursts.size() && b < m_burstFired.size(); ++b) {
        const Burst& burst = emission.bursts[b];
        // Loops so that a long frame catches up on each cycle due: time 0, interval 0.1 and window
        // 0.25 fire for 0, 0.1 and 0.2, if cycles allows three.
        while (m_burstFired[b] < burst.cycles && burst.time + m_burstFired[b] * burst.interval <= window + kTimeSlack) {
            // Counted before the roll, so a failed chance uses up its cycle instead of being tried
            // again.
            ++m_burstFired[b];
            if (burst.probability < 1 && Random01() >= burst.probability) continue;
            for (int i = 0; i < burst.count; ++i) Spawn({0, 0, 0}, false);
        }
    }
    if (m_time + kTimeSlack >= main.duration) {
        if (main.looping && main.duration > 0) {
            // Keeps the overshoot rather than resetting to 0, so loops do not drift: 5.02 with
            // duration 5 goes on from 0.02.
            m_time -= main.duration;
            std::fill(m_burstFired.begin(), m_burstFired.end(), 0);
        } else {
            m_emitting = false;
        }
    }
}

}  // namespace engine
