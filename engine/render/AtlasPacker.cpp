#include "engine/render/AtlasPacker.h"

namespace engine {

bool AtlasPacker::Place(int w, int h, int& x, int& y) {
    if (w <= 0 || h <= 0 || w > m_width || h > m_height) return false;
    // The shelf that fits with the least height to spare.
    Shelf* best = nullptr;
    for (Shelf& s : m_shelves)
        if (s.height >= h && m_width - s.right >= w && (!best || s.height < best->height)) best = &s;
    // A shelf more than twice as tall as the rectangle wastes most of its
    // height: a new shelf is better while the page has room for one.
    const bool roomBelow = m_height - m_bottom >= h;
    if (!best || (best->height > 2 * h && roomBelow)) {
        if (!roomBelow) return false;
        m_shelves.push_back({m_bottom, h, 0});
        m_bottom += h;
        best = &m_shelves.back();
    }
    x = best->right;
    y = best->y;
    best->right += w;
    m_used += static_cast<int64_t>(w) * h;
    return true;
}

}  // namespace engine
