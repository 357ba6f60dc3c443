#include "game/fx/AudioManager.h"

#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/core/GameSettingManager.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(AudioManager);

void AudioManager::Initialize() {
    AudioManager* self = Instance();
    GameSettingManager* settings = GameSettingManager::Instance();
    if (!self || !settings || self->m_subscribed) return;
    self->m_bgmToken = settings->OnChangedBGM.Subscribe([](bool off) { if (Instance()) Instance()->OnChangedBGM(off); });
    self->m_sfxToken = settings->OnChangedSFX.Subscribe([](bool off) { if (Instance()) Instance()->OnChangedSFX(off); });
    self->m_subscribed = true;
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
void AudioManager::OnChangedSFX(bool isOffSFX) { SetMixerParameter("SFXVolume", isOffSFX ? kOffDb : kOnDb); }

float AudioManager::GetMixerParameter(const std::string& name) const {
    auto it = m_mixer.find(name);
    return it == m_mixer.end() ? kOnDb : it->second;
}

// The pooled sound players come with the audio subsystem; until then a sound
// effect is recorded, with the pitch drawn as the player would draw it. Only
// the most recent ones are kept, so a long run does not grow without bound.
constexpr size_t kPlayedKept = 256;

void AudioManager::Remember(PlayedSfx played) {
    if (m_played.size() >= kPlayedKept) m_played.erase(m_played.begin());
    m_played.push_back(std::move(played));
}

void AudioManager::PlaySfx(const std::string& sfxKey, float delay) {
    if (AudioManager* self = Instance()) self->Remember({sfxKey, 1.f, delay});
}

void AudioManager::PlaySfx(const std::string& sfxKey, float rndPitchMinValue, float rndPitchMaxValue, float delay) {
    AudioManager* self = Instance();
    if (!self) return;
    const float pitch = engine::Random::Range(rndPitchMinValue, rndPitchMaxValue);
    self->Remember({sfxKey, pitch, delay});
}

}  // namespace quorvane
