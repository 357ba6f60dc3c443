#!/usr/bin/env python3
"""Draws every picture of Quorvane into assets/Sprites/ as PNG with pycairo
(Debian's python3-cairo): bosses (body with a face, and a shield ring),
monsters, armies, the character, the 73 projectile items, the particle
sprites, the UI pieces and the backgrounds.

One palette, dark outlines, anti-aliased vector shapes. The drawing is fully
determined by the look and item keys (seeded randoms), so every run writes the
same bytes; tools/check_art.sh proves that the committed pictures are these.

    python3 tools/make_art.py [--assets DIR]
"""
import argparse
import math
import os
import random
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_content as content  # noqa: E402  (the look, item and sprite lists)

# ---------------------------------------------------------------------------
# The palette.


def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


INK = hexrgb("#24122f")          # every outline
WHITE = hexrgb("#fff8ef")
NIGHT = hexrgb("#1b1f3a")
VIOLET = hexrgb("#5f3e75")
HUES = {
    "red": hexrgb("#ff5a5f"), "orange": hexrgb("#ff9f43"), "yellow": hexrgb("#ffd93d"),
    "lime": hexrgb("#a3e048"), "green": hexrgb("#3ecf8e"), "teal": hexrgb("#2ec4b6"),
    "sky": hexrgb("#4cc9f0"), "blue": hexrgb("#4f6cf0"), "purple": hexrgb("#9d4edd"),
    "pink": hexrgb("#ff70a6"), "brown": hexrgb("#c08552"), "grey": hexrgb("#a7adc4"),
    "mint": hexrgb("#8ef0c8"), "coral": hexrgb("#ff8c69"), "lilac": hexrgb("#c9a7ff"),
}
HUE_ORDER = ["red", "orange", "yellow", "lime", "green", "teal", "sky", "blue", "purple", "pink", "brown",
             "grey", "mint", "coral", "lilac"]
GOLD = hexrgb("#ffc93c")
GOLD_DARK = hexrgb("#d98a1c")
CLASS_COLOURS = {"normal": hexrgb("#d4dae6"), "rare": hexrgb("#4cc9f0"), "legend": hexrgb("#ffc93c")}
CLASS_GLOW = {"normal": None, "rare": hexrgb("#3a8dff"), "legend": hexrgb("#ffb020")}


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def light(c, t=0.45):
    return mix(c, (1, 1, 1), t)


def dark(c, t=0.35):
    return mix(c, INK, t)


# ---------------------------------------------------------------------------
# Drawing helpers.


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
        self.cr = cairo.Context(self.surface)
        self.cr.set_antialias(cairo.ANTIALIAS_BEST)
        self.cr.set_line_join(cairo.LINE_JOIN_ROUND)
        self.cr.set_line_cap(cairo.LINE_CAP_ROUND)

    def save(self, root, name):
        path = os.path.join(root, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.surface.flush()
        self.surface.write_to_png(path)
        return path


def rgba(cr, c, a=1.0):
    cr.set_source_rgba(c[0], c[1], c[2], a)


def shaded(cr, colour, cx, cy, r):
    """A radial fill: lit at the upper left, deeper at the lower right."""
    g = cairo.RadialGradient(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.15)
    g.add_color_stop_rgb(0, *light(colour, 0.45))
    g.add_color_stop_rgb(0.55, *colour)
    g.add_color_stop_rgb(1, *dark(colour, 0.3))
    cr.set_source(g)


def fill_outline(cr, colour, cx, cy, r, width, flat=False):
    """Fills the current path shaded (or flat) and strokes it with the ink outline."""
    if flat:
        rgba(cr, colour)
    else:
        shaded(cr, colour, cx, cy, r)
    cr.fill_preserve()
    rgba(cr, INK)
    cr.set_line_width(width)
    cr.stroke()


def circle(cr, x, y, r):
    cr.new_sub_path()
    cr.arc(x, y, r, 0, 2 * math.pi)


def rounded_rect(cr, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    cr.close_path()


def star_path(cr, x, y, r_out, r_in, points, rot=-math.pi / 2):
    cr.new_sub_path()
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        if i == 0:
            cr.move_to(x + r * math.cos(a), y + r * math.sin(a))
        else:
            cr.line_to(x + r * math.cos(a), y + r * math.sin(a))
    cr.close_path()


def glow(cr, colour, x, y, r, alpha=0.8):
    g = cairo.RadialGradient(x, y, 0, x, y, r)
    g.add_color_stop_rgba(0, colour[0], colour[1], colour[2], alpha)
    g.add_color_stop_rgba(1, colour[0], colour[1], colour[2], 0)
    cr.set_source(g)
    circle(cr, x, y, r)
    cr.fill()


def sparkle(cr, x, y, r, colour=WHITE, alpha=1.0):
    cr.save()
    rgba(cr, colour, alpha)
    cr.move_to(x, y - r)
    cr.curve_to(x + r * 0.12, y - r * 0.12, x + r * 0.12, y - r * 0.12, x + r, y)
    cr.curve_to(x + r * 0.12, y + r * 0.12, x + r * 0.12, y + r * 0.12, x, y + r)
    cr.curve_to(x - r * 0.12, y + r * 0.12, x - r * 0.12, y + r * 0.12, x - r, y)
    cr.curve_to(x - r * 0.12, y - r * 0.12, x - r * 0.12, y - r * 0.12, x, y - r)
    cr.fill()
    cr.restore()


def gloss(cr, x, y, rx, ry, alpha=0.45):
    """The white shine on a round surface."""
    cr.save()
    cr.translate(x, y)
    cr.scale(rx, ry)
    circle(cr, 0, 0, 1)
    cr.restore()
    rgba(cr, (1, 1, 1), alpha)
    cr.fill()


def text(cr, s, x, y, size, colour=WHITE, outline=INK, width=None, bold=True):
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL,
                        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    ext = cr.text_extents(s)
    cr.move_to(x - ext.width / 2 - ext.x_bearing, y - ext.height / 2 - ext.y_bearing)
    cr.text_path(s)
    rgba(cr, outline)
    cr.set_line_width(width if width is not None else size * 0.16)
    cr.stroke_preserve()
    rgba(cr, colour)
    cr.fill()


# ---------------------------------------------------------------------------
# Faces.


def face(cr, cx, cy, s, mood, rnd, eye_colour=WHITE):
    """Eyes and mouth at (cx, cy), size s (about the body radius)."""
    ex, ey, er = s * 0.36, -s * 0.08, s * 0.2
    cyclops = mood == "cyclops"
    eyes = [(0, ey, er * 1.5)] if cyclops else [(-ex, ey, er), (ex, ey, er)]
    for x, y, r in eyes:
        circle(cr, cx + x, cy + y, r)
        rgba(cr, eye_colour)
        cr.fill_preserve()
        rgba(cr, INK)
        cr.set_line_width(s * 0.05)
        cr.stroke()
        look = r * 0.3
        circle(cr, cx + x + look * 0.3, cy + y + look * 0.35, r * 0.52)
        rgba(cr, INK)
        cr.fill()
        circle(cr, cx + x - r * 0.05, cy + y - r * 0.12, r * 0.18)
        rgba(cr, (1, 1, 1))
        cr.fill()
    cr.set_line_width(s * 0.075)
    rgba(cr, INK)
    if mood in ("angry", "boss", "legend"):
        for side in (-1, 1):          # brows slanting down to the middle
            cr.move_to(cx + side * (ex + er * 1.1), cy + ey - er * 1.55)
            cr.line_to(cx + side * (ex - er * 0.9), cy + ey - er * 0.95)
            cr.stroke()
    elif mood == "sleepy":
        for side in (-1, 1):          # heavy lids
            cr.save()
            circle(cr, cx + side * ex, cy + ey, er * 1.02)
            cr.clip()
            cr.rectangle(cx + side * ex - er * 1.2, cy + ey - er * 1.2, er * 2.4, er * 1.1)
            rgba(cr, INK, 0.85)
            cr.fill()
            cr.restore()
    my = cy + s * 0.36
    mw = s * 0.34
    if mood in ("boss", "legend"):    # a wide grin with fangs
        cr.move_to(cx - mw, my - s * 0.05)
        cr.curve_to(cx - mw * 0.5, my + s * 0.22, cx + mw * 0.5, my + s * 0.22, cx + mw, my - s * 0.05)
        cr.close_path()
        rgba(cr, hexrgb("#6b1d3a"))
        cr.fill_preserve()
        rgba(cr, INK)
        cr.stroke()
        for side in (-1, 1):
            x = cx + side * mw * 0.55
            cr.move_to(x - s * 0.06, my - s * 0.02)
            cr.line_to(x, my + s * 0.12)
            cr.line_to(x + s * 0.06, my - s * 0.01)
            cr.close_path()
            rgba(cr, WHITE)
            cr.fill_preserve()
            rgba(cr, INK)
            cr.set_line_width(s * 0.03)
            cr.stroke()
    elif mood == "o":
        circle(cr, cx, my + s * 0.02, s * 0.09)
        rgba(cr, hexrgb("#6b1d3a"))
        cr.fill_preserve()
        rgba(cr, INK)
        cr.stroke()
    elif mood == "angry":
        cr.move_to(cx - mw * 0.7, my + s * 0.08)
        cr.curve_to(cx - mw * 0.3, my - s * 0.06, cx + mw * 0.3, my - s * 0.06, cx + mw * 0.7, my + s * 0.08)
        cr.stroke()
    else:
        cr.move_to(cx - mw * 0.8, my - s * 0.02)
        cr.curve_to(cx - mw * 0.3, my + s * 0.16, cx + mw * 0.3, my + s * 0.16, cx + mw * 0.8, my - s * 0.02)
        cr.stroke()
    if mood in ("happy", "sleepy", "o"):  # cheeks
        for side in (-1, 1):
            cr.save()
            cr.translate(cx + side * s * 0.6, cy + s * 0.2)
            cr.scale(s * 0.13, s * 0.08)
            circle(cr, 0, 0, 1)
            cr.restore()
            rgba(cr, hexrgb("#ff6f91"), 0.55)
            cr.fill()


# ---------------------------------------------------------------------------
# Body shapes: each adds a path centred on (cx, cy) with radius r.


def path_blob(cr, cx, cy, r, rnd):
    cr.new_sub_path()
    n = 10
    pts = []
    for i in range(n):
        a = i * 2 * math.pi / n
        rr = r * (1 + rnd.uniform(-0.04, 0.04))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a) * 0.94 + r * 0.03))
    smooth_closed(cr, pts)


def smooth_closed(cr, pts):
    """A closed smooth curve through the midpoints of pts, each point pulling it like a control point."""
    n = len(pts)
    cr.move_to(*mid(pts[-1], pts[0]))
    for i in range(n):
        p, m0, m1 = pts[i], mid(pts[i - 1], pts[i]), mid(pts[i], pts[(i + 1) % n])
        cr.curve_to(m0[0] + (p[0] - m0[0]) * 2 / 3, m0[1] + (p[1] - m0[1]) * 2 / 3,
                    m1[0] + (p[0] - m1[0]) * 2 / 3, m1[1] + (p[1] - m1[1]) * 2 / 3, m1[0], m1[1])
    cr.close_path()


def mid(p, q):
    return ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)


def path_gear(cr, cx, cy, r, rnd):
    teeth = 10
    cr.new_sub_path()
    for i in range(teeth * 4):
        a = i * 2 * math.pi / (teeth * 4)
        rr = r if (i // 2) % 2 == 0 else r * 0.84
        x, y = cx + rr * math.cos(a), cy + rr * math.sin(a)
        cr.line_to(x, y) if i else cr.move_to(x, y)
    cr.close_path()


def path_star(cr, cx, cy, r, rnd, points=5):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * 0.62
        a = -math.pi / 2 + i * math.pi / points
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a) + r * 0.06))
    smooth_closed(cr, pts)


def path_flame(cr, cx, cy, r, rnd):
    cr.new_sub_path()
    cr.move_to(cx, cy - r * 1.12)
    cr.curve_to(cx + r * 0.35, cy - r * 0.7, cx + r * 1.05, cy - r * 0.35, cx + r * 0.98, cy + r * 0.25)
    cr.curve_to(cx + r * 0.9, cy + r * 0.85, cx + r * 0.45, cy + r * 0.98, cx, cy + r * 0.98)
    cr.curve_to(cx - r * 0.45, cy + r * 0.98, cx - r * 0.9, cy + r * 0.85, cx - r * 0.98, cy + r * 0.25)
    cr.curve_to(cx - r * 1.0, cy - r * 0.2, cx - r * 0.6, cy - r * 0.45, cx - r * 0.45, cy - r * 0.75)
    cr.curve_to(cx - r * 0.3, cy - r * 0.45, cx - r * 0.2, cy - r * 0.5, cx, cy - r * 1.12)
    cr.close_path()


def path_puff(cr, cx, cy, r, rnd):
    pts = []
    n = 16
    for i in range(n):
        a = i * 2 * math.pi / n
        rr = r * (0.9 if i % 2 else 1.02)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a) * 0.92))
    smooth_closed(cr, pts)


def path_dome(cr, cx, cy, r, rnd):
    """A squid: a dome with a wavy skirt."""
    cr.new_sub_path()
    cr.move_to(cx - r, cy + r * 0.2)
    cr.curve_to(cx - r, cy - r * 1.25, cx + r, cy - r * 1.25, cx + r, cy + r * 0.2)
    legs = 5
    w = 2 * r / legs
    for i in range(legs):
        x0 = cx + r - i * w
        cr.curve_to(x0 - w * 0.1, cy + r * 0.95, x0 - w * 0.9, cy + r * 0.95, x0 - w, cy + r * 0.2)
    cr.close_path()


def path_owl(cr, cx, cy, r, rnd):
    cr.new_sub_path()
    cr.move_to(cx - r * 0.75, cy - r * 0.62)
    cr.line_to(cx - r * 0.82, cy - r * 1.12)
    cr.curve_to(cx - r * 0.5, cy - r * 0.95, cx - r * 0.3, cy - r * 0.88, cx, cy - r * 0.88)
    cr.curve_to(cx + r * 0.3, cy - r * 0.88, cx + r * 0.5, cy - r * 0.95, cx + r * 0.82, cy - r * 1.12)
    cr.line_to(cx + r * 0.75, cy - r * 0.62)
    cr.curve_to(cx + r * 1.1, cy - r * 0.1, cx + r * 1.05, cy + r * 0.9, cx, cy + r * 0.98)
    cr.curve_to(cx - r * 1.05, cy + r * 0.9, cx - r * 1.1, cy - r * 0.1, cx - r * 0.75, cy - r * 0.62)
    cr.close_path()


def path_gem(cr, cx, cy, r, rnd):
    pts = [(cx, cy - r), (cx + r * 0.9, cy - r * 0.4), (cx + r * 0.78, cy + r * 0.62), (cx, cy + r),
           (cx - r * 0.78, cy + r * 0.62), (cx - r * 0.9, cy - r * 0.4)]
    cr.new_sub_path()
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.close_path()


def path_sprout(cr, cx, cy, r, rnd):
    path_blob(cr, cx, cy + r * 0.05, r * 0.95, rnd)


SHAPES = {"blob": path_blob, "gear": path_gear, "star": path_star, "flame": path_flame, "puff": path_puff,
          "dome": path_dome, "owl": path_owl, "gem": path_gem, "sprout": path_sprout}

# Normal looks: (shape, hue, mood). Their monsters share the hue.
NORMAL_LOOK_ART = {
    "boss_normal_1": ("blob", "yellow", "happy"), "boss_normal_2": ("gear", "grey", "angry"),
    "boss_normal_3": ("sprout", "lime", "happy"), "boss_normal_4": ("flame", "orange", "angry"),
    "boss_normal_5": ("puff", "sky", "sleepy"), "boss_normal_6": ("dome", "pink", "o"),
    "boss_normal_7": ("owl", "brown", "sleepy"), "boss_normal_8": ("star", "purple", "happy"),
}
CHALLENGE_HUES = {1: ["purple", "lilac", "pink"], 2: ["blue", "teal", "sky"], 3: ["red", "orange", "coral"],
                  4: ["sky", "mint", "grey"]}


def look_art(k):
    """(shape, hue name, mood, class) of a boss look."""
    if k in NORMAL_LOOK_ART:
        s, h, m = NORMAL_LOOK_ART[k]
        return s, h, m, None
    if k == "boss_3_1":
        return "coin", "yellow", "happy", None
    shapes = ["blob", "gear", "star", "flame", "puff", "dome", "owl", "gem"]
    if k.startswith("boss_1_"):
        n = int(k.split("_")[2])
        cls = content.boss_class(k)
        hue = {"legend": ["orange", "red"], "rare": ["sky", "blue", "teal", "purple", "mint"]}.get(
            cls, ["green", "brown", "grey", "coral", "lime", "pink", "yellow", "lilac", "teal"])
        return shapes[(n * 3) % 8], hue[n % len(hue)], "legend" if cls == "legend" else "boss", cls
    if k.startswith("boss_2_"):
        n = int(k.split("_")[2])
        return shapes[(n * 5 + 1) % 8], ["brown", "grey", "coral", "lilac"][n - 1], "sleepy", None
    c, n = int(k.split("_")[2]), int(k.split("_")[3])
    cls = content.boss_class(k)
    hues = CHALLENGE_HUES[c]
    return shapes[(n + c * 2) % 8], hues[n % 3], "legend" if cls == "legend" else "boss" if n >= 5 else "angry", cls


def draw_body(cr, cx, cy, r, shape, colour, rnd):
    lw = r * 0.075
    if shape == "coin":
        circle(cr, cx, cy, r)
        fill_outline(cr, GOLD, cx, cy, r, lw)
        circle(cr, cx, cy, r * 0.8)
        rgba(cr, GOLD_DARK, 0.6)
        cr.set_line_width(r * 0.06)
        cr.stroke()
        for i in range(16):
            a = i * math.pi / 8
            cr.move_to(cx + r * 0.86 * math.cos(a), cy + r * 0.86 * math.sin(a))
            cr.line_to(cx + r * 0.95 * math.cos(a), cy + r * 0.95 * math.sin(a))
        rgba(cr, GOLD_DARK)
        cr.set_line_width(r * 0.04)
        cr.stroke()
        gloss(cr, cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.16, 0.6)
        return
    SHAPES[shape](cr, cx, cy, r, rnd)
    fill_outline(cr, colour, cx, cy, r, lw)
    if shape == "gear":
        circle(cr, cx, cy, r * 0.7)
        rgba(cr, light(colour, 0.2))
        cr.fill_preserve()
        rgba(cr, INK)
        cr.set_line_width(lw * 0.6)
        cr.stroke()
    if shape == "sprout":       # two leaves on top
        for side in (-1, 1):
            cr.move_to(cx, cy - r * 0.85)
            cr.curve_to(cx + side * r * 0.1, cy - r * 1.25, cx + side * r * 0.5, cy - r * 1.3, cx + side * r * 0.62,
                        cy - r * 1.08)
            cr.curve_to(cx + side * r * 0.45, cy - r * 0.88, cx + side * r * 0.2, cy - r * 0.8, cx, cy - r * 0.85)
            fill_outline(cr, HUES["green"], cx, cy - r, r * 0.5, lw * 0.8)
    if shape == "gem":
        cr.move_to(cx - r * 0.9, cy - r * 0.4)
        cr.line_to(cx - r * 0.4, cy - r * 0.15)
        cr.line_to(cx + r * 0.4, cy - r * 0.15)
        cr.line_to(cx + r * 0.9, cy - r * 0.4)
        cr.move_to(cx - r * 0.4, cy - r * 0.15)
        cr.line_to(cx, cy - r)
        cr.line_to(cx + r * 0.4, cy - r * 0.15)
        rgba(cr, INK, 0.5)
        cr.set_line_width(lw * 0.5)
        cr.stroke()
    gloss(cr, cx - r * 0.38, cy - r * 0.5, r * 0.26, r * 0.14, 0.5)


def draw_crown(cr, cx, cy, r, cls, colour):
    """Marks of a boss-stage boss: a gold crown (Legend), blue horns (Rare), a helmet band (Normal)."""
    lw = r * 0.06
    if cls == "legend":
        glow_col = CLASS_GLOW["legend"]
        cr.move_to(cx - r * 0.55, cy - r * 0.72)
        cr.line_to(cx - r * 0.62, cy - r * 1.18)
        cr.line_to(cx - r * 0.3, cy - r * 0.95)
        cr.line_to(cx, cy - r * 1.28)
        cr.line_to(cx + r * 0.3, cy - r * 0.95)
        cr.line_to(cx + r * 0.62, cy - r * 1.18)
        cr.line_to(cx + r * 0.55, cy - r * 0.72)
        cr.close_path()
        fill_outline(cr, GOLD, cx, cy - r, r * 0.6, lw)
        for x, y in ((cx, cy - r * 0.9), (cx - r * 0.36, cy - r * 0.83), (cx + r * 0.36, cy - r * 0.83)):
            circle(cr, x, y, r * 0.07)
            fill_outline(cr, HUES["red"] if x == cx else HUES["sky"], x, y, r * 0.07, lw * 0.5, flat=True)
        sparkle(cr, cx + r * 0.75, cy - r * 1.05, r * 0.14, light(glow_col, 0.6))
        sparkle(cr, cx - r * 0.85, cy - r * 0.6, r * 0.1, light(glow_col, 0.6))
    elif cls == "rare":
        for side in (-1, 1):
            cr.move_to(cx + side * r * 0.45, cy - r * 0.7)
            cr.curve_to(cx + side * r * 0.6, cy - r * 1.05, cx + side * r * 0.85, cy - r * 1.15, cx + side * r * 0.95,
                        cy - r * 1.25)
            cr.curve_to(cx + side * r * 0.9, cy - r * 0.95, cx + side * r * 0.85, cy - r * 0.75, cx + side * r * 0.75,
                        cy - r * 0.5)
            cr.close_path()
            fill_outline(cr, CLASS_COLOURS["rare"], cx + side * r * 0.7, cy - r, r * 0.4, lw)
    elif cls == "normal":
        cr.save()
        cr.move_to(cx - r * 0.7, cy - r * 0.62)
        cr.curve_to(cx - r * 0.3, cy - r * 0.82, cx + r * 0.3, cy - r * 0.82, cx + r * 0.7, cy - r * 0.62)
        rgba(cr, INK)
        cr.set_line_width(r * 0.2)
        cr.stroke_preserve()
        rgba(cr, CLASS_COLOURS["normal"])
        cr.set_line_width(r * 0.12)
        cr.stroke()
        circle(cr, cx, cy - r * 0.74, r * 0.08)
        fill_outline(cr, HUES["red"], cx, cy - r * 0.74, r * 0.08, lw * 0.5, flat=True)
        cr.restore()


def draw_boss(root, k):
    shape, hue, mood, cls = look_art(k)
    colour = GOLD if shape == "coin" else HUES[hue]
    rnd = random.Random(k)
    px = content.BODY_PX
    cv = Canvas(px, px)
    cr = cv.cr
    c = px / 2
    r = px * 0.37
    if cls and CLASS_GLOW[cls]:
        glow(cr, CLASS_GLOW[cls], c, c, px * 0.5, 0.8)
    draw_body(cr, c, c + px * 0.04, r, shape, colour, rnd)
    face(cr, c, c + px * 0.06 - (r * 0.3 if shape == "dome" else 0), r * (0.9 if shape == "dome" else 1), mood, rnd)
    if cls:
        draw_crown(cr, c, c + px * 0.04, r, cls, colour)
    written = [cv.save(root, "Sprites/Bosses/" + k)]

    # The shield: a clear disc out to a rim at 3.2 units, on which the armies (3.6 units
    # out, 0.4 across) stand; studs, and one star, show its turn. The rim's studs take
    # the class colour of a boss that unlocks an item.
    sp = content.SHIELD_PX
    sv = Canvas(sp, sp)
    cr = sv.cr
    c = sp / 2
    band = 3.2 * content.SHIELD_PPU
    ring_col = GOLD if shape == "coin" else light(colour, 0.15)
    stud_col = CLASS_COLOURS[cls] if cls else dark(ring_col, 0.25)
    circle(cr, c, c, band)
    g = cairo.RadialGradient(c, c, band * 0.55, c, c, band)
    g.add_color_stop_rgba(0, ring_col[0], ring_col[1], ring_col[2], 0.0)
    g.add_color_stop_rgba(1, ring_col[0], ring_col[1], ring_col[2], 0.4)
    cr.set_source(g)
    cr.fill()
    circle(cr, c, c, band + 11)
    circle(cr, c, c, band - 11)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    rgba(cr, ring_col, 0.95)
    cr.fill_preserve()
    rgba(cr, INK)
    cr.set_line_width(4)
    cr.stroke()
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    studs = 8 if not cls else 12
    for i in range(studs):
        a = i * 2 * math.pi / studs
        x, y = c + band * math.cos(a), c + band * math.sin(a)
        if i == 0:
            star_path(cr, x, y, 17, 7, 4, a)
            fill_outline(cr, WHITE, x, y, 12, 3, flat=True)
        else:
            circle(cr, x, y, 6.5)
            fill_outline(cr, stud_col, x, y, 6, 2.5, flat=True)
    written.append(sv.save(root, "Sprites/Bosses/" + k + "_shield"))
    return written


MONSTER_ART = {  # shape, hue, wings
    "monster_1": ("blob", "yellow", "bat"), "monster_2": ("gear", "grey", "bug"), "monster_3": ("blob", "lime", "bee"),
    "monster_4": ("flame", "orange", "bat"), "monster_5": ("puff", "sky", "none"), "monster_6": ("blob", "pink", "fin"),
    "monster_7": ("owl", "brown", "bug"), "monster_8": ("star", "purple", "none"),
    "monster_ch_1": ("star", "lilac", "bat"), "monster_ch_2": ("blob", "teal", "fin"),
    "monster_ch_3": ("flame", "red", "bat"), "monster_ch_4": ("gem", "mint", "bug"),
}


def draw_monster(root, k):
    shape, hue, wings = MONSTER_ART[k]
    colour = HUES[hue]
    rnd = random.Random(k)
    px = content.MONSTER_PX
    cv = Canvas(px, px)
    cr = cv.cr
    c = px / 2
    r = px * 0.3
    lw = r * 0.09
    for side in (-1, 1):
        if wings == "bat":
            cr.move_to(c + side * r * 0.7, c - r * 0.3)
            cr.line_to(c + side * r * 1.6, c - r * 0.75)
            cr.curve_to(c + side * r * 1.45, c - r * 0.2, c + side * r * 1.55, c + r * 0.1, c + side * r * 1.4,
                        c + r * 0.35)
            cr.curve_to(c + side * r * 1.2, c + r * 0.1, c + side * r * 1.0, c + r * 0.25, c + side * r * 0.8,
                        c + r * 0.3)
            cr.close_path()
            fill_outline(cr, dark(colour, 0.25), c + side * r, c, r, lw)
        elif wings in ("bee", "bug"):
            cr.save()
            cr.translate(c + side * r * 1.0, c - r * 0.55)
            cr.rotate(side * 0.5)
            cr.scale(r * 0.55, r * 0.32)
            circle(cr, 0, 0, 1)
            cr.restore()
            rgba(cr, (0.85, 0.95, 1.0), 0.85)
            cr.fill_preserve()
            rgba(cr, INK)
            cr.set_line_width(lw * 0.8)
            cr.stroke()
        elif wings == "fin":
            cr.move_to(c + side * r * 0.85, c)
            cr.curve_to(c + side * r * 1.4, c - r * 0.5, c + side * r * 1.55, c + r * 0.1, c + side * r * 1.5,
                        c + r * 0.45)
            cr.curve_to(c + side * r * 1.2, c + r * 0.3, c + side * r * 1.0, c + r * 0.3, c + side * r * 0.8,
                        c + r * 0.35)
            cr.close_path()
            fill_outline(cr, light(colour, 0.2), c + side * r, c, r, lw)
    draw_body(cr, c, c, r, shape, colour, rnd)
    if wings == "bee":
        for dy in (0.15, 0.45):
            cr.save()
            SHAPES[shape](cr, c, c, r, random.Random(k))
            cr.clip()
            cr.rectangle(c - r * 1.2, c + r * dy, r * 2.4, r * 0.14)
            rgba(cr, INK, 0.8)
            cr.fill()
            cr.restore()
    face(cr, c, c + r * 0.05, r, "cyclops" if wings in ("bug", "none") and shape != "puff" else "happy", rnd)
    return [cv.save(root, "Sprites/Monsters/" + k)]


# Hues near gold: a deadly army of such a boss or monster is red instead, so
# that gold is worn by the gold army (a good hit) alone.
GOLD_LIKE_HUES = {"yellow", "orange", "brown", "coral"}


def deadly_hue(hue):
    return HUES["red"] if hue in GOLD_LIKE_HUES else HUES[hue]


def army_art(k):
    """(colour, spikes) of an army look: the colour of the boss or monster that grows it."""
    if k == "Army":
        return hexrgb("#e9e4ff"), 6
    if k == "Army_Gold_1":
        return GOLD, 0
    unit = k[len("Army_"):]
    if unit in MONSTER_ART:
        return deadly_hue(MONSTER_ART[unit][1]), 5
    shape, hue, _, cls = look_art(unit)
    # The gold boss's minions are deadly like every other, and not gold either.
    colour = HUES["red"] if shape == "coin" else deadly_hue(hue)
    return colour, {"legend": 8, "rare": 7}.get(cls, 6)


def draw_army(root, k):
    colour, spikes = army_art(k)
    px = content.ARMY_PX
    cv = Canvas(px, px)
    cr = cv.cr
    c = px / 2
    r = 0.3 * content.ARMY_PPU        # the collider's radius
    if k == "Army_Gold_1":             # a gold coin with a star in a halo: a good target
        glow(cr, GOLD, c, c, px * 0.5, 0.6)
        circle(cr, c, c, r * 1.22)       # the halo: a bright ring no deadly army has
        rgba(cr, hexrgb("#fff3b0"), 0.95)
        cr.set_line_width(3)
        cr.stroke()
        circle(cr, c, c, r * 1.05)
        fill_outline(cr, GOLD, c, c, r, 2.5)
        star_path(cr, c, c + 0.5, r * 0.62, r * 0.28, 5)
        fill_outline(cr, hexrgb("#fff3b0"), c, c, r * 0.6, 1.5, flat=True)
        gloss(cr, c - r * 0.4, c - r * 0.5, r * 0.25, r * 0.14, 0.7)
    else:                               # a spiky little minion: a bad target
        star_path(cr, c, c, r * 1.3, r * 0.92, spikes, random.Random(k).uniform(0, 1))
        fill_outline(cr, dark(colour, 0.35), c, c, r * 1.3, 2.5, flat=True)
        circle(cr, c, c, r * 0.86)
        fill_outline(cr, colour, c, c, r * 0.86, 2.2)
        for side in (-1, 1):
            circle(cr, c + side * r * 0.32, c - r * 0.05, r * 0.2)
            rgba(cr, WHITE)
            cr.fill()
            circle(cr, c + side * r * 0.3, c, r * 0.11)
            rgba(cr, INK)
            cr.fill()
        cr.move_to(c - r * 0.55, c - r * 0.45)
        cr.line_to(c - r * 0.1, c - r * 0.25)
        cr.move_to(c + r * 0.55, c - r * 0.45)
        cr.line_to(c + r * 0.1, c - r * 0.25)
        rgba(cr, INK)
        cr.set_line_width(2)
        cr.stroke()
    return [cv.save(root, "Sprites/Armies/" + k.lower())]


def draw_character(root):
    px = content.CHARACTER_PX
    cv = Canvas(px, px)
    cr = cv.cr
    c = px / 2
    r = px * 0.3
    # a little round pilot in a bubble helmet, facing up
    cr.move_to(c - r * 0.9, c + r * 0.9)
    cr.curve_to(c - r * 1.2, c + r * 0.2, c - r * 0.6, c - r * 0.2, c, c - r * 0.2)
    cr.curve_to(c + r * 0.6, c - r * 0.2, c + r * 1.2, c + r * 0.2, c + r * 0.9, c + r * 0.9)
    cr.close_path()
    fill_outline(cr, HUES["teal"], c, c + r * 0.4, r, 4)
    circle(cr, c, c - r * 0.35, r * 0.75)
    fill_outline(cr, hexrgb("#ffe0c2"), c, c - r * 0.35, r * 0.75, 4)
    face(cr, c, c - r * 0.38, r * 0.7, "happy", random.Random("Character"))
    circle(cr, c, c - r * 0.35, r * 0.98)
    rgba(cr, HUES["sky"], 0.22)
    cr.fill_preserve()
    rgba(cr, INK)
    cr.set_line_width(4)
    cr.stroke()
    gloss(cr, c - r * 0.45, c - r * 0.9, r * 0.28, r * 0.14, 0.7)
    star_path(cr, c, c + r * 0.55, r * 0.22, r * 0.1, 5)
    fill_outline(cr, GOLD, c, c + r * 0.55, r * 0.22, 2, flat=True)
    return [cv.save(root, "Sprites/Units/character")]


# ---------------------------------------------------------------------------
# Projectile items. The shape and hue make each distinct; the class shows as a
# frame of light: none (Normal), a blue glow with two sparkles (Rare), a gold
# glow, rays and four sparkles (Legend).


def proj_arrow(cr, cx, top, bottom, w, col):
    cr.move_to(cx, top)
    cr.line_to(cx + w * 0.5, top + w * 0.7)
    cr.line_to(cx + w * 0.16, top + w * 0.6)
    cr.line_to(cx + w * 0.16, bottom - w * 0.5)
    cr.line_to(cx + w * 0.42, bottom)
    cr.line_to(cx - w * 0.42, bottom)
    cr.line_to(cx - w * 0.16, bottom - w * 0.5)
    cr.line_to(cx - w * 0.16, top + w * 0.6)
    cr.line_to(cx - w * 0.5, top + w * 0.7)
    cr.close_path()


def proj_bullet(cr, cx, top, bottom, w, col):
    cr.move_to(cx - w * 0.3, bottom)
    cr.line_to(cx - w * 0.3, top + w * 0.6)
    cr.curve_to(cx - w * 0.3, top + w * 0.1, cx + w * 0.3, top + w * 0.1, cx + w * 0.3, top + w * 0.6)
    cr.line_to(cx + w * 0.3, bottom)
    cr.close_path()


def proj_crystal(cr, cx, top, bottom, w, col):
    m = (top + bottom) / 2
    cr.move_to(cx, top)
    cr.line_to(cx + w * 0.42, m - w * 0.3)
    cr.line_to(cx + w * 0.25, bottom)
    cr.line_to(cx - w * 0.25, bottom)
    cr.line_to(cx - w * 0.42, m - w * 0.3)
    cr.close_path()


def proj_flame(cr, cx, top, bottom, w, col):
    cr.move_to(cx, top)
    cr.curve_to(cx + w * 0.55, top + (bottom - top) * 0.45, cx + w * 0.4, bottom, cx, bottom)
    cr.curve_to(cx - w * 0.4, bottom, cx - w * 0.55, top + (bottom - top) * 0.45, cx, top)
    cr.close_path()


def proj_leaf(cr, cx, top, bottom, w, col):
    cr.move_to(cx, top)
    cr.curve_to(cx + w * 0.6, top + (bottom - top) * 0.3, cx + w * 0.4, bottom - w * 0.4, cx, bottom)
    cr.curve_to(cx - w * 0.4, bottom - w * 0.4, cx - w * 0.6, top + (bottom - top) * 0.3, cx, top)
    cr.close_path()


def proj_bolt(cr, cx, top, bottom, w, col):
    h = bottom - top
    pts = [(cx + w * 0.1, top), (cx + w * 0.45, top), (cx + w * 0.1, top + h * 0.42), (cx + w * 0.4, top + h * 0.42),
           (cx - w * 0.15, bottom), (cx, top + h * 0.55), (cx - w * 0.35, top + h * 0.55)]
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.close_path()


def proj_orb(cr, cx, top, bottom, w, col):
    r = w * 0.42
    cr.move_to(cx + r * 0.6, top + r + r * 0.6)
    cr.line_to(cx, bottom)
    cr.line_to(cx - r * 0.6, top + r + r * 0.6)
    cr.close_path()
    circle(cr, cx, top + r + 2, r)


def proj_star(cr, cx, top, bottom, w, col):
    r = w * 0.48
    star_path(cr, cx, top + r + 2, r, r * 0.45, 5)
    cr.rectangle(cx - w * 0.08, top + r * 1.7, w * 0.16, bottom - top - r * 1.7)


def proj_rocket(cr, cx, top, bottom, w, col):
    h = bottom - top
    cr.move_to(cx, top)
    cr.curve_to(cx + w * 0.35, top + h * 0.15, cx + w * 0.3, top + h * 0.5, cx + w * 0.25, bottom - h * 0.2)
    cr.line_to(cx + w * 0.5, bottom)
    cr.line_to(cx - w * 0.5, bottom)
    cr.line_to(cx - w * 0.25, bottom - h * 0.2)
    cr.curve_to(cx - w * 0.3, top + h * 0.5, cx - w * 0.35, top + h * 0.15, cx, top)
    cr.close_path()


def proj_trident(cr, cx, top, bottom, w, col):
    h = bottom - top
    for dx, t in ((-w * 0.38, top + h * 0.12), (0, top), (w * 0.38, top + h * 0.12)):
        cr.move_to(cx + dx, t)
        cr.line_to(cx + dx + w * 0.12, t + h * 0.18)
        cr.line_to(cx + dx - w * 0.12, t + h * 0.18)
        cr.close_path()
    cr.rectangle(cx - w * 0.45, top + h * 0.28, w * 0.9, w * 0.14)
    cr.rectangle(cx - w * 0.08, top + h * 0.15, w * 0.16, h * 0.85)


def proj_heart(cr, cx, top, bottom, w, col):
    r = w * 0.26
    y = top + r + 4
    cr.move_to(cx, y + r * 2.1)
    cr.curve_to(cx - r * 2.3, y + r * 0.6, cx - r * 1.6, y - r * 1.4, cx, y - r * 0.2)
    cr.curve_to(cx + r * 1.6, y - r * 1.4, cx + r * 2.3, y + r * 0.6, cx, y + r * 2.1)
    cr.close_path()
    cr.rectangle(cx - w * 0.07, y + r * 2.0, w * 0.14, bottom - y - r * 2.0)


def proj_feather(cr, cx, top, bottom, w, col):
    h = bottom - top
    cr.move_to(cx, top)
    cr.curve_to(cx + w * 0.55, top + h * 0.2, cx + w * 0.4, top + h * 0.7, cx + w * 0.05, bottom - h * 0.1)
    cr.line_to(cx, bottom)
    cr.line_to(cx - w * 0.05, bottom - h * 0.1)
    cr.curve_to(cx - w * 0.4, top + h * 0.7, cx - w * 0.55, top + h * 0.2, cx, top)
    cr.close_path()


def proj_comet(cr, cx, top, bottom, w, col):
    r = w * 0.3
    cr.move_to(cx + r, top + r * 1.2)
    cr.curve_to(cx + r * 0.8, top + (bottom - top) * 0.6, cx + r * 0.2, bottom - 8, cx, bottom)
    cr.curve_to(cx - r * 0.2, bottom - 8, cx - r * 0.8, top + (bottom - top) * 0.6, cx - r, top + r * 1.2)
    cr.close_path()
    circle(cr, cx, top + r * 1.2, r)


def proj_key(cr, cx, top, bottom, w, col):
    r = w * 0.3
    circle(cr, cx, top + r + 3, r)
    cr.rectangle(cx - w * 0.08, top + r * 1.8, w * 0.16, bottom - top - r * 1.8)
    cr.rectangle(cx, bottom - w * 0.5, w * 0.3, w * 0.12)
    cr.rectangle(cx, bottom - w * 0.25, w * 0.22, w * 0.12)


PROJ_SHAPES = [proj_arrow, proj_bullet, proj_crystal, proj_flame, proj_leaf, proj_bolt, proj_orb, proj_star,
               proj_rocket, proj_trident, proj_heart, proj_feather, proj_comet, proj_key]


def item_look(index, item_id):
    """(shape, hue) of the item at its place in the item table; no two items share both."""
    shape = PROJ_SHAPES[index % len(PROJ_SHAPES)]
    hue = HUE_ORDER[(index * 4 + (index // len(PROJ_SHAPES)) * 3) % len(HUE_ORDER)]
    return shape, hue


def draw_item(root, index, item_id, cls):
    shape, hue = item_look(index, item_id)
    colour = HUES[hue]
    w, h = content.ITEM_W, content.ITEM_H
    cv = Canvas(w, h)
    cr = cv.cr
    cx = w / 2
    pad = 8
    top, bottom = pad + 2, h - pad
    body_w = w - 2 * pad - 8
    if cls != "normal":
        g = CLASS_GLOW[cls]
        cr.save()
        cr.translate(cx, h / 2)
        cr.scale(w * 0.5, h * 0.5)
        rg = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
        rg.add_color_stop_rgba(0, g[0], g[1], g[2], 0.75)
        rg.add_color_stop_rgba(0.6, g[0], g[1], g[2], 0.35)
        rg.add_color_stop_rgba(1, g[0], g[1], g[2], 0)
        cr.set_source(rg)
        circle(cr, 0, 0, 1)
        cr.fill()
        cr.restore()
        if cls == "legend":
            for i in range(8):
                a = i * math.pi / 4 + 0.2
                cr.move_to(cx + 6 * math.cos(a), h / 2 + 6 * math.sin(a))
                cr.line_to(cx + w * 0.48 * math.cos(a), h / 2 + h * 0.45 * math.sin(a))
            rgba(cr, light(GOLD, 0.5), 0.45)
            cr.set_line_width(3)
            cr.stroke()
    shape(cr, cx, top, bottom, body_w, colour)
    rim = CLASS_COLOURS[cls]
    # a rim of the class colour under the ink line
    cr.set_line_width(7 if cls != "normal" else 5)
    rgba(cr, INK)
    cr.stroke_preserve()
    g = cairo.LinearGradient(cx - body_w / 2, top, cx + body_w / 2, bottom)
    g.add_color_stop_rgb(0, *light(colour, 0.4))
    g.add_color_stop_rgb(0.5, *colour)
    g.add_color_stop_rgb(1, *dark(colour, 0.3))
    cr.set_source(g)
    cr.fill_preserve()
    rgba(cr, rim)
    cr.set_line_width(2.2 if cls != "normal" else 1.2)
    cr.stroke()
    # a shine down the left
    cr.move_to(cx - body_w * 0.12, top + 14)
    cr.line_to(cx - body_w * 0.12, top + (bottom - top) * 0.45)
    rgba(cr, (1, 1, 1), 0.6)
    cr.set_line_width(3)
    cr.stroke()
    if cls == "rare":
        sparkle(cr, cx + w * 0.3, top + 16, 6, WHITE)
        sparkle(cr, cx - w * 0.32, h * 0.62, 5, WHITE)
    elif cls == "legend":
        for (x, y, s) in ((cx + w * 0.32, top + 12, 7), (cx - w * 0.33, h * 0.4, 6), (cx + w * 0.34, h * 0.7, 5),
                          (cx - w * 0.28, h * 0.85, 5)):
            sparkle(cr, x, y, s, hexrgb("#fff6c8"))
    return [cv.save(root, "Sprites/Items/" + item_id.lower())]


# ---------------------------------------------------------------------------
# Particle sprites: light shapes that the particle colour tints.


def draw_fx(root):
    out = []
    for k in content.FX_SPRITES:
        px = content.FX_PX[k]
        cv = Canvas(px, px)
        cr = cv.cr
        c = px / 2
        if k == "Fx_Spark":
            glow(cr, WHITE, c, c, c, 0.7)
            sparkle(cr, c, c, c * 0.9, (1, 1, 1))
        elif k == "Fx_Glow":
            glow(cr, (1, 1, 1), c, c, c, 1.0)
        elif k == "Fx_Star":
            star_path(cr, c, c + 1, c * 0.9, c * 0.42, 5)
            rgba(cr, (1, 1, 1))
            cr.fill_preserve()
            rgba(cr, hexrgb("#d8d0f0"))
            cr.set_line_width(2)
            cr.stroke()
        elif k == "Fx_Ring":
            circle(cr, c, c, c * 0.8)
            rgba(cr, (1, 1, 1))
            cr.set_line_width(c * 0.18)
            cr.stroke()
        elif k == "Fx_Coin":
            circle(cr, c, c, c * 0.85)
            fill_outline(cr, GOLD, c, c, c * 0.85, 3)
            star_path(cr, c, c + 1, c * 0.45, c * 0.2, 5)
            fill_outline(cr, hexrgb("#fff3b0"), c, c, c * 0.45, 1.5, flat=True)
            gloss(cr, c - c * 0.35, c - c * 0.45, c * 0.22, c * 0.12, 0.7)
        elif k == "Fx_Shard":
            cr.move_to(c, c * 0.1)
            cr.line_to(c + c * 0.45, c)
            cr.line_to(c, c * 1.9)
            cr.line_to(c - c * 0.45, c)
            cr.close_path()
            rgba(cr, (1, 1, 1))
            cr.fill()
        elif k == "Fx_Smoke":
            rnd = random.Random(k)
            for _ in range(7):
                x, y = c + rnd.uniform(-c * 0.3, c * 0.3), c + rnd.uniform(-c * 0.3, c * 0.3)
                glow(cr, (1, 1, 1), x, y, c * rnd.uniform(0.45, 0.65), 0.45)
        elif k == "Fx_Point":
            glow(cr, (1, 1, 1), c, c, c, 0.5)
            circle(cr, c, c, c * 0.35)
            rgba(cr, (1, 1, 1))
            cr.fill()
        out.append(cv.save(root, content.fx_image(k)))
    return out


# ---------------------------------------------------------------------------
# UI.

BTN_COLOURS = {"primary": hexrgb("#ff9f43"), "secondary": hexrgb("#2ec4b6"), "gray": hexrgb("#8a8fa3")}
PANEL = hexrgb("#3b2656")
PANEL_LIGHT = hexrgb("#5a3c7e")


def ui_panel(root, name, w, h, fill, border_col, radius, lw=6, inner=True):
    cv = Canvas(w, h)
    cr = cv.cr
    rounded_rect(cr, lw, lw, w - 2 * lw, h - 2 * lw, radius)
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgb(0, *light(fill, 0.12))
    g.add_color_stop_rgb(1, *dark(fill, 0.15))
    cr.set_source(g)
    cr.fill_preserve()
    rgba(cr, INK)
    cr.set_line_width(lw)
    cr.stroke()
    if inner:
        rounded_rect(cr, lw * 2.2, lw * 2.2, w - 4.4 * lw, h - 4.4 * lw, radius * 0.75)
        rgba(cr, border_col, 0.9)
        cr.set_line_width(lw * 0.6)
        cr.stroke()
    return cv.save(root, name)


def ui_button(root, name, colour, w=320, h=112):
    cv = Canvas(w, h)
    cr = cv.cr
    r = h * 0.36
    rounded_rect(cr, 5, 12, w - 10, h - 17, r)
    rgba(cr, dark(colour, 0.45))
    cr.fill_preserve()
    rgba(cr, INK)
    cr.set_line_width(5)
    cr.stroke()
    rounded_rect(cr, 5, 5, w - 10, h - 22, r)
    g = cairo.LinearGradient(0, 5, 0, h - 17)
    g.add_color_stop_rgb(0, *light(colour, 0.3))
    g.add_color_stop_rgb(1, *colour)
    cr.set_source(g)
    cr.fill_preserve()
    rgba(cr, INK)
    cr.set_line_width(5)
    cr.stroke()
    rounded_rect(cr, 22, 14, w - 44, (h - 22) * 0.32, r * 0.5)
    rgba(cr, (1, 1, 1), 0.35)
    cr.fill()
    return cv.save(root, name)


def ui_frame(root, name, border, px=160, glow_col=None, selected=False):
    cv = Canvas(px, px)
    cr = cv.cr
    if glow_col:
        rounded_rect(cr, 2, 2, px - 4, px - 4, 30)
        rgba(cr, glow_col, 0.35)
        cr.fill()
    rounded_rect(cr, 8, 8, px - 16, px - 16, 24)
    g = cairo.LinearGradient(0, 0, 0, px)
    g.add_color_stop_rgb(0, *PANEL_LIGHT)
    g.add_color_stop_rgb(1, *PANEL)
    cr.set_source(g)
    cr.fill_preserve()
    rgba(cr, INK)
    cr.set_line_width(6)
    cr.stroke()
    rounded_rect(cr, 14, 14, px - 28, px - 28, 19)
    rgba(cr, border)
    cr.set_line_width(6 if selected else 4)
    cr.stroke()
    if selected:
        for x, y in ((24, 24), (px - 24, px - 24)):
            sparkle(cr, x, y, 12, WHITE)
    return cv.save(root, name)


def coin(cr, c, r):
    circle(cr, c, c, r)
    fill_outline(cr, GOLD, c, c, r, r * 0.12)
    circle(cr, c, c, r * 0.72)
    rgba(cr, GOLD_DARK)
    cr.set_line_width(r * 0.1)
    cr.stroke()
    text(cr, "Q", c, c + r * 0.02, r * 0.95, hexrgb("#fff3b0"), GOLD_DARK, r * 0.1)
    gloss(cr, c - r * 0.4, c - r * 0.5, r * 0.25, r * 0.13, 0.7)


def icon_base(px=96):
    cv = Canvas(px, px)
    return cv, cv.cr, px / 2


def stroke_glyph(cr, width, colour=WHITE):
    """Strokes the path thick in ink, then thinner in colour: a readable outlined glyph."""
    rgba(cr, INK)
    cr.set_line_width(width + 8)
    cr.stroke_preserve()
    rgba(cr, colour)
    cr.set_line_width(width)
    cr.stroke()


def fill_glyph(cr, colour=WHITE, width=6):
    rgba(cr, INK)
    cr.set_line_width(width)
    cr.stroke_preserve()
    rgba(cr, colour)
    cr.fill()


def draw_icon(cr, name, c, s):
    """A glyph of radius about s at the centre c."""
    if name == "Settings":
        path_gear(cr, c, c, s * 0.9, None)
        circle(cr, c, c, s * 0.35)
        cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        fill_glyph(cr)
        cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    elif name == "Items":
        proj_arrow(cr, c, c - s, c + s, s * 1.2, None)
        fill_glyph(cr, CLASS_COLOURS["rare"])
    elif name == "Ranking":
        for i, (hgt, col) in enumerate(((0.9, hexrgb("#d4dae6")), (1.5, GOLD), (0.6, HUES["coral"]))):
            x = c - s + i * s * 0.67
            cr.rectangle(x, c + s * 0.8 - s * hgt, s * 0.62, s * hgt)
            fill_glyph(cr, col)
    elif name == "LevelInfo":
        star_path(cr, c, c + s * 0.08, s, s * 0.45, 5)
        fill_glyph(cr, GOLD)
    elif name == "TimeReward":
        circle(cr, c, c, s * 0.9)
        fill_glyph(cr, WHITE)
        cr.move_to(c, c - s * 0.6)
        cr.line_to(c, c)
        cr.line_to(c + s * 0.45, c + s * 0.2)
        rgba(cr, INK)
        cr.set_line_width(s * 0.16)
        cr.stroke()
    elif name == "Challenge":
        for side in (-1, 1):
            cr.move_to(c + side * s * 0.85, c - s * 0.85)
            cr.line_to(c - side * s * 0.7, c + s * 0.7)
        stroke_glyph(cr, s * 0.22, hexrgb("#e9e4ff"))
        for side in (-1, 1):
            cr.move_to(c - side * s * 0.95, c + s * 0.45)
            cr.line_to(c - side * s * 0.45, c + s * 0.95)
        stroke_glyph(cr, s * 0.2, GOLD)
    elif name == "Booster":
        cr.move_to(c + s * 0.15, c - s)
        cr.line_to(c - s * 0.55, c + s * 0.15)
        cr.line_to(c - s * 0.02, c + s * 0.15)
        cr.line_to(c - s * 0.2, c + s)
        cr.line_to(c + s * 0.6, c - s * 0.2)
        cr.line_to(c + s * 0.05, c - s * 0.2)
        cr.close_path()
        fill_glyph(cr, HUES["yellow"])
    elif name == "Check":
        cr.move_to(c - s * 0.75, c)
        cr.line_to(c - s * 0.2, c + s * 0.55)
        cr.line_to(c + s * 0.8, c - s * 0.6)
        stroke_glyph(cr, s * 0.28, HUES["lime"])
    elif name in ("SoundOn", "SoundOff"):
        cr.move_to(c - s * 0.9, c - s * 0.3)
        cr.line_to(c - s * 0.45, c - s * 0.3)
        cr.line_to(c + s * 0.1, c - s * 0.85)
        cr.line_to(c + s * 0.1, c + s * 0.85)
        cr.line_to(c - s * 0.45, c + s * 0.3)
        cr.line_to(c - s * 0.9, c + s * 0.3)
        cr.close_path()
        fill_glyph(cr)
        if name == "SoundOn":
            for rr in (0.45, 0.8):
                cr.new_sub_path()
                cr.arc(c + s * 0.1, c, s * rr, -0.8, 0.8)
                stroke_glyph(cr, s * 0.12)
        else:
            cr.move_to(c + s * 0.4, c - s * 0.35)
            cr.line_to(c + s * 0.95, c + s * 0.35)
            cr.move_to(c + s * 0.95, c - s * 0.35)
            cr.line_to(c + s * 0.4, c + s * 0.35)
            stroke_glyph(cr, s * 0.14, HUES["red"])
    elif name == "Music":
        cr.move_to(c - s * 0.3, c + s * 0.55)
        cr.line_to(c - s * 0.3, c - s * 0.75)
        cr.line_to(c + s * 0.7, c - s * 0.95)
        cr.line_to(c + s * 0.7, c + s * 0.35)
        stroke_glyph(cr, s * 0.14)
        for x, y in ((c - s * 0.55, c + s * 0.6), (c + s * 0.45, c + s * 0.4)):
            circle(cr, x, y, s * 0.28)
            fill_glyph(cr)
    elif name == "Home":
        cr.move_to(c, c - s * 0.95)
        cr.line_to(c + s, c - s * 0.05)
        cr.line_to(c + s * 0.7, c - s * 0.05)
        cr.line_to(c + s * 0.7, c + s * 0.85)
        cr.line_to(c - s * 0.7, c + s * 0.85)
        cr.line_to(c - s * 0.7, c - s * 0.05)
        cr.line_to(c - s, c - s * 0.05)
        cr.close_path()
        fill_glyph(cr)
        cr.rectangle(c - s * 0.2, c + s * 0.3, s * 0.4, s * 0.55)
        rgba(cr, HUES["coral"])
        cr.fill()
    elif name == "Retry":
        cr.new_sub_path()
        cr.arc(c, c, s * 0.7, -math.pi * 0.35, math.pi * 1.45)
        stroke_glyph(cr, s * 0.22)
        a = -math.pi * 0.35
        x, y = c + s * 0.7 * math.cos(a), c + s * 0.7 * math.sin(a)
        cr.move_to(x + s * 0.35, y - s * 0.1)
        cr.line_to(x - s * 0.15, y - s * 0.4)
        cr.line_to(x - s * 0.05, y + s * 0.3)
        cr.close_path()
        fill_glyph(cr)
    elif name == "Video":
        rounded_rect(cr, c - s * 0.95, c - s * 0.65, s * 1.9, s * 1.3, s * 0.3)
        fill_glyph(cr, HUES["red"])
        cr.move_to(c - s * 0.25, c - s * 0.38)
        cr.line_to(c + s * 0.45, c)
        cr.line_to(c - s * 0.25, c + s * 0.38)
        cr.close_path()
        rgba(cr, WHITE)
        cr.fill()
    elif name == "Lock":
        cr.new_sub_path()
        cr.arc(c, c - s * 0.2, s * 0.45, math.pi, 0)
        stroke_glyph(cr, s * 0.18, hexrgb("#d4dae6"))
        rounded_rect(cr, c - s * 0.75, c - s * 0.2, s * 1.5, s * 1.1, s * 0.2)
        fill_glyph(cr, GOLD)
        circle(cr, c, c + s * 0.3, s * 0.14)
        rgba(cr, INK)
        cr.fill()
    elif name == "Play":
        cr.move_to(c - s * 0.55, c - s * 0.85)
        cr.line_to(c + s * 0.85, c)
        cr.line_to(c - s * 0.55, c + s * 0.85)
        cr.close_path()
        fill_glyph(cr, HUES["lime"])


def draw_level_effect(cr, n, c, s):
    """The seven level effects: LV_EF_1 second attack, 2 bonus attack, 3 last life,
    4 faster projectiles, 5 gold armies, 6 bonus experience, 7 longer combo time."""
    if n == 1:     # a second shot: two arrows
        for dx, col in ((-s * 0.35, CLASS_COLOURS["normal"]), (s * 0.35, HUES["sky"])):
            proj_arrow(cr, c + dx, c - s * 0.9, c + s * 0.9, s * 0.75, None)
            fill_glyph(cr, col, 5)
    elif n == 2:   # a bonus hit: an arrow and a plus
        proj_arrow(cr, c - s * 0.25, c - s * 0.9, c + s * 0.9, s * 0.8, None)
        fill_glyph(cr, CLASS_COLOURS["normal"], 5)
        cr.move_to(c + s * 0.55, c - s * 0.1)
        cr.line_to(c + s * 0.55, c + s * 0.7)
        cr.move_to(c + s * 0.15, c + s * 0.3)
        cr.line_to(c + s * 0.95, c + s * 0.3)
        stroke_glyph(cr, s * 0.2, HUES["lime"])
    elif n == 3:   # a last life: a heart
        cr.move_to(c, c + s * 0.85)
        cr.curve_to(c - s * 1.3, c + s * 0.0, c - s * 0.75, c - s * 1.05, c, c - s * 0.38)
        cr.curve_to(c + s * 0.75, c - s * 1.05, c + s * 1.3, c + s * 0.0, c, c + s * 0.85)
        cr.close_path()
        fill_glyph(cr, HUES["red"])
        gloss(cr, c - s * 0.42, c - s * 0.3, s * 0.16, s * 0.1, 0.7)
    elif n == 4:   # faster projectiles: an arrow with speed lines
        proj_arrow(cr, c + s * 0.2, c - s * 0.95, c + s * 0.8, s * 0.8, None)
        fill_glyph(cr, HUES["sky"], 5)
        for dx, dy in ((-s * 0.6, 0.0), (-s * 0.85, s * 0.35), (-s * 0.35, s * 0.55)):
            cr.move_to(c + dx, c + dy - s * 0.3)
            cr.line_to(c + dx, c + dy + s * 0.3)
        stroke_glyph(cr, s * 0.1)
    elif n == 5:   # gold armies: a gold coin with a star
        circle(cr, c, c, s * 0.8)
        fill_outline(cr, GOLD, c, c, s * 0.8, 5)
        star_path(cr, c, c + 1, s * 0.5, s * 0.22, 5)
        fill_outline(cr, hexrgb("#fff3b0"), c, c, s * 0.5, 2.5, flat=True)
    elif n == 6:   # bonus experience: a star with EXP
        star_path(cr, c, c + s * 0.1, s * 0.95, s * 0.5, 5)
        fill_glyph(cr, HUES["lilac"])
        text(cr, "EXP", c, c + s * 0.12, s * 0.42, WHITE, INK, s * 0.08)
    elif n == 7:   # longer combo time: a clock with a plus
        circle(cr, c - s * 0.1, c + s * 0.05, s * 0.75)
        fill_glyph(cr, HUES["yellow"])
        cr.move_to(c - s * 0.1, c - s * 0.45)
        cr.line_to(c - s * 0.1, c + s * 0.05)
        cr.line_to(c + s * 0.25, c + s * 0.25)
        rgba(cr, INK)
        cr.set_line_width(s * 0.13)
        cr.stroke()
        cr.move_to(c + s * 0.72, c - s * 0.95)
        cr.line_to(c + s * 0.72, c - s * 0.35)
        cr.move_to(c + s * 0.42, c - s * 0.65)
        cr.line_to(c + s * 1.02, c - s * 0.65)
        stroke_glyph(cr, s * 0.15, HUES["lime"])


def draw_ui(root):
    out = []
    out.append(ui_panel(root, "Sprites/Ui/panel", 256, 256, PANEL, hexrgb("#c9a7ff"), 44))
    out.append(ui_panel(root, "Sprites/Ui/panel_dark", 256, 256, hexrgb("#24183a"), hexrgb("#5a3c7e"), 36, 5))
    out.append(ui_frame(root, "Sprites/Ui/frame", hexrgb("#7d5ca8")))
    out.append(ui_frame(root, "Sprites/Ui/frame_selected", WHITE, glow_col=hexrgb("#fff3b0"), selected=True))
    out.append(ui_frame(root, "Sprites/Ui/frame_normal", CLASS_COLOURS["normal"]))
    out.append(ui_frame(root, "Sprites/Ui/frame_rare", CLASS_COLOURS["rare"], glow_col=CLASS_GLOW["rare"]))
    out.append(ui_frame(root, "Sprites/Ui/frame_legend", CLASS_COLOURS["legend"], glow_col=CLASS_GLOW["legend"]))
    for n, col in BTN_COLOURS.items():
        out.append(ui_button(root, "Sprites/Ui/btn_" + n, col))
    # round icon button
    cv, cr, c = icon_base(128)
    circle(cr, c, c + 5, c - 8)
    rgba(cr, dark(PANEL_LIGHT, 0.4))
    cr.fill()
    circle(cr, c, c - 2, c - 8)
    shaded(cr, PANEL_LIGHT, c, c, c)
    cr.fill_preserve()
    rgba(cr, INK)
    cr.set_line_width(5)
    cr.stroke()
    circle(cr, c, c - 2, c - 16)
    rgba(cr, hexrgb("#c9a7ff"), 0.8)
    cr.set_line_width(3)
    cr.stroke()
    out.append(cv.save(root, "Sprites/Ui/btn_round"))
    # close button
    cv, cr, c = icon_base(96)
    circle(cr, c, c, c - 6)
    fill_outline(cr, HUES["red"], c, c, c, 5)
    for side in (-1, 1):
        cr.move_to(c - 18, c + side * 18)
        cr.line_to(c + 18, c - side * 18)
    rgba(cr, WHITE)
    cr.set_line_width(9)
    cr.stroke()
    out.append(cv.save(root, "Sprites/Ui/btn_close"))
    out.append(ui_panel(root, "Sprites/Ui/row_unlocked", 560, 112, hexrgb("#4a3470"), GOLD, 30, 5))
    out.append(ui_panel(root, "Sprites/Ui/row_locked", 560, 112, hexrgb("#2d2440"), hexrgb("#6b6480"), 30, 5))
    for name, col in (("dot_on", WHITE), ("dot_off", hexrgb("#6b5a8a"))):
        cv, cr, c = icon_base(32)
        circle(cr, c, c, 11)
        fill_outline(cr, col, c, c, 11, 3, flat=True)
        out.append(cv.save(root, "Sprites/Ui/" + name))
    cv = Canvas(400, 40)
    rounded_rect(cv.cr, 3, 3, 394, 34, 17)
    rgba(cv.cr, hexrgb("#1d1430"))
    cv.cr.fill_preserve()
    rgba(cv.cr, INK)
    cv.cr.set_line_width(5)
    cv.cr.stroke()
    out.append(cv.save(root, "Sprites/Ui/bar_bg"))
    cv = Canvas(400, 40)
    rounded_rect(cv.cr, 6, 6, 388, 28, 14)
    g = cairo.LinearGradient(0, 6, 0, 34)
    g.add_color_stop_rgb(0, *light(HUES["lime"], 0.4))
    g.add_color_stop_rgb(1, *HUES["green"])
    cv.cr.set_source(g)
    cv.cr.fill()
    rounded_rect(cv.cr, 14, 9, 372, 7, 3.5)
    rgba(cv.cr, (1, 1, 1), 0.45)
    cv.cr.fill()
    out.append(cv.save(root, "Sprites/Ui/bar_fill"))
    cv = Canvas(8, 8)
    cv.cr.rectangle(0, 0, 8, 8)
    rgba(cv.cr, (1, 1, 1))
    cv.cr.fill()
    out.append(cv.save(root, "Sprites/Ui/veil"))
    # banner ribbon
    cv = Canvas(600, 140)
    cr = cv.cr
    for side in (-1, 1):
        x = 300 + side * 250
        cr.move_to(x, 40)
        cr.line_to(x + side * 45, 40)
        cr.line_to(x + side * 25, 80)
        cr.line_to(x + side * 45, 120)
        cr.line_to(x, 120)
        cr.close_path()
        fill_outline(cr, dark(HUES["pink"], 0.3), x, 80, 50, 5, flat=True)
    rounded_rect(cr, 40, 18, 520, 92, 22)
    g = cairo.LinearGradient(0, 18, 0, 110)
    g.add_color_stop_rgb(0, *light(HUES["pink"], 0.25))
    g.add_color_stop_rgb(1, *HUES["pink"])
    cr.set_source(g)
    cr.fill_preserve()
    rgba(cr, INK)
    cr.set_line_width(6)
    cr.stroke()
    rounded_rect(cr, 56, 28, 488, 20, 10)
    rgba(cr, (1, 1, 1), 0.3)
    cr.fill()
    out.append(cv.save(root, "Sprites/Ui/banner"))
    cv, cr, c = icon_base(96)
    coin(cr, c, c - 6)
    out.append(cv.save(root, "Sprites/Ui/coin"))
    for n in range(1, 8):
        cv, cr, c = icon_base(128)
        circle(cr, c, c, c - 6)
        shaded(cr, PANEL_LIGHT, c, c, c)
        cr.fill_preserve()
        rgba(cr, INK)
        cr.set_line_width(5)
        cr.stroke()
        draw_level_effect(cr, n, c, c * 0.62)
        out.append(cv.save(root, "Sprites/Ui/lv_ef_%d" % n))
    for name in content.UI_ICONS:
        cv, cr, c = icon_base(96)
        draw_icon(cr, name, c, c * 0.7)
        out.append(cv.save(root, "Sprites/Ui/icon_" + name.lower()))
    # tutorial pointer: a hand pointing up
    cv, cr, c = icon_base(128)
    cr.move_to(c - 10, 20)
    cr.curve_to(c - 10, 8, c + 10, 8, c + 10, 20)
    cr.line_to(c + 10, 58)
    cr.curve_to(c + 40, 56, c + 44, 66, c + 42, 80)
    cr.curve_to(c + 40, 100, c + 30, 116, c + 6, 118)
    cr.curve_to(c - 24, 118, c - 36, 104, c - 40, 84)
    cr.line_to(c - 44, 66)
    cr.curve_to(c - 44, 58, c - 32, 56, c - 28, 66)
    cr.line_to(c - 10, 76)
    cr.close_path()
    fill_outline(cr, hexrgb("#ffe0c2"), c, 70, 50, 5)
    out.append(cv.save(root, "Sprites/Ui/tutorial_hand"))
    # the rim of the tutorial's window: a light rounded outline, open in the middle
    cv = Canvas(160, 160)
    cr = cv.cr
    rounded_rect(cr, 6, 6, 148, 148, 26)
    rgba(cr, hexrgb("#fff3b0"), 0.35)
    cr.set_line_width(10)
    cr.stroke()
    rounded_rect(cr, 8, 8, 144, 144, 24)
    rgba(cr, WHITE)
    cr.set_line_width(5)
    cr.stroke()
    out.append(cv.save(root, "Sprites/Ui/window_rim"))
    # hit-counter badge
    cv, cr, c = icon_base(64)
    circle(cr, c, c, 27)
    fill_outline(cr, HUES["red"], c, c, 27, 4)
    out.append(cv.save(root, "Sprites/Ui/hp_bar"))
    # title
    cv = Canvas(640, 240)
    cr = cv.cr
    # a soft oval of light that fades out well inside the picture
    cr.save()
    cr.translate(320, 120)
    cr.scale(1, 0.36)
    glow(cr, HUES["purple"], 0, 0, 318, 0.55)
    cr.restore()
    # the name: a drop shadow, a dark outline and a warm gradient from top to bottom
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(92)  # with its outline the name stays well inside the picture
    ext = cr.text_extents("QUORVANE")
    tx, ty = 320 - ext.width / 2 - ext.x_bearing, 108 - ext.height / 2 - ext.y_bearing
    cr.move_to(tx, ty + 9)
    cr.text_path("QUORVANE")
    rgba(cr, INK, 0.55)
    cr.set_line_width(22)
    cr.stroke_preserve()
    cr.fill()
    cr.move_to(tx, ty)
    cr.text_path("QUORVANE")
    rgba(cr, INK)
    cr.set_line_width(22)
    cr.stroke_preserve()
    g = cairo.LinearGradient(0, ty + ext.y_bearing, 0, ty)
    g.add_color_stop_rgb(0, *hexrgb("#fff7c8"))
    g.add_color_stop_rgb(0.55, *hexrgb("#ffd766"))
    g.add_color_stop_rgb(1, *hexrgb("#ff9f43"))
    cr.set_source(g)
    cr.fill()
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    text(cr, "one tap, one shot", 320, 190, 34, hexrgb("#c9a7ff"), INK, 8)
    for x, y, s in ((60, 50, 18), (590, 70, 14), (560, 190, 10), (90, 190, 12)):
        sparkle(cr, x, y, s, hexrgb("#fff3b0"))
    out.append(cv.save(root, "Sprites/Ui/title"))
    return out


def draw_backgrounds(root):
    out = []
    w, h = 720, 1280
    cv = Canvas(w, h)
    cr = cv.cr
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgb(0, *hexrgb("#171236"))
    g.add_color_stop_rgb(0.55, *hexrgb("#3a2260"))
    g.add_color_stop_rgb(1, *hexrgb("#6b3a78"))
    cr.set_source(g)
    cr.paint()
    rnd = random.Random("Bg_Main")
    glow(cr, hexrgb("#7f5cff"), 560, 260, 260, 0.25)
    glow(cr, hexrgb("#ff70a6"), 120, 720, 300, 0.18)
    for _ in range(160):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h * 0.8), rnd.uniform(0.8, 2.4)
        circle(cr, x, y, r)
        rgba(cr, WHITE, rnd.uniform(0.3, 0.9))
        cr.fill()
    for _ in range(8):
        sparkle(cr, rnd.uniform(20, w - 20), rnd.uniform(20, h * 0.6), rnd.uniform(6, 12), WHITE, 0.8)
    # a ringed planet and a small moon
    circle(cr, 590, 170, 70)
    fill_outline(cr, hexrgb("#8e6bd8"), 590, 170, 70, 5)
    cr.save()
    cr.translate(590, 170)
    cr.rotate(-0.35)
    cr.scale(120, 26)
    circle(cr, 0, 0, 1)
    cr.restore()
    rgba(cr, hexrgb("#ffd3a0"), 0.8)
    cr.set_line_width(7)
    cr.stroke()
    circle(cr, 110, 330, 26)
    fill_outline(cr, hexrgb("#c9a7ff"), 110, 330, 26, 4)
    # soft hills at the bottom, where the character stands
    for i, (y0, col) in enumerate(((1010, hexrgb("#4b2b6a")), (1090, hexrgb("#3a2155")), (1170, hexrgb("#2a183f")))):
        cr.move_to(0, h)
        cr.line_to(0, y0)
        for x in range(0, w + 60, 60):
            cr.line_to(x, y0 + 22 * math.sin(x / 90.0 + i * 1.7) + 12 * math.sin(x / 37.0 + i))
        cr.line_to(w, h)
        cr.close_path()
        rgba(cr, col)
        cr.fill_preserve()
        rgba(cr, INK, 0.6)
        cr.set_line_width(4)
        cr.stroke()
    out.append(cv.save(root, "Sprites/Bg/bg_main"))

    # The second texture tiles seamlessly: each shape is drawn at its place and wrapped.
    s = 512
    cv = Canvas(s, s)
    cr = cv.cr
    rnd = random.Random("Bg_Sub")
    shapes = []
    for _ in range(10):
        shapes.append(("cloud", rnd.uniform(0, s), rnd.uniform(0, s), rnd.uniform(50, 110), rnd.uniform(0.08, 0.16)))
    for _ in range(90):
        shapes.append(("dot", rnd.uniform(0, s), rnd.uniform(0, s), rnd.uniform(0.8, 2.2), rnd.uniform(0.4, 1.0)))
    for _ in range(10):
        shapes.append(("spark", rnd.uniform(0, s), rnd.uniform(0, s), rnd.uniform(4, 9), rnd.uniform(0.6, 1.0)))
    for kind, x, y, r, a in shapes:
        for dx in (-s, 0, s):
            for dy in (-s, 0, s):
                if kind == "cloud":
                    glow(cr, (1, 1, 1), x + dx, y + dy, r, a)
                elif kind == "dot":
                    circle(cr, x + dx, y + dy, r)
                    rgba(cr, (1, 1, 1), a)
                    cr.fill()
                else:
                    sparkle(cr, x + dx, y + dy, r, (1, 1, 1), a)
    out.append(cv.save(root, "Sprites/Bg/bg_sub"))
    return out


# ---------------------------------------------------------------------------


def draw_all(root):
    out = []
    for k, _, _ in content.ALL_BOSS_LOOKS:
        out += draw_boss(root, k)
    for k, _, _ in content.ALL_MONSTERS:
        out += draw_monster(root, k)
    for k in content.army_keys():
        out += draw_army(root, k)
    out += draw_character(root)
    for i, (item_id, cls) in enumerate(content.items()):
        out += draw_item(root, i, item_id, cls)
    out += draw_fx(root)
    out += draw_ui(root)
    out += draw_backgrounds(root)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"))
    args = parser.parse_args()
    out = draw_all(os.path.abspath(args.assets))
    print("make_art: %d pictures in %s" % (len(out), os.path.abspath(args.assets)))


if __name__ == "__main__":
    main()
