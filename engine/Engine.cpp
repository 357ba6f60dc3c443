#include "engine/Engine.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Fixed steps are counted with this slack so that float frame times do not
// drop a step that is due (six frames of 1/60 s hold exactly five steps).
constexpr double kStepSlack = 1e-6;
}  // namespace

Engine* Engine::Current() { return g_current; }

Engine::Engine(Platform& platform) : m_platform(platform), m_scene(std::make_unique<Scene>()) {
    g_current = this;
    Scene::SetCurrent(m_scene.get());
    Prefs::SetCurrent(&m_prefs);
    ResourceStore::SetCurrent(&m_resources);
    Localization::SetCurrent(&m_localization);
    Platform::SetCurrent(&m_platform);
    Time::Reset();
    Input::Reset();
}

Engine::~Engine() {
    Shutdown();
    if (g_current == this) g_current = nullptr;
    if (Prefs::Current() == &m_prefs) Prefs::SetCurrent(nullptr);
    if (ResourceStore::Current() == &m_resources) ResourceStore::SetCurrent(nullptr);
    if (Localization::Current() == &m_localization) Localization::SetCurrent(nullptr);
    if (Platform::Current() == &m_platform) Platform::SetCurrent(nullptr);
    // A capture set for this run must not outlive it.
    Log::SetSink({});
}

uint64_t Engine::FrameCount() const { return Time::frameCount(); }

int Engine::TakeFixedSteps(double& accumulator, double gameSeconds) {
    accumulator += gameSeconds;
    int steps = 0;
    while (accumulator + kStepSlack >= Time::kFixedStep) {
        accumulator -= Time::kFixedStep;
        ++steps;
    }
    if (accumulator < 0) accumulator = 0;
    return steps;
}

void Engine::RunFrame() {
    // 1. input
    Input::FrameInput input;
    const float realSeconds = m_platform.BeginFrame(input);
    Input::Apply(input);
    Time::BeginFrame(realSeconds);
    m_scene->Routines().BeginFrame(Time::frameCount());
    for (auto& [type, system] : m_systems) system->OnInput();

    // 2. fixed steps on game time
    for (int steps = TakeFixedSteps(m_fixedAccumulator, Time::deltaTime()); steps > 0; --steps) {
        m_scene->RunFixedUpdate();
        for (auto& [type, system] : m_systems) system->OnFixedStep();
    }

    // 3. per-frame steps
    m_scene->RunUpdate();
    // 4. Routines, then late steps
    m_scene->Routines().Tick(Time::frameCount(), Time::deltaTime(), Time::unscaledDeltaTime());
    m_scene->RunLateUpdate();
    // 5. tweens and delayed calls
    for (auto& [type, system] : m_systems) system->OnLateFrame(Time::deltaTime(), Time::unscaledDeltaTime());
    // 6. deferred destruction, then drawing
    m_scene->FlushDestroyed();
    for (auto& [type, system] : m_systems) system->OnRender();
    m_platform.Present();
}

void Engine::Shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    for (auto& [type, system] : m_systems) system->OnShutdown();
    m_scene->Clear();
    m_scene->Routines().Clear();
    m_systems.clear();
}

}  // namespace engine
