// The audio of one engine run: the mixers (loaded once by asset name), the
// backend that makes the sound (none: headless, silent) and the voice ids of
// the sources. Sources keep their own clock, so timing is the same with and
// without a backend.
//
//   engine::AudioSystem::Of(engine).SetBackend(std::make_unique<SdlAudioBackend>());
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

class AudioSystem : public System {
public:
    // The audio system of `engine`, added when it has none. Call it outside the
    // frame loop (at start-up or scene load): adding a system mid-frame is not allowed.
    static AudioSystem& Of(Engine& engine);
    // The current engine's audio system, or nullptr.
    static AudioSystem* Find();

    explicit AudioSystem(Engine& engine) : m_engine(engine) {}

    // Installs the backend that makes the sound. Sources that are playing
    // already (the scene's music, started as the scene came up) start their
    // sound on it at once, so the order in which a run attaches its backend
    // and loads its scene changes nothing that is heard.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* Backend() const { return m_backend.get(); }

    // The mixer asset `name` (loaded on first use); nullptr with `error` when it does not load.
    std::shared_ptr<AudioMixer> GetMixer(ResourceStore& store, std::string_view name, std::string* error);
    // An already loaded mixer, or nullptr.
    std::shared_ptr<AudioMixer> FindMixer(std::string_view name) const;

    uint32_t NewVoice() { return ++m_lastVoice; }

    void OnShutdown() override;

private:
    Engine& m_engine;
    std::unique_ptr<AudioBackend> m_backend;
    std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>> m_mixers;
    uint32_t m_lastVoice = 0;
};

}  // namespace engine
