// The engine: owns the scene, the stored preferences, the resource store and
// the localization terms of one run, and runs the frame loop.
//
// One frame, in this order:
//   1. input is polled; systems' OnInput (the UI's pointer events)
//   2. fixed steps: game time accumulates; for each 0.02 s it holds: every
//      active component's FixedUpdate (Start first where due), then
//      systems' OnFixedStep (contacts)
//   3. Update of active components (Start first where due)
//   4. Routines are resumed; then LateUpdate
//   5. systems' OnLateFrame (tweens and delayed calls)
//   6. deferred destruction; systems' OnRender
#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/localization/Localization.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Scene.h"

namespace engine {

// A piece of the engine that takes part in the frame (tweens, physics, UI, rendering).
class System {
public:
    virtual ~System() = default;
    virtual void OnInput() {}
    virtual void OnFixedStep() {}
    virtual void OnLateFrame(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
    virtual void OnRender() {}
    // Called before the scene is cleared at shutdown.
    virtual void OnShutdown() {}
};

class Engine {
public:
    explicit Engine(Platform& platform);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    Platform& platform() { return m_platform; }
    Scene& scene() { return *m_scene; }
    Prefs& prefs() { return m_prefs; }
    ResourceStore& resources() { return m_resources; }
    Localization& localization() { return m_localization; }

    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        m_systems.push_back({std::type_index(typeid(T)), std::move(system)});
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& [type, system] : m_systems)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(system.get());
        return nullptr;
    }

    void RunFrame();
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) RunFrame();
    }
    uint64_t FrameCount() const;
    // Game time carried over towards the next fixed step.
    double FixedAccumulator() const { return m_fixedAccumulator; }
    // Sets that carry (a replay starts its game with the recorded one's). 0 to one step.
    void SetFixedAccumulator(double seconds) { m_fixedAccumulator = seconds; }
    // Adds a frame's game time to `accumulator` and answers how many fixed
    // steps it makes due, taking their time off (the rule every frame follows).
    static int TakeFixedSteps(double& accumulator, double gameSeconds);
    // Destroys the scene (components' OnDestroy run), then drops the systems.
    void Shutdown();

private:
    Platform& m_platform;
    std::unique_ptr<Scene> m_scene;
    Prefs m_prefs;
    ResourceStore m_resources;
    Localization m_localization;
    std::vector<std::pair<std::type_index, std::unique_ptr<System>>> m_systems;
    double m_fixedAccumulator = 0;
    bool m_shutDown = false;
};

}  // namespace engine
