/*
 * Reads a list of keyed materials and answers lookups by key. For each entry, Load either fetches
 * a named material from the store or builds one from the JSON in place, and keeps only entries
 * that end up with a material. The entries gather in a local collection that then replaces the
 * caller's.
 */
#include "game/data/MaterialCollection.h"

#include "engine/resources/ResourceStore.h"
#include "game/data/CollectionOps.h"
#include "game/data/DataReader.h"

namespace quorvane {

const MaterialCollection::Data* MaterialCollection::operator[](const std::string& key) const {
    return collection_ops::Find(datas, key);
}

bool MaterialCollection::TryGetData(const std::string& key, const Data*& data) const {
    data = collection_ops::Find(datas, key);
    return data != nullptr;
}

bool MaterialCollection::TryGetValue(const std::string& key, const engine::Material*& material) const {
    const Data* d = collection_ops::Find(datas, key);
    // An entry added in code may hold no material; then this returns false although ContainsKey
    // finds the key. The bare pointer shares no ownership and lasts only while some shared_ptr
    // holds the material.
    material = d ? d->res.get() : nullptr;
    return material != nullptr;
}

bool MaterialCollection::ContainsKey(const std::string& key) const {
    return collection_ops::Find(datas, key) != nullptr;
}

void MaterialCollection::AddToDictionary(OrderedDictionary<std::shared_ptr<const engine::Material>>& map) const {
    collection_ops::AddToDictionary(datas, map, [](const Data& d) { return d.res; });
}

void MaterialCollection::CopyTo(MaterialCollection& other) const {
    // Without this test, copying onto itself would clear the source first.
    if (&other == this) return;
    other.datas.clear();
    for (const Data& d : datas) other.datas.push_back(d);
}

bool MaterialCollection::Load(engine::ResourceStore& store, const std::string& name, MaterialCollection& out,
                              std::vector<std::string>& errors) {
    MaterialCollection collection;
    const bool ok = collection_ops::ReadCollection(
        store, name, errors, collection.m_file, [&](LoadContext& c, DataReader& e, const std::string& where) {
            Data data;
            e.Read("key", data.key);
            const nlohmann::json* res = e.Take("res");
            e.Finish();
            std::string materialError;
            if (!res || res->is_null()) {
                c.Fail(where + ".res", "the entry \"" + data.key + "\" needs a material");
            } else if (res->is_string()) {
                data.res = engine::Material::Load(store, res->get<std::string>(), &materialError);
                if (!data.res) c.Fail(where + ".res", materialError);
            } else {
                // Whatever is neither null nor a string comes here, numbers and lists included, so
                // FromJson has to judge the shape.
                data.res = engine::Material::FromJson(*res, data.key, "", &materialError);
                if (!data.res) c.Fail(where + ".res", materialError);
            }
            // The other entries are still read after a bad one, so one load can report several
            // problems.
            if (data.res) collection.datas.push_back(std::move(data));
        });
    if (collection.m_file.empty()) return false;  // not even read as JSON: `out` stays as it was
    // Replaces `out` even when some entries failed; a false result does not mean it is unchanged.
    out = std::move(collection);
    return ok;
}

}  // namespace quorvane
