// The sound switch-board: sets the music and effects volumes of the mixer from
// the sound settings, and plays one-shot sound effects for the rest of the game.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/core/BaseSingleton.h"

namespace quorvane {

class AudioManager : public BaseComponentSingleton<AudioManager> {
public:
    // Mixer volume parameters in decibels: 0 is on, -80 is off.
    static constexpr float kOnDb = 0.f;
    static constexpr float kOffDb = -80.f;

    static void Initialize();
    static void Release();
    void OnChangedBGM(bool isOffBGM);
    void OnChangedSFX(bool isOffSFX);

    static void PlaySfx(const std::string& sfxKey, float delay = 0);
    static void PlaySfx(const std::string& sfxKey, float rndPitchMinValue, float rndPitchMaxValue, float delay);

    // The mixer's exposed parameters ("BGMVolume", "SFXVolume").
    float GetMixerParameter(const std::string& name) const;
    void SetMixerParameter(const std::string& name, float value) { m_mixer[name] = value; }

    // The sound effects asked for, oldest first (the most recent 256).
    struct PlayedSfx {
        std::string key;
        float pitch;
        float delay;
    };
    const std::vector<PlayedSfx>& Played() const { return m_played; }
    void ClearPlayed() { m_played.clear(); }

private:
    void Remember(PlayedSfx played);
    std::map<std::string, float> m_mixer{{"BGMVolume", kOnDb}, {"SFXVolume", kOnDb}};
    std::vector<PlayedSfx> m_played;
    engine::Event<bool>::Token m_bgmToken = 0;
    engine::Event<bool>::Token m_sfxToken = 0;
    bool m_subscribed = false;
};

}  // namespace quorvane
