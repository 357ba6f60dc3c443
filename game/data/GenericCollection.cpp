/*
 * Reads a list of keyed assets of mixed kinds and answers lookups by key. Load gives
 * ReadCollection a callback for the entries; it passes a named "res" to LoadAnyAsset, which picks
 * the loader by the "kind" of a JSON file or else by the file extension, and keeps the result in
 * the entry's variant. Entries gather in a local collection that replaces the caller's at the end.
 */
#include "game/data/GenericCollection.h"

#include "engine/resources/ResourceStore.h"
#include "game/data/DataReader.h"

namespace quorvane {

namespace {

// Loads the asset `name` of whatever kind it is; false with a problem line.
bool LoadAnyAsset(const LoadContext& c, const std::string& field, const std::string& name,
                  GenericCollection::Asset& out, std::string& file) {
    engine::ResourceStore& store = c.store();
    std::string error;
    // JSON is looked for first and this branch always returns, so with both hit.json and hit.wav
    // present the sound is not tried on its own, even if the JSON fails.
    if (const engine::AssetFile* json = store.Find(name, ".json")) {
        file = "assets/" + json->RelativePath();
        const nlohmann::json* doc = store.LoadJson(name, &error);
        if (!doc) {
            c.errors().push_back(error);
            return false;
        }
        // Each test guards the next: a const JSON object must not be indexed by a missing key, and
        // get would throw on a value that is not a string.
        const std::string kind = doc->is_object() && doc->contains("kind") && (*doc)["kind"].is_string()
                                     ? (*doc)["kind"].get<std::string>()
                                     : std::string();
        if (kind == "AudioClip") {
            // The comma assigns the asset and then returns true. A null clip falls through to Fail
            // below, with the loader's error.
            if (auto clip = engine::AudioClip::Load(store, name, &error)) return out = clip, true;
        } else if (kind == "Sprite") {
            if (auto sprite = engine::Sprite::Load(store, name, &error)) return out = sprite, true;
        } else if (kind == "Material") {
            if (auto material = engine::Material::Load(store, name, &error)) return out = material, true;
        } else if (kind == "Template") {
            if (auto t = engine::Template::Parse(*doc, file, &c.errors()))
                return out = std::make_shared<const engine::Template>(std::move(*t)), true;
            // Parse was given the error list itself and `error` was not passed to it, so Fail
            // would have no reason to print.
            return false;
        } else {
            error = file + ": kind \"" + kind + "\" is not an asset a collection can hold";
        }
        c.Fail(field, error);
        return false;
    }
    // A WAV wins over an OGG of the same name; when f is null here, the OGG is the one that was
    // found.
    if (const engine::AssetFile* f = store.Find(name, ".wav"); f || store.Find(name, ".ogg")) {
        file = "assets/" + (f ? f->RelativePath() : store.Find(name, ".ogg")->RelativePath());
        if (auto clip = engine::AudioClip::Load(store, name, &error)) return out = clip, true;
    } else if (const engine::AssetFile* png = store.Find(name, ".png")) {
        file = "assets/" + png->RelativePath();
        if (auto sprite = engine::Sprite::Load(store, name, &error)) return out = sprite, true;
    } else {
        error = "no asset named \"" + name + "\"";
    }
    c.Fail(field, error);
    return false;
}

}  // namespace

const char* GenericCollection::Data::KindName() const {
    // The numbers follow the order of the alternatives in Asset, so a change there must be made
    // here too. Index 0 is the empty state.
    switch (res.index()) {
        case 1: return "AudioClip";
        case 2: return "Sprite";
        case 3: return "Material";
        case 4: return "Template";
        default: return "none";
    }
}

const GenericCollection::Data* GenericCollection::operator[](const std::string& key) const {
    return collection_ops::Find(datas, key);
}

bool GenericCollection::TryGetData(const std::string& key, const Data*& data) const {
    data = collection_ops::Find(datas, key);
    return data != nullptr;
}

bool GenericCollection::ContainsKey(const std::string& key) const {
    return collection_ops::Find(datas, key) != nullptr;
}

void GenericCollection::CopyTo(GenericCollection& other) const {
    // Copying onto itself would clear the list before it is read.
    if (&other == this) return;
    other.datas.clear();
    for (const Data& d : datas) other.datas.push_back(d);
}

bool GenericCollection::Load(engine::ResourceStore& store, const std::string& name, GenericCollection& out,
                             std::vector<std::string>& errors) {
    GenericCollection collection;
    const bool ok = collection_ops::ReadCollection(
        store, name, errors, collection.m_file, [&](LoadContext& c, DataReader& e, const std::string& where) {
            Data data;
            e.Read("key", data.key);
            const nlohmann::json* res = e.Take("res");
            // Finish runs before the asset is loaded, so unknown members are reported even when
            // the entry is then dropped.
            e.Finish();
            if (res && res->is_string()) {
                // A failed asset drops the whole entry, while an absent or null "res" goes on and
                // is kept as an empty entry.
                if (!LoadAnyAsset(c, where + ".res", res->get<std::string>(), data.res, data.resFile)) return;
            } else if (res && !res->is_null()) {
                c.Fail(where + ".res", "expected the name of an asset or null");
                return;
            }
            collection.datas.push_back(std::move(data));
        });
    if (collection.m_file.empty()) return false;  // not even read as JSON: `out` stays as it was
    // Done even when ok is false, so the caller may get the entries that did load along with a
    // false result.
    out = std::move(collection);
    return ok;
}

}  // namespace quorvane
