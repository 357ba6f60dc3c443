// The sound switch-board: sets the music and effects volumes of the game's
// mixer from the sound settings, and plays one-shot sound effects for the rest
// of the game through pooled sound players ("SfxPlayer").
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "game/core/BaseSingleton.h"

namespace quorvane {

class SfxPlayer;

class AudioManager : public BaseComponentSingleton<AudioManager> {
public:
    // Mixer volume parameters in decibels: 0 is on, -80 is off.
    static constexpr float kOnDb = 0.f;
    static constexpr float kOffDb = -80.f;
    // How long SetSFXVolume's smoothing takes, in seconds.
    static constexpr float kSfxSmoothing = 1.5f;
    // The sound effects remembered as started (state.audio.recent).
    static constexpr size_t kRecentKept = 32;

    // Designer-set: the mixer asset, exposing "BGMVolume" and "SFXVolume".
    std::string audioMixer = "Audio/GameMixer";
    engine::AudioMixer* AudioMixer() const { return m_mixer.get(); }

    static void Initialize();
    static void Release();
    void OnChangedBGM(bool isOffBGM);
    void OnChangedSFX(bool isOffSFX);
    // "SFXVolume" := -80 + 80 x volume (volume clamped to [0, 1]); with smoothing
    // tweened there over 1.5 s instead.
    static void SetSFXVolume(float volume, bool useSmoothing);

    static void PlaySfx(const std::string& sfxKey, float delay = 0);
    static void PlaySfx(const std::string& sfxKey, float rndPitchMinValue, float rndPitchMaxValue, float delay);

    // The mixer's exposed parameters ("BGMVolume", "SFXVolume"); 0 dB for one the mixer lacks.
    float GetMixerParameter(const std::string& name) const;
    void SetMixerParameter(const std::string& name, float value);

    // The sound effects started (a delayed one when it starts), oldest first: the last 32.
    struct PlayedSfx {
        std::string key;
        float pitch;
        float delay;
    };
    const std::vector<PlayedSfx>& Played() const { return m_played; }
    void ClearPlayed() { m_played.clear(); }
    // Called by a sound player when its clip starts.
    void NoteStarted(const SfxPlayer& player);

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<engine::AudioMixer> m_mixer;
    engine::Tween m_sfxVolumeTween;
    std::vector<PlayedSfx> m_played;
    engine::Event<bool>::Token m_bgmToken = 0;
    engine::Event<bool>::Token m_sfxToken = 0;
    bool m_subscribed = false;
};

}  // namespace quorvane
