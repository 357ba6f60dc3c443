// Sound output through SDL_mixer behind the engine's audio seam
// (engine/audio/AudioBackend.h): one mixer channel per sounding voice, each
// sound file decoded once and kept, gains as channel volumes, a pitch other
// than 1 played from a copy resampled once for that pitch. With no audio
// device (a server, a container) Open answers none and the game plays silently.
//
// The mix never clips: at most kVoicesPerClip voices of one sound file sound
// at once (a new one takes the place of the oldest, which fades out quickly),
// and the master mix, made in floating point, passes a peak limiter
// (engine/audio/SoftLimiter.h) before it reaches the device.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoftLimiter.h"

namespace engine {

class SdlAudio : public AudioBackend {
public:
    static constexpr int kVoicesPerClip = 4;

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
    // Makes room for one more voice of `file` when kVoicesPerClip of it sound already.
    void CapVoicesOf(const std::string& file);
    static void LimitMix(void* self, Uint8* stream, int len);

    struct ChannelUse {
        uint32_t voice = 0;
        std::string file;
        uint64_t order = 0;  // when it was started, counted in starts
    };
    std::map<std::pair<std::string, int>, Mix_Chunk*> m_chunks;  // by file and pitch in hundredths
    std::map<uint32_t, int> m_voiceChannel;
    std::map<int, ChannelUse> m_channelUse;
    uint64_t m_starts = 0;
    std::unique_ptr<SoftLimiter> m_limiter;  // touched by the audio thread only, once installed
    int m_frequency = 0;
    Uint16 m_format = 0;
    int m_channels = 0;
};

}  // namespace engine
