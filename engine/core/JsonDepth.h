// How deeply a JSON value nests, found without recursion, so that a value from
// outside (a protocol line, an asset) can be refused before any recursive walk
// (a copy, a dump, a reader) could run out of stack on it.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// True when `value` has containers nested more than `limit` deep: a scalar is
// depth 0, [] and {} are depth 1, [[1]] is depth 2. Works for any nlohmann
// basic_json (json, ordered_json). Stops as soon as the limit is passed.
template <class Json>
bool JsonDeeperThan(const Json& value, size_t limit) {
    std::vector<std::pair<const Json*, size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [v, depth] = pending.back();
        pending.pop_back();
        if (!v->is_structured()) continue;
        if (depth + 1 > limit) return true;
        for (const auto& child : *v)
            if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

}  // namespace engine
