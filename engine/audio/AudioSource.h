// A sound source on a scene object: plays one clip at a pitch, once or looping,
// through a group of a mixer. The source keeps its own clock: it plays for the
// clip's length divided by the pitch, in real time (a paused game clock does
// not pause sounds), and reads as playing until then. It stops when its object
// is switched off.
//
// Designer fields: "clip" (a sound asset name, loaded at creation; optional),
// "outputAudioMixerGroup" ("Audio/GameMixer/SFX": the mixer asset, then the
// group), "pitch", "volume" (linear 0..1), "loop", "playOnAwake" (plays each
// time the object is switched on).
#pragma once
#include <memory>
#include <string>

#include "engine/resources/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioMixer;

class AudioSource : public Component {
public:
    std::string clipName;
    std::string outputAudioMixerGroup;
    float pitch = 1;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    // The clip to play; the caller keeps it alive (the resource catalogue does).
    void SetClip(const AudioClip* clip);
    const AudioClip* clip() const { return m_clip; }
    void SetPitch(float value);

    // Starts the clip from its beginning; nothing without a clip.
    void Play();
    void Stop();
    // Starts the sound of a playing source on the backend from the clip's
    // beginning, keeping the source's own clock (for a backend installed while
    // the source plays). Nothing without a backend or when not playing.
    void StartSound();
    bool isPlaying() const { return m_playing; }
    // Seconds of the clip played so far.
    float time() const { return m_time; }
    // The linear gain the source is heard at: volume times its group chain.
    float EffectiveGain() const;
    // Problems with the designer fields found at creation, else empty.
    const std::string& Problem() const { return m_problem; }

    void VisitFields(Fields& f) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ResolveOutput();
    const AudioClip* m_clip = nullptr;
    std::shared_ptr<const AudioClip> m_ownClip;  // the designer-set clip
    std::shared_ptr<AudioMixer> m_mixer;
    int m_group = -1;
    uint32_t m_voice = 0;
    bool m_playing = false;
    float m_time = 0;
    uint64_t m_startFrame = 0;
    uint64_t m_mixerRevision = 0;
    float m_sentGain = -1;
    std::string m_problem;
};

}  // namespace engine
