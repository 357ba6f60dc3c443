// A map that keeps its members in the order they were added (as the stored
// profile lists them) and finds them by key in constant time, so a profile
// with very many items loads and saves in linear time.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvane {

template <class V>
class IndexedMap {
public:
    using key_type = std::string;
    using mapped_type = V;
    using value_type = std::pair<std::string, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void reserve(size_t n) {
        m_items.reserve(n);
        m_index.reserve(n);
    }
    void clear() {
        m_items.clear();
        m_index.clear();
    }

    iterator find(const std::string& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    const_iterator find(const std::string& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    size_t count(const std::string& key) const { return m_index.count(key); }
    bool contains(const std::string& key) const { return m_index.count(key) != 0; }

    V& at(const std::string& key) {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("IndexedMap::at: no member \"" + key + "\"");
        return it->second;
    }
    const V& at(const std::string& key) const {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("IndexedMap::at: no member \"" + key + "\"");
        return it->second;
    }
    // The member, added at the end with a default value when missing.
    V& operator[](const std::string& key) { return emplace(key, V{}).first->second; }

    // Adds the member at the end; a key that is there already keeps its value.
    std::pair<iterator, bool> emplace(const std::string& key, V value) {
        auto [it, added] = m_index.emplace(key, m_items.size());
        if (!added) return {begin() + static_cast<std::ptrdiff_t>(it->second), false};
        m_items.emplace_back(key, std::move(value));
        return {end() - 1, true};
    }
    // Removes the member; the others keep their order.
    size_t erase(const std::string& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return 0;
        const size_t at = it->second;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
        m_index.erase(it);
        for (auto& [k, i] : m_index)
            if (i > at) --i;
        return 1;
    }

    bool operator==(const IndexedMap& other) const { return m_items == other.m_items; }

private:
    std::vector<value_type> m_items;
    std::unordered_map<std::string, size_t> m_index;
};

}  // namespace quorvane
