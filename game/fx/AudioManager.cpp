/*
 * Turns the sound settings into decibel levels on the mixer and starts one-shot effects on pooled
 * players. The static functions work on the registered instance and do nothing without one. Awake
 * fetches the mixer and has to run before Initialize, since levels set without a mixer are
 * dropped. Initialize subscribes to the settings and Release undoes that. The effects switch and
 * the fade both write "SFXVolume", so each new level first kills a running fade.
 */
#include "game/fx/AudioManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameSettingManager.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/SfxPlayer.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(AudioManager);

void AudioManager::VisitFields(engine::Fields& f) {
    BaseComponentSingleton::VisitFields(f);
    f("audioMixer", audioMixer);
}

void AudioManager::Awake() {
    // A component that fails to register stops here and never gets a mixer.
    if (!RegisterSingleton()) return;
    // The mixer is shared with the sources that output to it (the music source,
    // the sound players), through the engine's audio system.
    engine::Engine* engine = engine::Engine::Current();
    if (!engine || audioMixer.empty()) return;
    std::string error;
    m_mixer = engine::AudioSystem::Of(*engine).GetMixer(engine->resources(), audioMixer, &error);
    if (!m_mixer) engine::ReportProblem(gameObject()->name() + ": AudioManager.audioMixer: " + error);
}

// The fade's callbacks hold a raw pointer to this component, so it must not outlive it.
void AudioManager::OnDestroy() { m_sfxVolumeTween.Kill(); }

void AudioManager::Initialize() {
    AudioManager* self = Instance();
    GameSettingManager* settings = GameSettingManager::Instance();
    // A second subscription would overwrite the tokens, and Release could then no longer remove
    // the first one.
    if (!self || !settings || self->m_subscribed) return;
    // The callback looks the instance up at each call instead of capturing `self`, so a change of
    // setting after the manager is gone does nothing.
    self->m_bgmToken = settings->OnChangedBGM.Subscribe([](bool off) {
        if (Instance()) Instance()->OnChangedBGM(off);
    });
    self->m_sfxToken = settings->OnChangedSFX.Subscribe([](bool off) {
        if (Instance()) Instance()->OnChangedSFX(off);
    });
    self->m_subscribed = true;
    // Applies the present switch positions now; the subscriptions only bring later changes.
    self->OnChangedBGM(GameSettingManager::IsOffBGM());
    self->OnChangedSFX(GameSettingManager::IsOffSFX());
}

void AudioManager::Release() {
    AudioManager* self = Instance();
    GameSettingManager* settings = GameSettingManager::Instance();
    if (!self || !settings || !self->m_subscribed) return;
    settings->OnChangedBGM.Unsubscribe(self->m_bgmToken);
    settings->OnChangedSFX.Unsubscribe(self->m_sfxToken);
    self->m_subscribed = false;
}

void AudioManager::OnChangedBGM(bool isOffBGM) { SetMixerParameter("BGMVolume", isOffBGM ? kOffDb : kOnDb); }

void AudioManager::OnChangedSFX(bool isOffSFX) {
    // A switch wins over a fade still running towards another level.
    m_sfxVolumeTween.Kill();
    SetMixerParameter("SFXVolume", isOffSFX ? kOffDb : kOnDb);
}

void AudioManager::SetSFXVolume(float volume, bool useSmoothing) {
    AudioManager* self = Instance();
    if (!self) return;
    // Linear in decibels, not in loudness: 0.25 gives -80 + 20 = -60 dB, 0.5 gives -40 dB, and 1.7
    // is clamped to 1 and gives 0 dB.
    const float db = kOffDb + 80.f * std::clamp(volume, 0.f, 1.f);
    self->m_sfxVolumeTween.Kill();
    if (!useSmoothing) {
        self->SetMixerParameter("SFXVolume", db);
        return;
    }
    // The fade starts from the level the mixer has now, so a call during an earlier fade carries
    // on from there without a jump.
    self->m_sfxVolumeTween =
        engine::Tween::To([self] { return self->GetMixerParameter("SFXVolume"); },
                          [self](float v) { self->SetMixerParameter("SFXVolume", v); }, db, kSfxSmoothing)
            .SetLink(self->gameObject());
}

float AudioManager::GetMixerParameter(const std::string& name) const {
    float db = kOnDb;
    if (m_mixer) m_mixer->GetFloat(name, db);
    return db;
}

void AudioManager::SetMixerParameter(const std::string& name, float value) {
    if (m_mixer) m_mixer->SetFloat(name, value);
}

void AudioManager::NoteStarted(const SfxPlayer& player) {
    // A player without an audio source is still noted, with pitch 1.
    const engine::AudioSource* source = player.audioSource();
    const float pitch = source ? source->pitch : 1.f;
    if (m_played.size() < kRecentKept) {
        m_played.push_back({player.sfxKey, pitch, player.delay});
        return;
    }
    // Full: the oldest entry goes round to the end and takes the new one, in
    // the room its key already has (no allocation per sound once warmed up).
    std::rotate(m_played.begin(), m_played.begin() + 1, m_played.end());
    PlayedSfx& newest = m_played.back();
    newest.key.assign(player.sfxKey);
    newest.pitch = pitch;
    newest.delay = player.delay;
}

void AudioManager::PlaySfx(const std::string& sfxKey, float delay) {
    SfxPlayer* player = nullptr;
    // When the pool has no player to give, the sound is dropped without a message.
    if (!SpawnMaster::TrySpawnComponent("SfxPlayer", {0, 0, 0}, 0.f, player)) return;
    player->Play(sfxKey, delay, nullptr);
}

void AudioManager::PlaySfx(const std::string& sfxKey, float rndPitchMinValue, float rndPitchMaxValue, float delay) {
    SfxPlayer* player = nullptr;
    if (!SpawnMaster::TrySpawnComponent("SfxPlayer", {0, 0, 0}, 0.f, player)) return;
    // The range must be set before Play, so that it is in place when the clip starts.
    player->SetRandomPitch(rndPitchMinValue, rndPitchMaxValue);
    player->Play(sfxKey, delay, nullptr);
}

}  // namespace quorvane
