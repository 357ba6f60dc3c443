// The catalogue through which the game finds its assets by key: object
// templates, audio clips, sprites and materials. At creation every
// TemplateCollection, SpriteCollection and MaterialCollection of the store and
// every GenericCollection under "AudioClipCollection" is loaded, in the
// store's order, and merged into one map per kind. Afterwards every lookup is
// a map lookup; nothing is loaded on demand.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/AudioClip.h"
#include "engine/resources/Material.h"
#include "engine/resources/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "game/core/BaseSingleton.h"
#include "game/data/OrderedDictionary.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

class ResourceManager : public BaseSingleton<ResourceManager> {
public:
    static constexpr const char* kAudioClipFolder = "AudioClipCollection";
    static constexpr const char* kSpriteGrayScale = "SpriteGrayScale";

    template <class T>
    using Map = OrderedDictionary<std::shared_ptr<const T>>;

    // The four maps; none before Initialize and after Release.
    std::unique_ptr<Map<engine::Template>> templates;
    std::unique_ptr<Map<engine::AudioClip>> audioClips;
    std::unique_ptr<Map<engine::Sprite>> sprites;
    std::unique_ptr<Map<engine::Material>> materials;

    bool TryGetTemplate(const std::string& key, const engine::Template*& tmpl) const;
    // The template's root component of kind T: one made from the template's
    // designer fields (its references to objects of the tree read as none).
    // False with nullptr when the key is absent or the root has no such component.
    template <class T>
    bool TryGetTemplate(const std::string& key, const T*& component) const {
        component = nullptr;
        auto it = m_prototypes.find(key);
        if (it == m_prototypes.end()) return false;
        for (const auto& c : it->second)
            if (auto* t = dynamic_cast<const T*>(c.get())) {
                component = t;
                return true;
            }
        return false;
    }
    // The template keys in registration order; empty when the map is absent.
    std::vector<std::string> GetTemplateKeyCollection() const;

    bool TryGetAudioClip(const std::string& key, const engine::AudioClip*& audioClip) const;
    // The clip, or nullptr when absent (or when no catalogue exists).
    static const engine::AudioClip* GetAudioClip(const std::string& key);
    bool TryGetSprite(const std::string& key, const engine::Sprite*& sprite) const;
    const engine::Sprite* GetSprite(const std::string& key) const;
    bool TryGetMaterial(const std::string& key, const engine::Material*& mat) const;
    const engine::Material* GetMaterial(const std::string& key) const;
    // GetMaterial("SpriteGrayScale"): draws a sprite in grey.
    static const engine::Material* GetSpriteGrayScaleMaterial();

    // Builds the maps from the current resource store.
    bool Initialize();
    // Builds the maps from `store`. False when the data has an error (a key
    // twice within a kind, an asset of the wrong kind in an audio collection,
    // a collection that does not read); `problems` gets one line each, naming
    // the key and the files. The first registration of a key is kept.
    bool Initialize(engine::ResourceStore& store, std::vector<std::string>* problems = nullptr);
    // Empties and drops the four maps.
    void Release();
    bool IsReady() const { return m_ready; }

    std::string GetLog() const;

    void OnCreateInstance() override;
    void OnDestroyInstance() override { Release(); }

private:
    // Root components of each template, made once with their designer fields.
    std::map<std::string, std::vector<std::unique_ptr<engine::Component>>> m_prototypes;
    bool m_ready = false;
};

}  // namespace quorvane
