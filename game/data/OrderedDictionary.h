// A map from text keys to values that remembers the order in which keys were
// added: iteration, Keys() and every listing follow that order. Values keep
// their addresses for the life of the map (they are never moved), so callers
// may hold pointers to them while the map lives.
#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvane {

template <class V>
class OrderedDictionary {
public:
    using Entry = std::pair<const std::string, V>;

    // Adds the value under the key; false (and no change) when the key is there already.
    bool TryAdd(const std::string& key, V value) {
        if (m_index.count(key)) return false;
        m_entries.emplace_back(key, std::move(value));
        m_index.emplace(key, m_entries.size() - 1);
        return true;
    }
    bool ContainsKey(const std::string& key) const { return m_index.count(key) != 0; }
    // The value under the key, or nullptr.
    const V* Find(const std::string& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    V* Find(const std::string& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    bool TryGetValue(const std::string& key, V& out) const {
        const V* v = Find(key);
        if (!v) return false;
        out = *v;
        return true;
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        keys.reserve(m_entries.size());
        for (const auto& e : m_entries) keys.push_back(e.first);
        return keys;
    }
    size_t Count() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    void Clear() {
        m_entries.clear();
        m_index.clear();
    }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::deque<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index;
};

}  // namespace quorvane
