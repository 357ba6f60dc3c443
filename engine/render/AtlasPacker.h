// Where pictures go on an atlas page: rectangles placed shelf by shelf (a
// shelf is a row as tall as the first picture that opened it). A rectangle
// goes on the open shelf that fits its height with the least to spare, at the
// right end of what the shelf holds; when none fits well, a new shelf opens
// below the last one. Nothing is ever taken off a page.
//
//   AtlasPacker page(2048, 2048);
//   int x, y;
//   if (page.Place(w + 2, h + 2, x, y)) ...   // else: a new page
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class AtlasPacker {
public:
    AtlasPacker(int width, int height) : m_width(width), m_height(height) {}

    // The top left corner of a free w x h rectangle, now taken; false (nothing
    // taken) when the page has no room for it.
    bool Place(int w, int h, int& x, int& y);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The area of the rectangles placed so far.
    int64_t UsedArea() const { return m_used; }

private:
    struct Shelf {
        int y = 0, height = 0, right = 0;  // right: where the next rectangle on it starts
    };
    int m_width, m_height;
    int m_bottom = 0;  // where the next shelf opens
    int64_t m_used = 0;
    std::vector<Shelf> m_shelves;
};

}  // namespace engine
