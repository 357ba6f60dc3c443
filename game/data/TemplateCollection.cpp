#include "game/data/TemplateCollection.h"

#include "engine/resources/ResourceStore.h"
#include "game/data/CollectionOps.h"
#include "game/data/DataReader.h"

namespace quorvane {

const TemplateCollection::Data* TemplateCollection::operator[](const std::string& key) const {
    return collection_ops::Find(m_Datas, key);
}

bool TemplateCollection::TryGetData(const std::string& key, const Data*& data) const {
    data = collection_ops::Find(m_Datas, key);
    return data != nullptr;
}

bool TemplateCollection::TryGetValue(const std::string& key, const engine::Template*& value) const {
    const Data* d = collection_ops::Find(m_Datas, key);
    value = d ? d->value.get() : nullptr;
    return value != nullptr;
}

bool TemplateCollection::ContainsKey(const std::string& key) const { return collection_ops::Find(m_Datas, key) != nullptr; }

bool TemplateCollection::Load(engine::ResourceStore& store, const std::string& name, TemplateCollection& out,
                              std::vector<std::string>& errors) {
    const size_t before = errors.size();
    LoadContext c(store, LoadContext::FileOf(store, name), errors);
    std::string error;
    const nlohmann::json* doc = store.LoadJson(name, &error);
    if (!doc) {
        errors.push_back(error);
        return false;
    }
    TemplateCollection collection;
    collection.m_file = c.file();
    DataReader r(c, *doc, "");
    r.Each("datas", [&](const nlohmann::json& item, const std::string& where) {
        DataReader e(c, item, where);
        Data data;
        e.Read("key", data.key);
        const nlohmann::json* value = e.Take("value");
        e.Finish();
        if (!value || value->is_null()) {
            c.Fail(where + ".value", "the entry \"" + data.key + "\" needs a template");
        } else if (value->is_string()) {
            std::string file;
            if (const nlohmann::json* t = c.LoadKind(where + ".value", value->get<std::string>(), "Template", &file))
                if (auto parsed = engine::Template::Parse(*t, file, &errors))
                    data.value = std::make_shared<const engine::Template>(std::move(*parsed));
        } else if (value->is_object()) {
            if (auto parsed = engine::Template::Parse(*value, c.file() + ": " + where + ".value", &errors))
                data.value = std::make_shared<const engine::Template>(std::move(*parsed));
        } else {
            c.Fail(where + ".value", "expected the name of a Template asset or a template object");
        }
        if (data.value) collection.m_Datas.push_back(std::move(data));
    });
    r.Finish();
    out = std::move(collection);
    return errors.size() == before;
}

}  // namespace quorvane
