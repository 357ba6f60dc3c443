// A designer-set list of assets of any kind by key; the audio clips of the
// game are kept in such collections under the folder "AudioClipCollection":
//
//   {"kind": "GenericCollection",
//    "datas": [{"key": "Boss_Die_1", "res": "Audio/Sfx/boss_die_1"}, {"key": "Silence", "res": null}]}
//
// "res" names an asset of the store: a WAV or OGG sound or an AudioClip
// sidecar (an audio clip), a PNG or a Sprite sidecar, a Material or a
// Template. An entry without "res" (or with null) holds none.
#pragma once
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/resources/AudioClip.h"
#include "engine/resources/Material.h"
#include "engine/resources/Sprite.h"
#include "engine/scene/Template.h"
#include "game/data/OrderedDictionary.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

class GenericCollection {
public:
    using Asset =
        std::variant<std::monostate, std::shared_ptr<const engine::AudioClip>, std::shared_ptr<const engine::Sprite>,
                     std::shared_ptr<const engine::Material>, std::shared_ptr<const engine::Template>>;

    struct Data {
        std::string key;
        Asset res;
        std::string resFile;  // the file the asset was read from ("assets/Audio/hit.wav"), for messages

        Data() = default;
        Data(std::string k, Asset r) : key(std::move(k)), res(std::move(r)) {}
        void SetData(const Data& other) {
            key = other.key;
            res = other.res;
            resFile = other.resFile;
        }
        void Initialize() {
            key.clear();
            res = std::monostate{};
            resFile.clear();
        }
        // The asset as kind T, or nullptr when the entry holds none or another kind.
        template <class T>
        std::shared_ptr<const T> As() const {
            if (auto p = std::get_if<std::shared_ptr<const T>>(&res)) return *p;
            return nullptr;
        }
        bool IsEmpty() const { return std::holds_alternative<std::monostate>(res); }
        // "AudioClip", "Sprite", "Material", "Template" or "none".
        const char* KindName() const;
    };

    std::vector<Data> datas;

    const Data* operator[](const std::string& key) const;
    bool TryGetData(const std::string& key, const Data*& data) const;
    // The asset of the first entry with the key as kind T; false (nullptr) when absent or of another kind.
    template <class T>
    bool TryGetValue(const std::string& key, const T*& value) const {
        const Data* d = (*this)[key];
        value = d ? d->As<T>().get() : nullptr;
        return value != nullptr;
    }
    bool ContainsKey(const std::string& key) const;
    void AddData(Data data) { datas.push_back(std::move(data)); }
    // Adds each entry's asset as kind T (nullptr when of another kind) in list order; present keys are skipped
    // (logged).
    template <class T>
    void AddToDictionary(OrderedDictionary<std::shared_ptr<const T>>& map) const;
    void CopyTo(GenericCollection& other) const;

    static bool Load(engine::ResourceStore& store, const std::string& name, GenericCollection& out,
                     std::vector<std::string>& errors);
    const std::string& File() const { return m_file; }

private:
    std::string m_file;
};

}  // namespace quorvane

#include "game/data/CollectionOps.h"

namespace quorvane {
template <class T>
void GenericCollection::AddToDictionary(OrderedDictionary<std::shared_ptr<const T>>& map) const {
    collection_ops::AddToDictionary(datas, map, [](const Data& d) { return d.As<T>(); });
}
}  // namespace quorvane
