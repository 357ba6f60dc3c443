/*
 * Creates the audio system of an engine on first request, hands out mixers from a cache by name,
 * and swaps the sound backend under sources that may already be playing. Shutdown silences the
 * backend but leaves it installed.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Scene.h"

namespace engine {

AudioSystem& AudioSystem::Of(Engine& engine) {
    if (AudioSystem* system = engine.GetSystem<AudioSystem>()) return *system;
    return engine.AddSystem<AudioSystem>(engine);
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend is silenced before it is replaced, so none of its sounds carry on beside
    // those restarted below.
    if (m_backend) m_backend->StopAll();
    m_backend = std::move(backend);
    if (!m_backend) return;
    m_engine.scene().ForEachComponent([](Component* c) {
        if (auto* source = dynamic_cast<AudioSource*>(c); source && source->isPlaying()) source->StartSound();
    });
}

AudioSystem* AudioSystem::Find() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetSystem<AudioSystem>() : nullptr;
}

std::shared_ptr<AudioMixer> AudioSystem::GetMixer(ResourceStore& store, std::string_view name, std::string* error) {
    if (auto found = FindMixer(name)) return found;
    auto mixer = AudioMixer::Load(store, name, error);
    // Only a mixer that loaded is cached, so a failed name is tried again on the next call.
    if (mixer) m_mixers.emplace(std::string(name), mixer);
    return mixer;
}

std::shared_ptr<AudioMixer> AudioSystem::FindMixer(std::string_view name) const {
    auto it = m_mixers.find(name);
    return it == m_mixers.end() ? nullptr : it->second;
}

void AudioSystem::OnShutdown() {
    if (m_backend) m_backend->StopAll();
}

}  // namespace engine
