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
                engine::Log::Info("AddToDictionary Key : " + d.key + " , Sprite : " +
                                  (d.sprite ? d.sprite->Description() : std::string("none")));
        });
}

void SpriteCollection::CopyTo(SpriteCollection& other) const {
    if (&other == this) return;
    other.datas.clear();
    for (const Data& d : datas) other.datas.push_back(d);
}

bool SpriteCollection::Load(engine::ResourceStore& store, const std::string& name, SpriteCollection& out,
                            std::vector<std::string>& errors) {
    const size_t before = errors.size();
    std::string error;
    const nlohmann::json* doc = store.LoadJson(name, &error);
    if (!doc) {
        errors.push_back(error);
        return false;
    }
    LoadContext c(store, LoadContext::FileOf(store, name), errors);
    SpriteCollection collection;
    collection.m_file = c.file();
    DataReader r(c, *doc, "");
    r.Each("datas", [&](const nlohmann::json& item, const std::string& where) {
        DataReader e(c, item, where);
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
            data.sprite = engine::Sprite::FromJson(store, *sprite, c.file() + ": " + where + ".sprite", "", &spriteError);
            if (!data.sprite) c.Fail(where + ".sprite", spriteError);
        }
        if (data.sprite) collection.datas.push_back(std::move(data));
    });
    r.Finish();
    out = std::move(collection);
    return errors.size() == before;
}

}  // namespace quorvane
