/*
 * Plays one clip on an audio source and then returns the object to its pool. Play drops what the
 * last use left, then runs a delayed start and a hand-back countdown side by side, both working on
 * the same key, delay and condition fields. A playback ends in DestroySelf, whether the clip is
 * missing, the condition comes true or the time runs out.
 */
#include "game/fx/SfxPlayer.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(SfxPlayer);

void SfxPlayer::VisitFields(engine::Fields& f) { f("m_AudioSource", m_AudioSource); }

// Play leaves the pitch alone, so a value set before it still holds; DestroySelf puts it back to
// 1.
void SfxPlayer::SetRandomPitch(float minValue, float maxValue) {
    if (engine::AudioSource* source = audioSource()) source->SetPitch(engine::Random::Range(minValue, maxValue));
}

void SfxPlayer::Play(const std::string& key, float startDelay, std::function<bool(SfxPlayer*)> condition) {
    // 1. A reused player forgets its previous sound.
    sfxKey = key;
    delay = startDelay;
    skipCondition = std::move(condition);
    // Ends the previous countdown, which would otherwise hand the player back in the middle of the
    // new sound.
    StopAllRoutines();
    // 2. The clip of the key, none when it is not registered.
    const engine::AudioClip* clip = ResourceManager::GetAudioClip(sfxKey);
    engine::AudioSource* source = audioSource();
    if (source) source->SetClip(clip);
    // 3. At once, or after the delay.
    if (delay != 0) StartRoutine(DelayedStart());
    else StartSource();
    // 4. The hand-back countdown starts now, at the call, whatever the delay.
    if (clip && source) StartRoutine(HandBack(clip->length + kTailSeconds));
    else DestroySelf();
}

void SfxPlayer::StartSource() {
    engine::AudioSource* source = audioSource();
    if (!source || !source->clip()) return;
    source->Play();
    if (AudioManager* audio = AudioManager::Instance()) audio->NoteStarted(*this);
}

engine::Routine SfxPlayer::DelayedStart() {
    std::ostringstream seconds;
    seconds << delay;
    engine::Log::Info("<color=blue>Delayed " + seconds.str() + "</color>");
    co_await engine::WaitSeconds{delay};
    StartSource();
}

engine::Routine SfxPlayer::HandBack(float countdown) {
    co_await engine::NextFrame{};
    for (;;) {
        if (skipCondition && skipCondition(this)) {
            DestroySelf();
            co_return;
        }
        countdown -= engine::Time::deltaTime();
        // The negated test also ends the loop for a NaN countdown, for which countdown <= 0 would
        // stay false.
        if (!(countdown > 0)) {
            DestroySelf();
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

void SfxPlayer::DestroySelf() {
    sfxKey.clear();
    skipCondition = nullptr;
    if (engine::AudioSource* source = audioSource()) {
        source->Stop();
        source->SetClip(nullptr);
        source->SetPitch(1.f);
    }
    SpawnMaster::Destroy(gameObject(), kPoolKey);
}

}  // namespace quorvane
