/*
 * Keeps a keyed list of object templates and reads it from a JSON asset, taking each template
 * either from its own asset or from an object written in place. Parsed templates are held as
 * shared const objects, so copies of an entry share one template. Load works on a local collection
 * and replaces the caller's object only once the file has been read.
 */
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

// An entry with a null template gives false here, although ContainsKey is true for its key.
bool TemplateCollection::TryGetValue(const std::string& key, const engine::Template*& value) const {
    const Data* d = collection_ops::Find(m_Datas, key);
    value = d ? d->value.get() : nullptr;
    return value != nullptr;
}

bool TemplateCollection::ContainsKey(const std::string& key) const {
    return collection_ops::Find(m_Datas, key) != nullptr;
}

bool TemplateCollection::Load(engine::ResourceStore& store, const std::string& name, TemplateCollection& out,
                              std::vector<std::string>& errors) {
    TemplateCollection collection;
    const bool ok = collection_ops::ReadCollection(
        store, name, errors, collection.m_file, [&](LoadContext& c, DataReader& e, const std::string& where) {
            Data data;
            e.Read("key", data.key);
            const nlohmann::json* value = e.Take("value");
            e.Finish();
            if (!value || value->is_null()) {
                c.Fail(where + ".value", "the entry \"" + data.key + "\" needs a template");
            } else if (value->is_string()) {
                std::string file;
                // `file` receives the template asset's own file, so parse messages point there and
                // not at the collection. Parse gets `errors` directly, which is why no Fail call
                // follows.
                if (const nlohmann::json* t =
                        c.LoadKind(where + ".value", value->get<std::string>(), "Template", &file))
                    if (auto parsed = engine::Template::Parse(*t, file, &errors))
                        data.value = std::make_shared<const engine::Template>(std::move(*parsed));
            } else if (value->is_object()) {
                // A template written in place has no file of its own; its messages carry the
                // collection's file and the entry's position.
                if (auto parsed = engine::Template::Parse(*value, c.file() + ": " + where + ".value", &errors))
                    data.value = std::make_shared<const engine::Template>(std::move(*parsed));
            } else {
                c.Fail(where + ".value", "expected the name of a Template asset or a template object");
            }
            if (data.value) collection.m_Datas.push_back(std::move(data));
        });
    if (collection.m_file.empty()) return false;  // not even read as JSON: `out` stays as it was
    // The good entries are handed over even when `ok` is false, so a caller that needs the whole
    // list must check the result.
    out = std::move(collection);
    return ok;
}

}  // namespace quorvane
