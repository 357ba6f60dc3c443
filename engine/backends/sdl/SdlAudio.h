// Sound output through SDL_mixer behind the engine's audio seam
// (engine/audio/AudioBackend.h): one mixer channel per sounding voice, each
// sound file decoded once and kept, gains as channel volumes, a pitch other
// than 1 played from a copy resampled once for that pitch. With no audio
// device (a server, a container) Open answers none and the game plays silently.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudio : public AudioBackend {
public:
    // The device opened, or none with `why` when there is no audio output.
    static std::unique_ptr<SdlAudio> Open(std::string* why);
    ~SdlAudio() override;

    void Start(uint32_t voice, const AudioClip& clip, const std::filesystem::path& file, float pitch, float gain,
               bool loop) override;
    void Stop(uint32_t voice) override;
    void SetVoice(uint32_t voice, float pitch, float gain) override;
    void StopAll() override;

private:
    SdlAudio() = default;
    Mix_Chunk* Chunk(const std::filesystem::path& file, float pitch);
    int ChannelOf(uint32_t voice) const;

    std::map<std::pair<std::string, int>, Mix_Chunk*> m_chunks;  // by file and pitch in hundredths
    std::map<uint32_t, int> m_voiceChannel;
    std::map<int, uint32_t> m_channelVoice;
    int m_frequency = 0;
    Uint16 m_format = 0;
    int m_channels = 0;
};

}  // namespace engine
