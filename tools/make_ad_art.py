#!/usr/bin/env python3
"""Draws the house-ad clips and the server's ad creatives into assets/Ads/ with
pycairo, and writes the clip sets and the server's ad catalogue beside them:

  backdrop_*_0..3.png  full-screen backgrounds of the video panel, in four tiles
  hero_*.png       the animated centre picture of each house clip
  creative_*.png   the pictures the server's ad network serves
  glow.png, spark.png, badge.png   the panel's small parts
  HouseClips.json, TestClips.json  clip sets (the ad unit ids of the house network)
  ServerAds.json   the server's apps, placements and creatives

Everything is determined by this file (seeded randoms), so every run writes the
same bytes; tools/check_art.sh proves the committed files are these.

    python3 tools/make_ad_art.py [--assets DIR]
"""
import argparse
import json
import math
import os
import random

import cairo


def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


INK = hexrgb("#24122f")
WHITE = hexrgb("#fff8ef")
GOLD = hexrgb("#ffc93c")
GOLD_DARK = hexrgb("#d98a1c")


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def save(s, out, name):
    path = os.path.join(out, "Ads", name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    s.write_to_png(path)


def star(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        ctx.line_to(x, y) if i else ctx.move_to(x, y)
    ctx.close_path()


def outline(ctx, width=10, colour=INK):
    ctx.set_source_rgb(*colour)
    ctx.set_line_width(width)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


# --- backdrops --------------------------------------------------------------------------

def backdrop(out, name, top, bottom, seed):
    # Drawn at 2/3 of the canvas and stretched over it: a full-size picture
    # costs four times the memory for no visible gain on a soft gradient.
    s, ctx = surface(720, 1280)
    ctx.scale(720 / 1080, 1280 / 1920)
    g = cairo.LinearGradient(0, 0, 0, 1920)
    g.add_color_stop_rgb(0, *hexrgb(top))
    g.add_color_stop_rgb(1, *hexrgb(bottom))
    ctx.set_source(g)
    ctx.paint()
    rnd = random.Random(seed)
    # Light rays from behind the centre picture.
    ctx.save()
    ctx.translate(540, 860)
    for i in range(16):
        a0 = i * 2 * math.pi / 16
        ctx.move_to(0, 0)
        ctx.arc(0, 0, 1500, a0, a0 + math.pi / 20)
        ctx.close_path()
        ctx.set_source_rgba(1, 1, 1, 0.05)
        ctx.fill()
    ctx.restore()
    # Stars and soft dots.
    for _ in range(90):
        x, y, r = rnd.uniform(0, 1080), rnd.uniform(0, 1920), rnd.uniform(2, 6)
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, rnd.uniform(0.25, 0.8))
        ctx.fill()
    for _ in range(8):
        x, y, r = rnd.uniform(0, 1080), rnd.uniform(0, 1920), rnd.uniform(80, 220)
        rg = cairo.RadialGradient(x, y, 0, x, y, r)
        rg.add_color_stop_rgba(0, 1, 1, 1, 0.10)
        rg.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(rg)
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.fill()
    # A darker floor band under the captions keeps the texts readable.
    g2 = cairo.LinearGradient(0, 1150, 0, 1920)
    g2.add_color_stop_rgba(0, 0, 0, 0, 0)
    g2.add_color_stop_rgba(1, 0, 0, 0, 0.55)
    ctx.set_source(g2)
    ctx.rectangle(0, 1150, 1080, 770)
    ctx.fill()
    # Kept as four tiles (top left, top right, bottom left, bottom right): the
    # software renderer of the shots cannot draw one textured quad of the whole screen.
    for i in range(4):
        tile, tctx = surface(360, 640)
        tctx.set_source_surface(s, -(i % 2) * 360, -(i // 2) * 640)
        tctx.paint()
        save(tile, out, "%s_%d" % (name, i))


# --- heroes -------------------------------------------------------------------------------

def hero_boss(out):
    s, ctx = surface(640, 640)
    cx = cy = 320
    # The turning shield ring with its armies.
    ctx.arc(cx, cy, 250, 0, 2 * math.pi)
    ctx.set_source_rgba(*hexrgb("#4cc9f0"), 0.35)
    ctx.set_line_width(34)
    ctx.stroke()
    ctx.arc(cx, cy, 250, 0, 2 * math.pi)
    outline(ctx, 6)
    for i in range(10):
        a = i * 2 * math.pi / 10
        x, y = cx + 250 * math.cos(a), cy + 250 * math.sin(a)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(a + math.pi / 2)
        ctx.rectangle(-12, -44, 24, 60)
        ctx.set_source_rgb(*(GOLD if i % 3 == 0 else hexrgb("#d4dae6")))
        ctx.fill_preserve()
        outline(ctx, 5)
        ctx.restore()
    # The boss body with a face.
    g = cairo.RadialGradient(cx - 50, cy - 60, 20, cx, cy, 170)
    g.add_color_stop_rgb(0, *hexrgb("#ff9aa0"))
    g.add_color_stop_rgb(1, *hexrgb("#d6334a"))
    ctx.arc(cx, cy, 160, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill_preserve()
    outline(ctx, 12)
    for ex in (-58, 58):
        ctx.arc(cx + ex, cy - 25, 30, 0, 2 * math.pi)
        ctx.set_source_rgb(*WHITE)
        ctx.fill_preserve()
        outline(ctx, 6)
        ctx.arc(cx + ex + 6, cy - 20, 13, 0, 2 * math.pi)
        ctx.set_source_rgb(*INK)
        ctx.fill()
    ctx.move_to(cx - 60, cy + 60)
    ctx.curve_to(cx - 20, cy + 90, cx + 20, cy + 90, cx + 60, cy + 60)
    outline(ctx, 10)
    save(s, out, "hero_boss")


def hero_items(out):
    s, ctx = surface(640, 640)
    cx, cy = 320, 420
    colours = ["#ff5a5f", "#ff9f43", "#ffd93d", "#3ecf8e", "#4cc9f0", "#9d4edd", "#ff70a6"]
    for i, c in enumerate(colours):
        a = math.radians(-60 + i * 20)
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(a)
        ctx.move_to(0, -300)
        ctx.line_to(34, -210)
        ctx.line_to(20, -40)
        ctx.line_to(-20, -40)
        ctx.line_to(-34, -210)
        ctx.close_path()
        ctx.set_source_rgb(*hexrgb(c))
        ctx.fill_preserve()
        outline(ctx, 8)
        ctx.move_to(0, -270)
        ctx.line_to(0, -70)
        ctx.set_source_rgba(1, 1, 1, 0.45)
        ctx.set_line_width(8)
        ctx.stroke()
        ctx.restore()
    # A gold coin in front.
    ctx.arc(cx, cy + 40, 92, 0, 2 * math.pi)
    ctx.set_source_rgb(*GOLD)
    ctx.fill_preserve()
    outline(ctx, 10)
    ctx.arc(cx, cy + 40, 62, 0, 2 * math.pi)
    ctx.set_source_rgb(*GOLD_DARK)
    ctx.set_line_width(10)
    ctx.stroke()
    star(ctx, cx, cy + 40, 40, 18)
    ctx.set_source_rgb(*WHITE)
    ctx.fill()
    save(s, out, "hero_items")


def hero_trophy(out):
    s, ctx = surface(640, 640)
    cx = 320
    ctx.move_to(cx - 170, 110)
    ctx.line_to(cx + 170, 110)
    ctx.curve_to(cx + 170, 330, cx + 90, 400, cx, 410)
    ctx.curve_to(cx - 90, 400, cx - 170, 330, cx - 170, 110)
    ctx.close_path()
    g = cairo.LinearGradient(cx - 170, 0, cx + 170, 0)
    g.add_color_stop_rgb(0, *GOLD_DARK)
    g.add_color_stop_rgb(0.45, *hexrgb("#ffe27a"))
    g.add_color_stop_rgb(1, *GOLD_DARK)
    ctx.set_source(g)
    ctx.fill_preserve()
    outline(ctx, 12)
    for side in (-1, 1):
        ctx.arc(cx + side * 190, 200, 62, 0, 2 * math.pi)
        ctx.set_source_rgb(*INK)
        ctx.set_line_width(22)
        ctx.stroke()
    ctx.rectangle(cx - 34, 410, 68, 80)
    ctx.set_source_rgb(*GOLD_DARK)
    ctx.fill_preserve()
    outline(ctx, 10)
    ctx.rectangle(cx - 130, 490, 260, 64)
    ctx.set_source_rgb(*hexrgb("#5f3e75"))
    ctx.fill_preserve()
    outline(ctx, 10)
    star(ctx, cx, 240, 78, 34)
    ctx.set_source_rgb(*WHITE)
    ctx.fill_preserve()
    outline(ctx, 8)
    save(s, out, "hero_trophy")


def creative(out, name, sky, ground, sun, seed):
    """A square poster picture for the server's network: a small landscape."""
    s, ctx = surface(640, 640)
    ctx.arc(320, 320, 300, 0, 2 * math.pi)
    ctx.clip()
    g = cairo.LinearGradient(0, 0, 0, 640)
    g.add_color_stop_rgb(0, *hexrgb(sky[0]))
    g.add_color_stop_rgb(1, *hexrgb(sky[1]))
    ctx.set_source(g)
    ctx.paint()
    ctx.arc(430, 230, 80, 0, 2 * math.pi)
    ctx.set_source_rgb(*hexrgb(sun))
    ctx.fill()
    rnd = random.Random(seed)
    for layer, colour in enumerate(ground):
        base = 380 + layer * 80
        ctx.move_to(0, 640)
        x = 0
        ctx.line_to(0, base)
        while x < 640:
            x += rnd.uniform(60, 140)
            ctx.line_to(x, base - rnd.uniform(20, 120))
        ctx.line_to(640, 640)
        ctx.close_path()
        ctx.set_source_rgb(*hexrgb(colour))
        ctx.fill()
    ctx.reset_clip()
    ctx.arc(320, 320, 300, 0, 2 * math.pi)
    outline(ctx, 14)
    save(s, out, name)


def glow(out):
    s, ctx = surface(800, 800)
    rg = cairo.RadialGradient(400, 400, 0, 400, 400, 400)
    rg.add_color_stop_rgba(0, 1, 1, 1, 0.9)
    rg.add_color_stop_rgba(0.45, 1, 1, 1, 0.35)
    rg.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(rg)
    ctx.paint()
    save(s, out, "glow")


def spark(out):
    s, ctx = surface(96, 96)
    star(ctx, 48, 48, 46, 10, points=4)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    save(s, out, "spark")


def badge(out):
    s, ctx = surface(120, 64)
    r = 18
    ctx.new_sub_path()
    ctx.arc(120 - r - 2, r + 2, r, -math.pi / 2, 0)
    ctx.arc(120 - r - 2, 64 - r - 2, r, 0, math.pi / 2)
    ctx.arc(r + 2, 64 - r - 2, r, math.pi / 2, math.pi)
    ctx.arc(r + 2, r + 2, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    save(s, out, "badge")


# --- data ---------------------------------------------------------------------------------

HOUSE_CLIPS = [
    {"id": "boss_rush", "seconds": 12, "closeAfter": 5, "backdrop": "Ads/backdrop_dusk", "accent": "#ffc93c",
     "hero": "Ads/hero_boss", "heroMotion": "spin", "title": "Ads/BossRush_Title", "cta": "Ads/Cta_Store",
     "captions": [{"at": 0, "term": "Ads/BossRush_1"}, {"at": 4, "term": "Ads/BossRush_2"},
                  {"at": 8, "term": "Ads/BossRush_3"}]},
    {"id": "collect", "seconds": 10, "closeAfter": 5, "backdrop": "Ads/backdrop_mint", "accent": "#ff70a6",
     "hero": "Ads/hero_items", "heroMotion": "pulse", "title": "Ads/Collect_Title", "cta": "Ads/Cta_Store",
     "captions": [{"at": 0, "term": "Ads/Collect_1"}, {"at": 5, "term": "Ads/Collect_2"}]},
    {"id": "challenge", "seconds": 14, "closeAfter": 5, "backdrop": "Ads/backdrop_night", "accent": "#8ef0c8",
     "hero": "Ads/hero_trophy", "heroMotion": "bob", "title": "Ads/Challenge_Title", "cta": "Ads/Cta_Store",
     "captions": [{"at": 0, "term": "Ads/Challenge_1"}, {"at": 5, "term": "Ads/Challenge_2"},
                  {"at": 10, "term": "Ads/Challenge_3"}]},
]

TEST_CLIPS = [
    {"id": "test", "seconds": 10, "closeAfter": 5, "backdrop": "Ads/backdrop_night", "accent": "#4cc9f0",
     "hero": "Ads/hero_boss", "heroMotion": "bob", "title": "Ads/Test_Title",
     "captions": [{"at": 0, "term": "Ads/Test_1"}]},
]

SERVER_ADS = {
    "kind": "ServerAdCatalog",
    "apps": [{
        "AppId": "quorvane-desktop",
        "placements": [
            {"PlacementId": "rewardedVideo", "MaxViews": 6, "WindowSeconds": 3600, "creatives": [
                {"CreativeId": "hills", "Image": "Ads/creative_hills", "Seconds": 12,
                 "Caption": {"en": "Sunset Hills: a calm walk for a busy mind.",
                             "ko": "선셋 힐스: 바쁜 머리를 위한 느긋한 산책."}},
                {"CreativeId": "lagoon", "Image": "Ads/creative_lagoon", "Seconds": 10,
                 "Caption": {"en": "Lagoon Days: build your island, one raft at a time.",
                             "ko": "라군 데이즈: 뗏목 하나씩, 나만의 섬을 지어요."}}]},
            {"PlacementId": "banner", "MaxViews": 30, "WindowSeconds": 3600, "creatives": [
                {"CreativeId": "hills_banner", "Image": "Ads/creative_hills", "Seconds": 10,
                 "Caption": {"en": "Sunset Hills - out now", "ko": "선셋 힐스 - 지금 만나보세요"}}]},
        ],
    }],
}


def write_json(out, name, doc):
    path = os.path.join(out, "Ads", name + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=2)
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"))
    out = parser.parse_args().assets
    backdrop(out, "backdrop_dusk", "#3b1f5c", "#ff8c69", 11)
    backdrop(out, "backdrop_mint", "#1f4b5c", "#3ecf8e", 12)
    backdrop(out, "backdrop_night", "#101433", "#4f6cf0", 13)
    hero_boss(out)
    hero_items(out)
    hero_trophy(out)
    creative(out, "creative_hills", ("#ffb26b", "#ff6b8b"), ["#7a3e65", "#4b2748", "#2b1534"], "#fff1a8", 21)
    creative(out, "creative_lagoon", ("#7fe7ff", "#2ec4b6"), ["#1b998b", "#127369"], "#ffffff", 22)
    glow(out)
    spark(out)
    badge(out)
    write_json(out, "HouseClips", {"kind": "AdClipSet", "clips": HOUSE_CLIPS})
    write_json(out, "TestClips", {"kind": "AdClipSet", "clips": TEST_CLIPS})
    write_json(out, "ServerAds", SERVER_ADS)
    print("wrote assets/Ads")


if __name__ == "__main__":
    main()
