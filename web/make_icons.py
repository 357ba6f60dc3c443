#!/usr/bin/env python3
"""The page's app icons (icon-192.png, icon-512.png): a boss of the game inside
its shield, on the game's dark backdrop, drawn from the game's own sprites.

usage: make_icons.py ASSETS_DIR OUT_DIR
"""
import os
import sys

import cairo

BOSS = "Sprites/Bosses/boss_1_10.png"
SHIELD = "Sprites/Bosses/boss_1_10_shield.png"


def icon(assets, size, out):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    cr = cairo.Context(surface)
    # Backdrop: a round-cornered square with the deep blue of the field.
    r = size * 0.18
    cr.new_sub_path()
    cr.arc(size - r, r, r, -1.5708, 0)
    cr.arc(size - r, size - r, r, 0, 1.5708)
    cr.arc(r, size - r, r, 1.5708, 3.14159)
    cr.arc(r, r, r, 3.14159, 4.71239)
    cr.close_path()
    grad = cairo.RadialGradient(size / 2, size * 0.45, size * 0.05, size / 2, size / 2, size * 0.75)
    grad.add_color_stop_rgb(0, 0.16, 0.22, 0.42)
    grad.add_color_stop_rgb(1, 0.03, 0.04, 0.10)
    cr.set_source(grad)
    cr.fill()
    for name, share in ((SHIELD, 0.86), (BOSS, 0.50)):
        img = cairo.ImageSurface.create_from_png(os.path.join(assets, name))
        scale = size * share / max(img.get_width(), img.get_height())
        cr.save()
        cr.translate(size / 2, size / 2)
        cr.scale(scale, scale)
        cr.set_source_surface(img, -img.get_width() / 2, -img.get_height() / 2)
        cr.paint()
        cr.restore()
    surface.write_to_png(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    assets, out = sys.argv[1], sys.argv[2]
    for size in (192, 512):
        icon(assets, size, os.path.join(out, "icon-%d.png" % size))


if __name__ == "__main__":
    main()
