/*
 * Serves boss entries from one ordered list, `datas`, which Load fills and the keyed lookups scan
 * from the front. Lookups hand out pointers into that list, so adding entries, copying over it or
 * reloading it can leave them dangling.
 */
#include "game/data/BossDataCollection.h"

#include <limits>

#include "engine/resources/ResourceStore.h"
#include "game/data/CollectionOps.h"
#include "game/data/DataReader.h"
#include "game/data/RecordLoader.h"

namespace quorvane {

const BossDataCollection::Data* BossDataCollection::operator[](const std::string& key) const {
    return collection_ops::Find(datas, key);
}

bool BossDataCollection::TryGetData(const std::string& key, const Data*& data) const {
    data = collection_ops::Find(datas, key);
    return data != nullptr;
}

bool BossDataCollection::ContainsKey(const std::string& key) const {
    return collection_ops::Find(datas, key) != nullptr;
}

void BossDataCollection::AddToDictionary(OrderedDictionary<BossDefinition>& map) const {
    collection_ops::AddToDictionary(datas, map, [](const Data& d) { return d.res; });
}

void BossDataCollection::CopyTo(BossDataCollection& other) const {
    // Without this, clearing the other list would empty the source before the loop reads it.
    if (&other == this) return;
    other.datas.clear();
    // Only entries are copied; the other collection's File() stays as it was.
    for (const Data& d : datas) other.datas.push_back(d);
}

bool BossDataCollection::Load(engine::ResourceStore& store, const std::string& name, BossDataCollection& out,
                              std::vector<std::string>& errors) {
    BossDataCollection collection;
    const bool ok = collection_ops::ReadCollection(
        store, name, errors, collection.m_file, [&](LoadContext& c, DataReader& e, const std::string& where) {
            Data data;
            e.Read("key", data.key);
            e.Read("stage", data.stage, 0, std::numeric_limits<int>::max());
            if (const nlohmann::json* res = e.Take("res"))
                RecordLoader::ReadBossDefinition(c, *res, e.Field("res"), data.res);
            else c.Fail(where + ".res", "the entry \"" + data.key + "\" needs a boss definition");
            e.Finish();
            // An entry with problems is kept too: one without "res" is reported, yet stored with a
            // default definition (hp 0).
            collection.datas.push_back(std::move(data));
        });
    if (collection.m_file.empty()) return false;  // not even read as JSON: `out` stays as it was
    // Replaces `out` even when `ok` is false, so a caller can hold a partly faulty list.
    out = std::move(collection);
    return ok;
}

}  // namespace quorvane
