// The operations every designer-set collection shares, over its ordered list
// of entries. Keys are exact, case-sensitive texts; the first entry with a key wins.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/ResourceStore.h"
#include "game/data/DataReader.h"
#include "game/data/LoadContext.h"
#include "game/data/OrderedDictionary.h"

namespace quorvane::collection_ops {

template <class Data>
const Data* Find(const std::vector<Data>& datas, const std::string& key) {
    for (const Data& d : datas)
        if (d.key == key) return &d;
    return nullptr;
}

// Adds asset(entry) of every entry in list order; a key the map has already
// is skipped with a line in the error log. onAdded(entry) runs for each entry added.
template <class Data, class V, class AssetOf, class OnAdded>
void AddToDictionary(const std::vector<Data>& datas, OrderedDictionary<V>& map, AssetOf&& asset, OnAdded&& onAdded) {
    for (const Data& d : datas) {
        if (map.ContainsKey(d.key)) {
            engine::Log::Error("AddToDictionary : Already contain Key(" + d.key + ")");
            continue;
        }
        map.TryAdd(d.key, asset(d));
        onAdded(d);
    }
}

template <class Data, class V, class AssetOf>
void AddToDictionary(const std::vector<Data>& datas, OrderedDictionary<V>& map, AssetOf&& asset) {
    AddToDictionary(datas, map, asset, [](const Data&) {});
}

// Reads a collection asset {"kind": ..., "datas": [entry, ...]}: readEntry(c, e, where)
// reads one entry through its reader `e` and keeps it when it is usable. `file`
// is set to the asset's file once the asset has been read as JSON; problems go to
// `errors`, one line each, naming the file and the field. True without problems.
template <class ReadEntry>
bool ReadCollection(engine::ResourceStore& store, const std::string& name, std::vector<std::string>& errors,
                    std::string& file, ReadEntry&& readEntry) {
    const size_t before = errors.size();
    std::string error;
    const nlohmann::json* doc = store.LoadJson(name, &error);
    if (!doc) {
        errors.push_back(error);
        return false;
    }
    LoadContext c(store, LoadContext::FileOf(store, name), errors);
    file = c.file();
    DataReader r(c, *doc, "");
    r.Each("datas", [&](const nlohmann::json& item, const std::string& where) {
        DataReader e(c, item, where);
        readEntry(c, e, where);
    });
    r.Finish();
    return errors.size() == before;
}

}  // namespace quorvane::collection_ops
