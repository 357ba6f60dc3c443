#include "game/fx/Fx_OneTime.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/data/SpawnMaster.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(Fx_OneTime);

void Fx_OneTime::VisitFields(engine::Fields& f) {
    Fx_Base::VisitFields(f);
    f("mainPs", mainPs);
    f("audioSource", audioSource);
    f("sfxKey", sfxKey);
    f("startDelay", startDelay);
    f("duration", duration);
    f("destroyDelay", destroyDelay);
}

void Fx_OneTime::Play() {
    gameObject()->SetActive(true);
    if (IsRunning(playingEtor)) return;
    ++playCount;
    playingEtor = StartRoutine(Playing());
}

void Fx_OneTime::Stop() {
    if (IsRunning(playingEtor)) StopRoutine(playingEtor);
    playingEtor = {};
    isEmitting = false;
    if (engine::ParticleSystem* ps = MainPs()) ps->Stop();
}

void Fx_OneTime::DestroySelf() { StartRoutine(DestroyingSelf()); }

engine::Routine Fx_OneTime::WaitSkippable(float seconds) {
    // Tested each frame from the frame after the start; the skip condition ends it at once.
    float remain = seconds;
    for (;;) {
        co_await engine::NextFrame{};
        if (skipCondition && skipCondition(this)) co_return;
        remain -= engine::Time::deltaTime();
        if (!(remain > 0)) co_return;
    }
}

engine::Routine Fx_OneTime::Playing() {
    // 1. The effect's own sound, if it has one.
    isEmitting = false;
    if (engine::AudioSource* source = AudioSource()) source->Play();
    // 2. The start delay.
    co_await WaitSkippable(startDelay);
    // 3. The particles start.
    isEmitting = true;
    if (engine::ParticleSystem* ps = MainPs()) ps->Play();
    // 4. The effect runs.
    co_await WaitSkippable(duration);
    // 5. Done: back to the pool after the destroy delay.
    isEmitting = false;
    playingEtor = {};
    DestroySelf();
}

engine::Routine Fx_OneTime::DestroyingSelf() {
    co_await engine::WaitSeconds{destroyDelay};
    SpawnMaster::Destroy(gameObject(), templateKey);
}

}  // namespace quorvane
