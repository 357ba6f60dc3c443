// A one-time effect (a hit, a death, a boss appearing): plays once where it
// was put, after startDelay, for duration seconds of game time, then hands
// itself back to the pool after destroyDelay.
#pragma once
#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "game/fx/Fx_Base.h"

namespace quorvane {

class Fx_OneTime : public Fx_Base {
public:
    // Designer-set.
    engine::Ref<engine::ParticleSystem> mainPs;
    engine::Ref<engine::AudioSource> audioSource;  // optional
    std::string sfxKey;
    float startDelay = 0;
    float duration = 0.5f;
    float destroyDelay = 0;
    // When set and true, ends the current wait at once.
    std::function<bool(Fx_OneTime*)> skipCondition;

    engine::ParticleSystem* MainPs() const { return mainPs.Get(); }
    engine::AudioSource* AudioSource() const { return audioSource.Get(); }
    const std::string& SfxKey() const { return sfxKey; }
    bool IsPlaying() const { return IsRunning(playingEtor); }
    // Whether the particles have been started in this play.
    bool IsEmitting() const { return isEmitting; }
    int PlayCount() const { return playCount; }

    // Switches the object on and starts the play Routine unless it runs already.
    void Play() override;
    // Stops the play Routine and the particles; nothing is handed back.
    void Stop() override;
    // After destroyDelay seconds of game time, hands the object back to the pool.
    void DestroySelf() override;

    void VisitFields(engine::Fields& f) override;

private:
    engine::Routine Playing();
    engine::Routine DestroyingSelf();
    engine::Routine WaitSkippable(float seconds);
    engine::RoutineHandle playingEtor;
    bool isEmitting = false;
    int playCount = 0;
};

}  // namespace quorvane
