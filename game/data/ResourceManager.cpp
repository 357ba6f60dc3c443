/*
 * Builds one key map for each asset kind from the collections in the store and answers lookups
 * from those maps. Initialize fills them kind by kind through Register, which refuses duplicate
 * keys, and also makes a set of component prototypes for each template. The lookups share one
 * helper, TryGet, and hand out raw pointers to assets the maps co-own, so these should not be kept
 * across Release or another Initialize. Errors are gathered while loading continues, so a failed
 * build still leaves the entries that could be registered.
 */
#include "game/data/ResourceManager.h"

#include "engine/core/Log.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "game/data/GenericCollection.h"
#include "game/data/MaterialCollection.h"
#include "game/data/SpriteCollection.h"
#include "game/data/TemplateCollection.h"

namespace quorvane {

namespace {

// Adds one entry to a kind's map; a key already there is a data error naming both files.
template <class T>
void Register(ResourceManager::Map<T>& map, std::map<std::string, std::string>& fileOf, const char* kind,
              const std::string& key, std::shared_ptr<const T> asset, const std::string& file,
              std::vector<std::string>& errors) {
    // The first entry wins. fileOf is written together with the map, so whenever the key is found
    // here the file that registered it is known for the message.
    if (map.ContainsKey(key)) {
        errors.push_back(file + ": the " + std::string(kind) + " key \"" + key + "\" is already registered by " +
                         fileOf[key]);
        return;
    }
    fileOf[key] = file;
    map.TryAdd(key, std::move(asset));
}

// True means the key exists, not that out is set: a key registered with an empty asset answers
// true with nullptr. Without a map, before Initialize or after Release, it answers false.
template <class T>
bool TryGet(const std::unique_ptr<ResourceManager::Map<T>>& map, const std::string& key, const T*& out) {
    out = nullptr;
    if (!map) return false;
    const std::shared_ptr<const T>* found = map->Find(key);
    if (!found) return false;
    out = found->get();
    return true;
}

template <class T>
void AppendKeys(std::string& log, const char* heading, const std::unique_ptr<ResourceManager::Map<T>>& map) {
    log += heading;
    log += "\n";
    // The heading is written even without a map, so the log has the same sections in every state.
    if (!map) return;
    for (const auto& [key, asset] : *map) log += "# Registed Key : " + key + "\n";
}

}  // namespace

void ResourceManager::OnCreateInstance() {
    // A failure is only reported. The instance stays in use with whatever was loaded, and IsReady
    // answers false.
    if (!Initialize()) engine::ReportProblem("ResourceManager: the asset catalogue could not be loaded");
}

bool ResourceManager::Initialize() {
    engine::ResourceStore* store = engine::ResourceStore::Current();
    // Without a store the function leaves before touching the maps, so those of an earlier build
    // remain although the catalogue is marked not ready.
    if (!store) {
        engine::ReportProblem("ResourceManager: no resource store is open");
        m_ready = false;
        return false;
    }
    std::vector<std::string> problems;
    const bool ok = Initialize(*store, &problems);
    for (const auto& p : problems) engine::ReportProblem("ResourceManager: " + p);
    return ok;
}

bool ResourceManager::Initialize(engine::ResourceStore& store, std::vector<std::string>* problems) {
    std::vector<std::string> local;
    // Errors need a list even when the caller wants none, because the result is worked out from
    // its size.
    std::vector<std::string>& errors = problems ? *problems : local;
    const size_t before = errors.size();

    // 1. four empty maps
    templates = std::make_unique<Map<engine::Template>>();
    // New maps replace the old ones, so a second call starts from nothing instead of colliding
    // with its own earlier keys.
    audioClips = std::make_unique<Map<engine::AudioClip>>();
    sprites = std::make_unique<Map<engine::Sprite>>();
    materials = std::make_unique<Map<engine::Material>>();
    m_prototypes.clear();

    // 2. every TemplateCollection of the store
    std::map<std::string, std::string> fileOf;
    // fileOf serves one kind at a time and is cleared before the next, so a sprite and a material
    // may share a key while two sprites may not.
    for (const std::string& name : store.ListKind("TemplateCollection", "", &errors)) {
        TemplateCollection collection;
        TemplateCollection::Load(store, name, collection, errors);
        for (const auto& entry : collection.datas())
            Register(*templates, fileOf, "template", entry.key, entry.value, collection.File(), errors);
    }
    // This runs after all template collections are merged, so prototypes are made just once for
    // each key, from the registration that was kept.
    for (const auto& [key, tmpl] : *templates) {
        auto& components = m_prototypes[key];
        for (const auto& data : tmpl->Root().components) {
            std::unique_ptr<engine::Component> c = engine::ComponentRegistry::Create(data.type);
            if (!c) continue;  // the template's parse has reported it
            engine::Fields reader = engine::Fields::Reader(data.fields);
            c->VisitFields(reader);
            // The order of the root's components is kept, and the typed TryGetTemplate returns the
            // first one that matches. If two components fit the requested type, the earlier one is
            // found.
            components.push_back(std::move(c));
        }
    }

    // 3. every GenericCollection in "AudioClipCollection": audio clips only
    fileOf.clear();
    for (const std::string& name : store.ListKind("GenericCollection", kAudioClipFolder, &errors)) {
        GenericCollection collection;
        GenericCollection::Load(store, name, collection, errors);
        for (const auto& entry : collection.datas) {
            // An empty entry passes this check and keeps its key in the map; only an entry holding
            // some other kind of asset is an error.
            if (!entry.IsEmpty() && !entry.As<engine::AudioClip>()) {
                errors.push_back(collection.File() + ": the audio key \"" + entry.key + "\" holds " + entry.resFile +
                                 ", which is a " + entry.KindName() + ", not an audio clip");
                // Skipping the entry leaves its key free, so a later collection can still register
                // a proper clip under it.
                continue;
            }
            Register(*audioClips, fileOf, "audio clip", entry.key, entry.As<engine::AudioClip>(), collection.File(),
                     errors);
        }
    }

    // 4. every SpriteCollection
    fileOf.clear();
    for (const std::string& name : store.ListKind("SpriteCollection", "", &errors)) {
        SpriteCollection collection;
        SpriteCollection::Load(store, name, collection, errors);
        for (const auto& entry : collection.datas)
            Register(*sprites, fileOf, "sprite", entry.key, entry.sprite, collection.File(), errors);
    }

    // 5. every MaterialCollection
    fileOf.clear();
    for (const std::string& name : store.ListKind("MaterialCollection", "", &errors)) {
        MaterialCollection collection;
        MaterialCollection::Load(store, name, collection, errors);
        for (const auto& entry : collection.datas)
            Register(*materials, fileOf, "material", entry.key, entry.res, collection.File(), errors);
    }

    // Only problems added by this call count: a list that came in with 2 lines and leaves with 2
    // means ready. The lookups do not consult this flag, so a caller who cares must ask IsReady.
    m_ready = errors.size() == before;
    return m_ready;
}

// Can be called repeatedly, and Initialize may follow to build everything anew. The prototypes go
// too, so component pointers from the typed TryGetTemplate end here.
void ResourceManager::Release() {
    templates.reset();
    audioClips.reset();
    sprites.reset();
    materials.reset();
    m_prototypes.clear();
    m_ready = false;
}

bool ResourceManager::TryGetTemplate(const std::string& key, const engine::Template*& tmpl) const {
    // Stricter than the other lookups: true also promises that tmpl is not null.
    return TryGet(templates, key, tmpl) && tmpl != nullptr;
}

std::vector<std::string> ResourceManager::GetTemplateKeyCollection() const {
    return templates ? templates->Keys() : std::vector<std::string>{};
}

bool ResourceManager::TryGetAudioClip(const std::string& key, const engine::AudioClip*& audioClip) const {
    return TryGet(audioClips, key, audioClip);
}

const engine::AudioClip* ResourceManager::GetAudioClip(const std::string& key) {
    // Stays nullptr when there is no instance or the key is unknown, so callers need a single
    // check.
    const engine::AudioClip* clip = nullptr;
    if (ResourceManager* rm = Instance()) rm->TryGetAudioClip(key, clip);
    return clip;
}

bool ResourceManager::TryGetSprite(const std::string& key, const engine::Sprite*& sprite) const {
    return TryGet(sprites, key, sprite);
}

const engine::Sprite* ResourceManager::GetSprite(const std::string& key) const {
    const engine::Sprite* sprite = nullptr;
    // The answer of TryGetSprite is dropped, so an unknown key and a key with an empty sprite look
    // alike here; call TryGetSprite to tell them apart.
    TryGetSprite(key, sprite);
    return sprite;
}

bool ResourceManager::TryGetMaterial(const std::string& key, const engine::Material*& mat) const {
    return TryGet(materials, key, mat);
}

const engine::Material* ResourceManager::GetMaterial(const std::string& key) const {
    const engine::Material* mat = nullptr;
    TryGetMaterial(key, mat);
    return mat;
}

const engine::Material* ResourceManager::GetSpriteGrayScaleMaterial() {
    // Needs a material registered under the kSpriteGrayScale key; without it, or without an
    // instance, the result is nullptr.
    ResourceManager* rm = Instance();
    return rm ? rm->GetMaterial(kSpriteGrayScale) : nullptr;
}

// Works in any state: with no maps it gives the title, the four headings and the closing line.
std::string ResourceManager::GetLog() const {
    std::string log = "#### ResourceManager Log ####\n";
    AppendKeys(log, "## Template List", templates);
    AppendKeys(log, "## AudioClip List", audioClips);
    AppendKeys(log, "## Sprite List", sprites);
    AppendKeys(log, "## Material List", materials);
    log += "############\n";
    return log;
}

}  // namespace quorvane
