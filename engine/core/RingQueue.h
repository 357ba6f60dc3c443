// A first-in-first-out queue in one ring buffer that grows by doubling and
// never gives its room back: pushing and popping at a steady rate takes
// nothing from the heap once it has grown (std::deque frees and takes a block
// every few dozen elements as the front and back wander). Iterates from the
// oldest element to the newest.
#pragma once
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RingQueue {
public:
    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }

    T& front() { return m_items[m_head]; }
    const T& front() const { return m_items[m_head]; }
    T& back() { return m_items[Slot(m_count - 1)]; }
    const T& back() const { return m_items[Slot(m_count - 1)]; }

    void push_back(T value) {
        if (m_count == m_items.size()) Grow();
        m_items[Slot(m_count)] = std::move(value);
        ++m_count;
    }
    void pop_front() {
        m_items[m_head] = T{};
        m_head = Slot(1);
        --m_count;
    }
    void clear() {
        while (!empty()) pop_front();
        m_head = 0;
    }

    template <class Q, class V>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;
        Iter() = default;
        Iter(Q* q, std::size_t i) : m_q(q), m_i(i) {}
        V& operator*() const { return m_q->m_items[m_q->Slot(m_i)]; }
        V* operator->() const { return &**this; }
        Iter& operator++() {
            ++m_i;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const Iter& o) const { return m_i == o.m_i; }

    private:
        Q* m_q = nullptr;
        std::size_t m_i = 0;
    };
    using iterator = Iter<RingQueue, T>;
    using const_iterator = Iter<const RingQueue, const T>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_count}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_count}; }

private:
    std::size_t Slot(std::size_t i) const { return (m_head + i) % m_items.size(); }
    void Grow() {
        std::vector<T> bigger(m_items.empty() ? 8 : m_items.size() * 2);
        for (std::size_t i = 0; i < m_count; ++i) bigger[i] = std::move(m_items[Slot(i)]);
        m_items = std::move(bigger);
        m_head = 0;
    }

    std::vector<T> m_items;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

}  // namespace engine
