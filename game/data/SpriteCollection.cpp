/*
 * Keeps a keyed list of sprites and fills it from a JSON asset of the resource store. Loading
 * gathers the entries in a separate collection and moves it over the caller's object at the end,
 * so an unreadable file changes nothing there. The lookups share one search helper and hand out
 * pointers into the list, which stay good only until the list is changed. Sprites are held by
 * shared_ptr, so copied lists and filled dictionaries share the pictures.
 */
#include "game/data/SpriteCollection.h"

#include "engine/core/Log.h"
#include "engine/resources/ResourceStore.h"
#include "game/data/CollectionOps.h"
#include "game/data/DataReader.h"

namespace quorvane {

const SpriteCollection::Data* SpriteCollection::operator[](const std::string& key) const {
    return collection_ops::Find(datas, key);
}

bool SpriteCollection::TryGetData(const std::string& key, const Data*& data) const {
    data = collection_ops::Find(datas, key);
    return data != nullptr;
}

// Stricter than TryGetData and ContainsKey: an entry whose sprite is null, as AddData allows, is
// found by those two but gives false here.
bool SpriteCollection::TryGetValue(const std::string& key, const engine::Sprite*& sprite) const {
    const Data* d = collection_ops::Find(datas, key);
    sprite = d ? d->sprite.get() : nullptr;
    return sprite != nullptr;
}

bool SpriteCollection::ContainsKey(const std::string& key) const { return collection_ops::Find(datas, key) != nullptr; }

void SpriteCollection::AddToDictionary(OrderedDictionary<std::shared_ptr<const engine::Sprite>>& map, bool log) const {
    collection_ops::AddToDictionary(
        datas, map, [](const Data& d) { return d.sprite; },
        [log](const Data& d) {
            if (log)
                engine::Log::Info("AddToDictionary Key : " + d.key +
                                  " , Sprite : " + (d.sprite ? d.sprite->Description() : std::string("none")));
        });
}

void SpriteCollection::CopyTo(SpriteCollection& other) const {
    // Without this check a copy onto itself would clear the list before the loop reads it.
    if (&other == this) return;
    other.datas.clear();
    for (const Data& d : datas) other.datas.push_back(d);
}

bool SpriteCollection::Load(engine::ResourceStore& store, const std::string& name, SpriteCollection& out,
                            std::vector<std::string>& errors) {
    SpriteCollection collection;
    const bool ok = collection_ops::ReadCollection(
        store, name, errors, collection.m_file, [&](LoadContext& c, DataReader& e, const std::string& where) {
            Data data;
            e.Read("key", data.key);
            const nlohmann::json* sprite = e.Take("sprite");
            e.Finish();
            std::string spriteError;
            if (!sprite || sprite->is_null()) {
                c.Fail(where + ".sprite", "the entry \"" + data.key + "\" needs a sprite");
            } else if (sprite->is_string()) {
                data.sprite = engine::Sprite::Load(store, sprite->get<std::string>(), &spriteError);
                if (!data.sprite) c.Fail(where + ".sprite", spriteError);
            } else {
                data.sprite =
                    engine::Sprite::FromJson(store, *sprite, c.file() + ": " + where + ".sprite", "", &spriteError);
                if (!data.sprite) c.Fail(where + ".sprite", spriteError);
            }
            // The sprite decides whether the entry is kept; one that failed above is left out and
            // reading goes on with the next.
            if (data.sprite) collection.datas.push_back(std::move(data));
        });
    if (collection.m_file.empty()) return false;  // not even read as JSON: `out` stays as it was
    // Runs even when `ok` is false: of three entries with one bad sprite, the caller gets the two
    // good ones.
    out = std::move(collection);
    return ok;
}

}  // namespace quorvane
