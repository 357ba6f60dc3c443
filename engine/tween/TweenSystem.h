// Advances every tween, sequence and delayed call once per frame (after the
// Routines): game-time ones by the scaled frame time, real-time ones by the
// real frame time. Add one to the engine:
//
//   engine.AddSystem<engine::TweenSystem>();
//
// The tween API (engine/tween/Tween.h) finds it through Current(); with none,
// that API answers none handles. At shutdown every tween is dropped without
// running its callbacks.
#pragma once
#include <memory>

#include "engine/Engine.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenSystem : public System {
public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // The last one made, until it is destroyed.
    static TweenSystem* Current();

    void OnLateFrame(float deltaTime, float unscaledDeltaTime) override;
    void OnShutdown() override;

    void KillAll(bool complete = false);
    int Kill(ObjectRef target, bool complete = false);
    int ActiveCount() const;

    // Internal to the tween module.
    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
