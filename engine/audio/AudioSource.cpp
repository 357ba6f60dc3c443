/*
 * Plays one clip at a time by keeping its own playing flag and clock, and passes starts, stops and
 * gain changes to the audio backend when there is one. Waking loads the clip and finds the mixer
 * group; playing resets the clock and starts the sound; the late update then moves the clock on
 * and decides when the clip has ended. Nothing is read back from the backend, so a source without
 * one runs through the same states.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource);

void AudioSource::VisitFields(Fields& f) {
    f("clip", clipName);
    f("outputAudioMixerGroup", outputAudioMixerGroup);
    f("pitch", pitch);
    f("volume", volume);
    f("loop", loop);
    f("playOnAwake", playOnAwake);
}

void AudioSource::Awake() {
    ResourceStore* store = ResourceStore::Current();
    if (!clipName.empty() && store) {
        std::string error;
        m_ownClip = AudioClip::Load(*store, clipName, &error);
        // m_clip is a plain pointer into what m_ownClip holds, so m_ownClip must live as long as
        // m_clip points there.
        if (m_ownClip) m_clip = m_ownClip.get();
        else m_problem = gameObject()->name() + ": AudioSource.clip: " + error;
    }
    ResolveOutput();
    if (!m_problem.empty()) ReportProblem(m_problem);
}

// Ends with either a mixer and a valid group in it, or no mixer and group -1, in which case the
// source is heard at its own volume alone.
void AudioSource::ResolveOutput() {
    m_mixer.reset();
    m_group = -1;
    if (outputAudioMixerGroup.empty()) return;
    // Split at the last slash, as asset names may contain slashes: "Audio/GameMixer/Music" is
    // group "Music" of "Audio/GameMixer".
    const size_t slash = outputAudioMixerGroup.rfind('/');
    const std::string where = gameObject()->name() + ": AudioSource.outputAudioMixerGroup: ";
    if (slash == std::string::npos || slash == 0 || slash + 1 == outputAudioMixerGroup.size()) {
        m_problem = where + "expected \"<mixer asset>/<group>\", not \"" + outputAudioMixerGroup + "\"";
        return;
    }
    AudioSystem* system = AudioSystem::Find();
    ResourceStore* store = ResourceStore::Current();
    if (!system || !store) return;  // no audio in this run: the source plays silently
    std::string error;
    m_mixer = system->GetMixer(*store, outputAudioMixerGroup.substr(0, slash), &error);
    if (!m_mixer) {
        m_problem = where + error;
        return;
    }
    m_group = m_mixer->FindGroup(outputAudioMixerGroup.substr(slash + 1));
    if (m_group < 0) {
        m_problem = where + "the mixer has no group \"" + outputAudioMixerGroup.substr(slash + 1) + "\"";
        m_mixer.reset();
    }
}

// Setting the same clip leaves it playing; another one, or null, stops the sound and does not
// start the new clip.
void AudioSource::SetClip(const AudioClip* clip) {
    if (m_playing && clip != m_clip) Stop();
    m_clip = clip;
}

void AudioSource::SetPitch(float value) {
    pitch = value;
    if (m_playing && m_voice)
        if (AudioSystem* system = AudioSystem::Find(); system && system->Backend())
            system->Backend()->SetVoice(m_voice, pitch, EffectiveGain());
}

// Volume is held to 0..1 before the mixer applies: 0.5 into a group at -20 dB gives 0.05.
float AudioSource::EffectiveGain() const {
    const float v = volume < 0 ? 0.f : volume > 1 ? 1.f : volume;
    return m_mixer ? v * m_mixer->GroupGain(m_group) : v;
}

void AudioSource::Play() {
    if (!m_clip) return;
    if (m_playing) Stop();
    m_playing = true;
    m_time = 0;
    m_startFrame = Time::frameCount();
    StartSound();
}

void AudioSource::StartSound() {
    AudioSystem* system = AudioSystem::Find();
    if (!m_playing || !m_clip || !system || !system->Backend()) return;
    // Voice 0 means none yet; a number once taken is kept for later plays.
    if (m_voice == 0) m_voice = system->NewVoice();
    m_sentGain = EffectiveGain();
    m_mixerRevision = m_mixer ? m_mixer->Revision() : 0;
    ResourceStore* store = ResourceStore::Current();
    const std::filesystem::path file = store ? store->Root() / m_clip->file : std::filesystem::path(m_clip->file);
    system->Backend()->Start(m_voice, *m_clip, file, pitch, m_sentGain, loop);
}

// Keeps m_time where it stood; only Play sets it back to zero.
void AudioSource::Stop() {
    if (!m_playing) return;
    m_playing = false;
    if (m_voice == 0) return;
    if (AudioSystem* system = AudioSystem::Find(); system && system->Backend()) system->Backend()->Stop(m_voice);
}

// Runs at every enabling, so a source switched off and on again restarts from the beginning.
void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::LateUpdate() {
    if (!m_playing) return;
    // A mixer parameter moved (a switch, a fade): the backend hears the new gain.
    if (m_mixer && m_mixer->Revision() != m_mixerRevision) {
        m_mixerRevision = m_mixer->Revision();
        const float gain = EffectiveGain();
        // The revision moves for any group of the mixer, so this source's gain may well be
        // unchanged.
        if (gain != m_sentGain && m_voice)
            if (AudioSystem* system = AudioSystem::Find(); system && system->Backend()) {
                system->Backend()->SetVoice(m_voice, pitch, gain);
                m_sentGain = gain;
            }
    }
    if (Time::frameCount() == m_startFrame) return;  // the frame it started in counts from zero
    const float length = m_clip ? m_clip->length : 0.f;
    // Unscaled time keeps the clock independent of the game's time scale. At pitch 2, half a
    // second moves it one second through the clip.
    m_time += Time::unscaledDeltaTime() * std::fabs(pitch);
    if (m_time < length) return;
    if (loop && length > 0) {
        // Keeps the overshoot: 2.1 s into a 2 s clip becomes 0.1 s. The length test above avoids a
        // division by zero, so an empty clip ends even when looping.
        m_time = std::fmod(m_time, length);
        return;
    }
    m_time = length;
    m_playing = false;  // the clip ran out; the backend's sound ends on its own
}

}  // namespace engine
