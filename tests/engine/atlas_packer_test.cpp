// The atlas page packer: what it places lies inside the page and never on
// anything placed before; what cannot fit is refused and takes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/AtlasPacker.h"

namespace {

struct Placed {
    int x, y, w, h;
};

bool Overlap(const Placed& a, const Placed& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(AtlasPacker, PlacesInsideThePageAndNeverOverAnotherUntilItIsFull) {
    engine::AtlasPacker page(512, 512);
    std::vector<Placed> placed;
    // Sizes as pictures come: mixed heights, some tall, some flat, seeded so each run is the same.
    unsigned seed = 7;
    auto next = [&](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 16) % static_cast<unsigned>(hi - lo + 1));
    };
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        const int w = next(4, 130), h = next(4, 130);
        int x = -1, y = -1;
        const int64_t before = page.UsedArea();
        if (!page.Place(w, h, x, y)) {
            ++refused;
            EXPECT_EQ(page.UsedArea(), before) << "a refused rectangle takes nothing";
            continue;
        }
        const Placed p{x, y, w, h};
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
        ASSERT_LE(x + w, 512);
        ASSERT_LE(y + h, 512);
        for (const Placed& q : placed) ASSERT_FALSE(Overlap(p, q)) << i;
        placed.push_back(p);
    }
    EXPECT_GT(refused, 0) << "400 rectangles of up to 130 x 130 cannot all fit on 512 x 512";
    EXPECT_GT(page.UsedArea(), 512 * 512 / 2) << "the page is filled to more than half before it refuses";
}

TEST(AtlasPacker, RefusesWhatCannotFitAndFillsExactly) {
    struct Case {
        int w, h;
        bool fits;
    };
    const Case alone[] = {{512, 512, true}, {513, 10, false}, {10, 513, false}, {0, 10, false}, {10, -1, false}};
    for (const Case& c : alone) {
        engine::AtlasPacker page(512, 512);
        int x, y;
        EXPECT_EQ(page.Place(c.w, c.h, x, y), c.fits) << c.w << "x" << c.h;
    }
    // Four quarters fill the page; nothing more goes on it.
    engine::AtlasPacker page(512, 512);
    int x, y;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(page.Place(256, 256, x, y)) << i;
    EXPECT_EQ(page.UsedArea(), 512 * 512);
    EXPECT_FALSE(page.Place(1, 1, x, y));
}

}  // namespace
