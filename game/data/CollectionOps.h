// The operations every designer-set collection shares, over its ordered list
// of entries. Keys are exact, case-sensitive texts; the first entry with a key wins.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"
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

}  // namespace quorvane::collection_ops
