/*
 * Plays voices on SDL_mixer channels. Start turns a file and pitch into a cached chunk, makes room
 * among the voices of that file, plays the chunk and records the channel in two maps, voice to
 * channel and channel to voice; Stop and SetVoice find their channel through both. The mixed
 * output passes through LimitMix, which SDL_mixer calls on the audio thread.
 */
#include "engine/backends/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kMixChannels = 48;
constexpr int kStolenVoiceFadeMs = 30;  // short enough to make room, long enough not to click
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = std::string("SDL audio does not start: ") + SDL_GetError();
        return nullptr;
    }
    // Mixed in floating point, so a sum above full scale is still whole when the limiter sees it.
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        if (why) *why = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kMixChannels);
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    // The device may run at another rate or channel count than asked for, so the actual values are
    // read back. LimitMix reads the stream as floats, so it is installed only when the format is
    // float.
    Mix_QuerySpec(&audio->m_frequency, &audio->m_format, &audio->m_channels);
    if (audio->m_format == AUDIO_F32SYS) {
        audio->m_limiter = std::make_unique<SoftLimiter>(audio->m_frequency);
        // The callback keeps this raw pointer, so the object must stay at its address until the
        // destructor removes the hook.
        Mix_SetPostMix(&SdlAudio::LimitMix, audio.get());
    }
    return audio;
}

void SdlAudio::LimitMix(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(audio->m_channels);
    if (!audio->m_limiter || frameBytes == 0 || len <= 0) return;
    audio->m_limiter->Process(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / frameBytes,
                              audio->m_channels);
}

SdlAudio::~SdlAudio() {
    // Removed first, so the audio thread can no longer reach the limiter or this object while they
    // are torn down.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    std::set<Mix_Chunk*> chunks;  // a pitch that could not be converted shares the plain chunk
    for (auto& [key, chunk] : m_chunks)
        if (chunk) chunks.insert(chunk);
    for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Chunk(const std::filesystem::path& file, float pitch) {
    // Pitches are keyed in hundredths, so 1.001 and 1 share a chunk, and are held between 0.1 and
    // 4.
    const int hundredths = std::clamp(static_cast<int>(std::lround(pitch * 100)), 10, 400);
    const auto key = std::make_pair(file.string(), hundredths);
    if (auto it = m_chunks.find(key); it != m_chunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (hundredths == 100) {
        chunk = Mix_LoadWAV(file.string().c_str());
        if (!chunk) ReportProblem(file.string() + ": cannot be played: " + Mix_GetError());
    } else if (Mix_Chunk* plain = Chunk(file, 1)) {
        // Played faster or slower: the decoded sound taken as if recorded at a
        // rate `pitch` times the device's, converted back to the device's rate.
        SDL_AudioCVT cvt;
        // At pitch 1.5 on a 44100 Hz device the assumed source rate is 66150, so the conversion
        // leaves about two thirds of the samples and the sound comes out shorter and higher.
        const int from = static_cast<int>(std::lround(m_frequency * hundredths / 100.0));
        if (SDL_BuildAudioCVT(&cvt, m_format, static_cast<Uint8>(m_channels), from, m_format,
                              static_cast<Uint8>(m_channels), m_frequency) >= 0) {
            cvt.len = static_cast<int>(plain->alen);
            cvt.buf = static_cast<Uint8*>(
                SDL_malloc(static_cast<size_t>(cvt.len) * static_cast<size_t>(std::max(cvt.len_mult, 1))));
            if (cvt.buf) {
                SDL_memcpy(cvt.buf, plain->abuf, plain->alen);
                if (SDL_ConvertAudio(&cvt) == 0) chunk = Mix_QuickLoad_RAW(cvt.buf, static_cast<Uint32>(cvt.len_cvt));
                if (!chunk) SDL_free(cvt.buf);
            }
        }
        if (!chunk) chunk = plain;  // at its own pitch rather than not at all
        else chunk->allocated = 1;  // Mix_FreeChunk frees the converted samples too
    }
    // A null is kept as well, so an unreadable file is opened and reported just once.
    m_chunks[key] = chunk;
    return chunk;
}

int SdlAudio::ChannelOf(uint32_t voice) const {
    auto it = m_voiceChannel.find(voice);
    if (it == m_voiceChannel.end()) return -1;
    auto use = m_channelUse.find(it->second);
    // A finished voice's channel may since have gone to another voice. The channel's own record
    // must still name this one, or a late Stop would cut off the other voice's sound.
    return use != m_channelUse.end() && use->second.voice == voice ? it->second : -1;
}

void SdlAudio::CapVoicesOf(const std::string& file) {
    int count = 0, oldest = -1;
    uint64_t oldestOrder = 0;
    for (const auto& [channel, use] : m_channelUse) {
        if (use.file != file || !Mix_Playing(channel)) continue;
        ++count;
        if (oldest < 0 || use.order < oldestOrder) oldest = channel, oldestOrder = use.order;
    }
    if (count < kVoicesPerClip || oldest < 0) return;
    // The fading voice is forgotten at once: a later Stop or SetVoice for it finds no channel, and
    // it no longer counts towards the cap while it fades.
    Mix_FadeOutChannel(oldest, kStolenVoiceFadeMs);
    m_voiceChannel.erase(m_channelUse[oldest].voice);
    m_channelUse.erase(oldest);
}

void SdlAudio::Start(uint32_t voice, const AudioClip&, const std::filesystem::path& file, float pitch, float gain,
                     bool loop) {
    // A voice that restarts gives up its old channel first, so it neither sounds twice nor counts
    // against its own file's cap.
    Stop(voice);
    Mix_Chunk* chunk = Chunk(file, pitch > 0 ? pitch : 1);
    if (!chunk) return;
    CapVoicesOf(file.string());
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return;  // every channel busy: this sound is dropped, as a phone's mixer would
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME)));
    m_voiceChannel[voice] = channel;
    m_channelUse[channel] = {voice, file.string(), ++m_starts};
}

void SdlAudio::Stop(uint32_t voice) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) {
        Mix_HaltChannel(channel);
        m_channelUse.erase(channel);
    }
    m_voiceChannel.erase(voice);
}

// Only the gain can change while a voice sounds; the pitch is already built into the chunk that
// Start chose.
void SdlAudio::SetVoice(uint32_t voice, float, float gain) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

void SdlAudio::StopAll() {
    Mix_HaltChannel(-1);
    m_voiceChannel.clear();
    m_channelUse.clear();
}

}  // namespace engine
