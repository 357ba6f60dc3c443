#!/usr/bin/env python3
"""Draws the application icon of Quorvane in the sizes of the freedesktop
hicolor theme, into packaging/icons/hicolor/<N>x<N>/apps/quorvane.png, with
the palette and helpers of tools/make_art.py: a boss in its turning shield,
an army on the ring and a projectile rising at it, on a night-violet tile.
Every size is drawn at its own size (small sizes drop the studs), so each is
sharp; every run writes the same bytes.

    python3 tools/make_icons.py [--out DIR]      (default packaging/icons)
"""
import argparse
import math
import os
import random
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art as art  # noqa: E402

SIZES = [16, 24, 32, 48, 64, 128, 256, 512]


def draw(px):
    cv = art.Canvas(px, px)
    cr = cv.cr
    u = px / 64.0  # the design is 64 units square
    # the tile
    art.rounded_rect(cr, 1 * u, 1 * u, 62 * u, 62 * u, 13 * u)
    g = cairo.LinearGradient(0, 0, 0, px)
    g.add_color_stop_rgb(0, *art.light(art.VIOLET, 0.12))
    g.add_color_stop_rgb(1, *art.NIGHT)
    cr.set_source(g)
    cr.fill_preserve()
    art.rgba(cr, art.INK)
    cr.set_line_width(max(1.0, 1.6 * u))
    cr.stroke()
    cx, cy = 32 * u, 27 * u
    # the shield ring and its studs
    band = 17 * u
    art.circle(cr, cx, cy, band + 2.2 * u)
    art.circle(cr, cx, cy, band - 2.2 * u)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    art.rgba(cr, art.HUES["lilac"])
    cr.fill_preserve()
    art.rgba(cr, art.INK)
    cr.set_line_width(max(1.0, 1.0 * u))
    cr.stroke()
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    if px >= 32:
        for i in range(8):
            a = i * 2 * math.pi / 8 + math.pi / 8
            art.circle(cr, cx + band * math.cos(a), cy + band * math.sin(a), 1.1 * u)
            art.rgba(cr, art.dark(art.HUES["lilac"], 0.3))
            cr.fill()
    # an army standing on the ring, and the boss in the middle
    a = -math.pi * 0.22
    ax, ay = cx + (band + 3.5 * u) * math.cos(a), cy + (band + 3.5 * u) * math.sin(a)
    art.circle(cr, ax, ay, 4 * u)
    art.fill_outline(cr, art.HUES["red"], ax, ay, 4 * u, max(1.0, 0.9 * u))
    art.circle(cr, cx, cy, 11 * u)
    art.fill_outline(cr, art.HUES["purple"], cx, cy, 11 * u, max(1.0, 1.2 * u))
    if px >= 24:
        art.face(cr, cx, cy + 0.5 * u, 10 * u, "angry", random.Random("Icon"))
    # the projectile rising from below
    x, top, bottom = 32 * u, 44 * u, 60 * u
    cr.move_to(x, top)
    cr.line_to(x + 3.2 * u, top + 5 * u)
    cr.line_to(x + 1.1 * u, top + 5 * u)
    cr.line_to(x + 1.1 * u, bottom)
    cr.line_to(x - 1.1 * u, bottom)
    cr.line_to(x - 1.1 * u, top + 5 * u)
    cr.line_to(x - 3.2 * u, top + 5 * u)
    cr.close_path()
    art.fill_outline(cr, art.GOLD, x, top + 8 * u, 8 * u, max(1.0, 0.8 * u), flat=True)
    return cv


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                                  "packaging", "icons"))
    args = ap.parse_args()
    for px in SIZES:
        path = draw(px).save(os.path.join(args.out, "hicolor", "%dx%d" % (px, px), "apps"), "quorvane")
        print(path)


if __name__ == "__main__":
    main()
