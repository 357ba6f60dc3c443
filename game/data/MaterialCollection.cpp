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
    material = d ? d->res.get() : nullptr;
    return material != nullptr;
}

bool MaterialCollection::ContainsKey(const std::string& key) const { return collection_ops::Find(datas, key) != nullptr; }

void MaterialCollection::AddToDictionary(OrderedDictionary<std::shared_ptr<const engine::Material>>& map) const {
    collection_ops::AddToDictionary(datas, map, [](const Data& d) { return d.res; });
}

void MaterialCollection::CopyTo(MaterialCollection& other) const {
    if (&other == this) return;
    other.datas.clear();
    for (const Data& d : datas) other.datas.push_back(d);
}

bool MaterialCollection::Load(engine::ResourceStore& store, const std::string& name, MaterialCollection& out,
                              std::vector<std::string>& errors) {
    const size_t before = errors.size();
    std::string error;
    const nlohmann::json* doc = store.LoadJson(name, &error);
    if (!doc) {
        errors.push_back(error);
        return false;
    }
    LoadContext c(store, LoadContext::FileOf(store, name), errors);
    MaterialCollection collection;
    collection.m_file = c.file();
    DataReader r(c, *doc, "");
    r.Each("datas", [&](const nlohmann::json& item, const std::string& where) {
        DataReader e(c, item, where);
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
            data.res = engine::Material::FromJson(*res, data.key, "", &materialError);
            if (!data.res) c.Fail(where + ".res", materialError);
        }
        if (data.res) collection.datas.push_back(std::move(data));
    });
    r.Finish();
    out = std::move(collection);
    return errors.size() == before;
}

}  // namespace quorvane
