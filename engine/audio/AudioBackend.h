// The seam between the engine's audio and a platform's sound output. The
// engine keeps every source's state and clock itself; a backend only makes
// the sound. With no backend installed the audio is headless: the same
// sources, timing and mixer state, and nothing is heard.
#pragma once
#include <cstdint>
#include <filesystem>

#include "engine/resources/AudioClip.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts `clip` on `voice` from its beginning. A voice is one AudioSource; a
    // new Start on a sounding voice replaces its sound. `file` is the absolute
    // path of the WAV or OGG; pitch > 0 is the playback-rate factor; gain is
    // linear, 0 silent to 1 (the source's volume times its mixer group chain).
    virtual void Start(uint32_t voice, const AudioClip& clip, const std::filesystem::path& file, float pitch,
                       float gain, bool loop) = 0;
    virtual void Stop(uint32_t voice) = 0;
    // The pitch or gain of a sounding voice changed (a mixer parameter moved).
    virtual void SetVoice(uint32_t voice, float pitch, float gain) = 0;
    // Silences every voice (at shutdown).
    virtual void StopAll() = 0;
};

}  // namespace engine
