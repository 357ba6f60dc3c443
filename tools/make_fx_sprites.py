#!/usr/bin/env python3
"""Writes the particle pictures of the visual effects into assets/Sprites/Fx.

Soft shapes with smooth edges, mostly white so that each particle's colour
tints them (the coin is drawn in its own gold). Standard library only; every
run writes the same bytes. The sprite keys (assets/Collections/SpriteCollection_Fx.json)
stay the same if the pictures are redrawn by hand.

    python3 tools/make_fx_sprites.py [--assets DIR]
"""
import argparse
import json
import math
import os
import random
import struct
import zlib


def png(path, size, pixel):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            r, g, b, a = pixel((x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1)
            rows.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def glow(x, y):
    # A soft round glow, bright in the middle.
    d = math.hypot(x, y)
    a = (1 - smoothstep(0.0, 1.0, d)) ** 1.6
    return (1, 1, 1, a)


def star(x, y):
    # A four-point sparkle on a small glow.
    d = math.hypot(x, y)
    rays = max(math.exp(-abs(x) * 14) * (1 - smoothstep(0.2, 1.0, abs(y))),
               math.exp(-abs(y) * 14) * (1 - smoothstep(0.2, 1.0, abs(x))))
    core = (1 - smoothstep(0.0, 0.35, d)) ** 1.5
    a = min(1.0, rays + core)
    return (1, 1, 1, a)


def ring(x, y):
    # A thin ring with soft edges, for shock waves.
    d = math.hypot(x, y)
    a = math.exp(-((d - 0.82) / 0.07) ** 2)
    return (1, 1, 1, a)


def coin(x, y):
    # A gold coin: rim, face, a light band across it and an inner ring.
    d = math.hypot(x, y)
    edge = 1 - smoothstep(0.88, 0.96, d)
    if edge <= 0:
        return (0, 0, 0, 0)
    light = 0.5 + 0.5 * (-x * 0.6 + -y * 0.8) / max(d, 1e-6) * min(1.0, d * 1.4)
    if d > 0.76:  # rim
        r, g, b = 0.85, 0.55, 0.1
    else:
        r, g, b = 1.0, 0.78, 0.2
    inner = math.exp(-((d - 0.55) / 0.04) ** 2) * 0.35
    shine = math.exp(-((x + y + 0.35) / 0.12) ** 2) * (1 - smoothstep(0.5, 0.76, d)) * 0.6
    k = 0.75 + 0.35 * light - inner
    return (min(1, r * k + shine), min(1, g * k + shine), min(1, b * k + shine * 0.8), edge)


def shard(x, y):
    # A narrow diamond splinter, bright along its spine.
    v = abs(x) / 0.38 + abs(y) / 0.95
    a = 1 - smoothstep(0.8, 1.0, v)
    spine = 0.75 + 0.25 * math.exp(-(x / 0.08) ** 2)
    return (spine, spine, spine, a)


_rng = random.Random(7)
_BLOBS = [(_rng.uniform(-0.45, 0.45), _rng.uniform(-0.45, 0.45), _rng.uniform(0.3, 0.55)) for _ in range(7)]


def smoke(x, y):
    # A puff: a few overlapping soft blobs, lighter on top.
    a = 0.0
    for bx, by, br in _BLOBS:
        d = math.hypot(x - bx, y - by) / br
        a = max(a, (1 - smoothstep(0.0, 1.0, d)) ** 1.3)
    a *= 1 - smoothstep(0.8, 1.0, math.hypot(x, y))
    shade = 0.8 + 0.2 * (-y * 0.5 + 0.5)
    return (shade, shade, shade, a * 0.9)


def point(x, y):
    # An orb of light: a white core inside a pale blue halo.
    d = math.hypot(x, y)
    core = 1 - smoothstep(0.15, 0.4, d)
    halo = (1 - smoothstep(0.2, 1.0, d)) ** 2
    r = 0.7 + 0.3 * core
    g = 0.85 + 0.15 * core
    return (r, g, 1.0, min(1.0, core + halo * 0.8))


SPRITES = [
    ("Fx_Glow", "glow", 64, glow),
    ("Fx_Star", "star", 64, star),
    ("Fx_Ring", "ring", 64, ring),
    ("Fx_Coin", "coin", 48, coin),
    ("Fx_Shard", "shard", 32, shard),
    ("Fx_Smoke", "smoke", 64, smoke),
    ("Fx_Point", "point", 48, point),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"))
    root = os.path.abspath(parser.parse_args().assets)
    for _, name, size, painter in SPRITES:
        png(os.path.join(root, "Sprites", "Fx", name + ".png"), size, painter)
    collection = {"kind": "SpriteCollection",
                  "datas": [{"key": key, "sprite": {"image": "Sprites/Fx/" + name, "pivot": [0.5, 0.5],
                                                    "pixelsPerUnit": size}}
                            for key, name, size, _ in SPRITES]}
    with open(os.path.join(root, "Collections", "SpriteCollection_Fx.json"), "w", encoding="utf-8") as f:
        json.dump(collection, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
