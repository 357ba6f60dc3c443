/*
 * Attaches one audio system to an engine on demand and keeps loaded mixers by name, so that
 * repeated requests share one object.
 */
#include "engine/audio/AudioSystem.h"

namespace engine {

AudioSystem& AudioSystem::Of(Engine& engine) {
    if (AudioSystem* system = engine.GetSystem<AudioSystem>()) return *system;
    return engine.AddSystem<AudioSystem>();
}

AudioSystem* AudioSystem::Find() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetSystem<AudioSystem>() : nullptr;
}

std::shared_ptr<AudioMixer> AudioSystem::GetMixer(ResourceStore& store, std::string_view name, std::string* error) {
    if (auto found = FindMixer(name)) return found;
    auto mixer = AudioMixer::Load(store, name, error);
    // Only a successful load is stored, so a name that failed goes through the loader again on the
    // next request.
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
