#!/usr/bin/env python3
"""Writes the placeholder data set of Quorvane into assets/.

Pictures are simple generated shapes (PNG) that come out the same bytes on
every run. The sounds, the effect templates and the sound player are written
by tools/make_sounds.py and by hand, not here. The designer
records and templates (with the gameplay components their objects carry, and
the sprite renderers on the "Body", "Root/Body" and "Root/Shield" children) are
written only when their file does not exist yet, so that hand edits survive a
re-run; --force rewrites them too. Pictures and sounds are always regenerated.

Run with --force on a clean checkout, it reproduces the committed assets/ byte
for byte (tools/check_placeholder_assets.sh proves it). It does not write
GameSettings.json, Localization/ or scenes/, which are kept by hand.

    python3 tools/make_placeholder_assets.py [--assets DIR] [--force]
"""
import argparse
import json
import math
import os
import struct
import zlib

# The 73 projectile items of the item table, by class (the numbers of each family).
PROJ_RARE = {2, 12, 14, 16, 17, 18, 22, 23, 29}
PROJ_LEGEND = {3, 7, 11, 21, 24, 25}
BOSS_RARE = {2, 6, 11, 13, 16, 17, 18, 22, 23, 29}
BOSS_LEGEND = {4, 15, 21, 24, 25}

# Boss looks. The boss-stage looks cover each item class ("boss_1_1" Normal,
# "boss_1_2" Rare, "boss_1_4" Legend); "boss_2_1" unlocks nothing and is never drawn.
BOSS_STAGE_LOOKS = ["boss_2_1", "boss_1_1", "boss_1_2", "boss_1_3", "boss_1_4"]
NORMAL_STAGE_LOOKS = ["boss_normal_1", "boss_normal_2", "boss_normal_3"]
BONUS_LOOK = "boss_3_1"
CHALLENGE_LOOKS = ["boss_ch_1_%d" % n for n in range(1, 10)]
MONSTERS = ["monster_1", "monster_2", "monster_3"]
# The monster of boss stages each normal-stage look names; every other look names the first.
LOOK_MONSTERS = dict(zip(NORMAL_STAGE_LOOKS, MONSTERS))

# Armies and the character: key -> (sorting order, collider radius, gameplay component).
UNITS = {
    "Army": (11, 0.3, {"type": "Army_v2", "templateKey": "Army", "bodyRender": "."}),
    "Army_Gold_1": (11, 0.3, {"type": "GoldArmy", "templateKey": "Army_Gold_1", "bodyRender": "."}),
    "Character": (20, 0.4, {"type": "Character_v2", "bodyRender": "", "ProjectileOffsetY": -1.5,
                            "projectileWidth": 6}),
}

def items():
    out = []
    for n in range(1, 33):
        out.append(("PROJ_%d" % n, "rare" if n in PROJ_RARE else "legend" if n in PROJ_LEGEND else "normal"))
    for n in range(1, 33):
        out.append(("PROJ_BOSS_%d" % n, "rare" if n in BOSS_RARE else "legend" if n in BOSS_LEGEND else "normal"))
    for ch in range(1, 5):
        out.append(("PROJ_CH_%d" % ch, "rare"))
        out.append(("PROJ_CH_%d_2" % ch, "legend"))
    out.append(("PROJ_LMT_1", "legend"))
    return out


# --- pictures ---------------------------------------------------------------------

def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def disc(colour, ring=None):
    def pixel(x, y, size):
        cx = cy = (size - 1) / 2
        d = math.hypot(x - cx, y - cy) / (size / 2)
        if d > 1:
            return (0, 0, 0, 0)
        if ring and d > 0.8:
            return ring
        return colour
    return pixel


def capsule(colour):
    def pixel(x, y, w, h):
        r = w / 2
        cy = min(max(y, r), h - r)
        return colour if math.hypot(x + 0.5 - r, y + 0.5 - cy) <= r else (0, 0, 0, 0)
    return pixel


def diamond(colour):
    def pixel(x, y, size):
        c = (size - 1) / 2
        return colour if abs(x - c) + abs(y - c) <= size / 2 else (0, 0, 0, 0)
    return pixel


PICTURES = {
    # name: (size, painter)
    "Sprites/Units/boss_normal": (128, disc((200, 80, 80, 255), ring=(90, 30, 30, 255))),
    "Sprites/Units/boss_stage": (128, disc((150, 60, 200, 255), ring=(60, 20, 90, 255))),
    "Sprites/Units/boss_gold": (128, disc((240, 200, 40, 255), ring=(150, 110, 10, 255))),
    "Sprites/Units/boss_challenge": (128, disc((60, 160, 220, 255), ring=(20, 70, 110, 255))),
    "Sprites/Units/monster": (96, disc((80, 180, 90, 255), ring=(30, 80, 35, 255))),
    "Sprites/Units/army": (32, diamond((230, 230, 230, 255))),
    "Sprites/Units/army_gold": (32, diamond((250, 210, 50, 255))),
    "Sprites/Units/character": (64, disc((250, 250, 250, 255), ring=(120, 120, 120, 255))),
    "Sprites/Fx/spark": (32, disc((255, 240, 180, 255))),
    "Sprites/Ui/hp_bar": (16, disc((220, 40, 40, 255))),
}
ITEM_COLOURS = {"normal": (200, 200, 200, 255), "rare": (70, 140, 250, 255), "legend": (250, 170, 30, 255)}


def write_pictures(root):
    for name, (size, paint) in PICTURES.items():
        png(os.path.join(root, name + ".png"), size, size, lambda x, y, p=paint, s=size: p(x, y, s))
    for cls, colour in ITEM_COLOURS.items():
        paint = capsule(colour)
        png(os.path.join(root, "Sprites/Items/item_%s.png" % cls), 16, 48, lambda x, y, p=paint: p(x, y, 16, 48))


# --- records and templates ----------------------------------------------------------


class Writer:
    def __init__(self, root, force):
        self.root, self.force, self.written, self.kept = root, force, 0, 0

    def json(self, name, doc):
        path = os.path.join(self.root, name + ".json")
        if os.path.exists(path) and not self.force:
            self.kept += 1
            return
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            json.dump(doc, f, indent=2)
            f.write("\n")
        self.written += 1


def node(name, components=None, children=None):
    """One object of a template tree; members left out are not written."""
    n = {"name": name}
    if components is not None:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def template(name, components, children=None):
    return {"kind": "Template", "root": node(name, components, children)}


def renderer(sprite, order=0):
    """A sprite renderer; sprite None leaves the picture to the gameplay code (a shield)."""
    r = {"type": "SpriteRenderer"}
    if sprite is not None:
        r["sprite"] = sprite
    r["sortingOrder"] = order
    return r


def circle(radius):
    return {"type": "CircleCollider2D", "radius": radius}


def box(w, h):
    return {"type": "BoxCollider2D", "size": [w, h]}


def collection(kind, field, entries):
    return {"kind": kind, "datas": [{"key": k, field: v} for k, v in entries]}


def rect(w, h):
    return {"type": "RectTransform", "sizeDelta": [w, h]}


def boss_template(k):
    """A boss look: collider and boss component on the root, pictures under Root/."""
    boss = {"type": "Boss_v2", "root": "Root", "bodyRender": "Root/Body", "shieldRender": "Root/Shield",
            "shieldCollider": ".", "armyKey": "Army", "monsterKey": LOOK_MONSTERS.get(k, MONSTERS[0])}
    body = [node("Shield", [renderer(None, 9)]), node("Body", [renderer(k, 10)])]
    return template(k, [circle(2.6), boss], [node("Root", children=body)])


def monster_template(k):
    monster = {"type": "Monster_v2", "root": "Root", "bodyRender": "Root/Body", "shieldCollider": ".",
               "armyKey": "Army"}
    return template(k, [circle(1.2), monster], [node("Root", children=[node("Body", [renderer(k, 12)])])])


def unit_template(k):
    order, radius, component = UNITS[k]
    return template(k, [renderer(k, order), circle(radius), component])


def projectile_template(item_id):
    projectile = {"type": "Projectile", "templateKey": item_id, "hitFxKey": "Fx_Proj_Hit", "bodyRender": "Body"}
    return template(item_id, [box(0.3, 0.9), projectile], [node("Body", [renderer(item_id, 15)])])


def hp_ui_template():
    """The hit-point label over a boss or monster."""
    hp_ui = {"type": "HpUI", "m_Rtf": "", "hpTxtRtf": "hpTxt", "hpTxt": "hpTxt", "BossOffset": [0, 0],
             "MonsterOffset": [0, 0], "BossFontSize": 150, "MonsterFontSize": 100}
    label = {"type": "Label", "text": "", "fontSize": 100, "color": "#FFFFFFFF", "raycastTarget": False}
    return template("HpUI", [rect(200, 200), renderer("HpUI", 40), hp_ui],
                    [node("hpTxt", [rect(200, 160), label])])


def template_collection(folder, keys):
    """A TemplateCollection of the templates named after their key in folder."""
    return collection("TemplateCollection", "value", [(k, folder + "/" + k) for k in keys])


def key(time, value, in_slope=0, out_slope=0):
    return {"time": time, "value": value, "inSlope": in_slope, "outSlope": out_slope}


def write_records(w):
    # Boss and monster looks.
    for k in BOSS_STAGE_LOOKS + NORMAL_STAGE_LOOKS + [BONUS_LOOK] + CHALLENGE_LOOKS:
        w.json("Templates/Bosses/" + k, boss_template(k))
    for k in MONSTERS:
        w.json("Templates/Monsters/" + k, monster_template(k))
    w.json("TemplateCollection_Boss_BossStage", template_collection("Templates/Bosses", BOSS_STAGE_LOOKS))
    w.json("TemplateCollection_Boss_NormalStage", template_collection("Templates/Bosses", NORMAL_STAGE_LOOKS))
    w.json("Collections/TemplateCollection_Bosses",
           template_collection("Templates/Bosses", [BONUS_LOOK] + CHALLENGE_LOOKS))
    w.json("Collections/TemplateCollection_Monsters", template_collection("Templates/Monsters", MONSTERS))

    # Armies, the character and the pooled helpers. The effect templates, the sound
    # player and the sounds are the audio and effects' own (tools/make_sounds.py).
    for k in UNITS:
        w.json("Templates/Units/" + k, unit_template(k))
    w.json("Templates/Pool/HpUI", hp_ui_template())
    w.json("Collections/TemplateCollection_Units", template_collection("Templates/Units", UNITS))
    w.json("Collections/TemplateCollection_Pool", template_collection("Templates/Pool", ["SfxPlayer", "HpUI"]))

    # Projectiles: one template per item id, and its sprite (one picture per class, shared).
    all_items = items()
    for item_id, _ in all_items:
        w.json("Templates/Projectiles/" + item_id, projectile_template(item_id))
    w.json("Collections/TemplateCollection_Projectiles",
           template_collection("Templates/Projectiles", [i for i, _ in all_items]))
    w.json("Collections/SpriteCollection_Items",
           collection("SpriteCollection", "sprite",
                      [(i, {"image": "Sprites/Items/item_" + c, "pivot": [0.5, 0.5], "pixelsPerUnit": 50})
                       for i, c in all_items]))

    unit_sprites = [(k, "Sprites/Units/boss_stage") for k in BOSS_STAGE_LOOKS]
    unit_sprites += [(k, "Sprites/Units/boss_normal") for k in NORMAL_STAGE_LOOKS]
    unit_sprites += [(BONUS_LOOK, "Sprites/Units/boss_gold")]
    unit_sprites += [(k, "Sprites/Units/boss_challenge") for k in CHALLENGE_LOOKS]
    unit_sprites += [(k, "Sprites/Units/monster") for k in MONSTERS]
    unit_sprites += [("Army", "Sprites/Units/army"), ("Army_Gold_1", "Sprites/Units/army_gold"),
                     ("Character", "Sprites/Units/character"), ("Fx_Spark", "Sprites/Fx/spark"),
                     ("HpUI", "Sprites/Ui/hp_bar")]
    w.json("Collections/SpriteCollection_Units", collection("SpriteCollection", "sprite", unit_sprites))

    w.json("Materials/SpriteGrayScale",
           {"kind": "Material", "shader": "Sprites/GrayScale", "floats": {"_EffectAmount": 1}})
    w.json("Materials/SpriteOverlay",
           {"kind": "Material", "shader": "Sprites/Overlay", "colors": {"_OverlayColor": "#FFFFFFFF"}})
    w.json("Collections/MaterialCollection_Common",
           collection("MaterialCollection", "res",
                      [("SpriteGrayScale", "Materials/SpriteGrayScale"), ("SpriteOverlay", "Materials/SpriteOverlay")]))

    # Turning patterns, shared by name.
    w.json("BossData/Patterns/Spin_Steady",
           {"kind": "PatternSequenceDefinition",
            "sequence": [{"speed": 0.6, "dirToRight": False, "speedCurve": [key(0, 1), key(1, 1)]}]})
    swing = [key(0, 0, 0, 2), key(0.5, 1), key(1.5, 0, -1, 0)]  # speeds up, then slows to a stop
    w.json("BossData/Patterns/Spin_Swing",
           {"kind": "PatternSequenceDefinition",
            "sequence": [
                {"speed": 0.8, "dirToRight": True, "endDelay": 0.3, "speedCurve": swing},
                {"speed": 0.8, "dirToRight": False, "endDelay": 0.3, "speedCurve": swing},
            ]})
    w.json("BossData/Patterns/Spin_Rush",
           {"kind": "PatternSequenceDefinition",
            "sequence": [
                {"speed": 1.2, "dirToRight": True, "speedCurve": [key(0, 0.5, 1, 1), key(1, 1.5, 1, 1)]},
                {"startDelay": 0.4, "speed": 1, "dirToRight": False, "speedCurve": [key(0, 1), key(0.8, 1)]},
            ]})

    def definition(hp, angles, pattern, monster=None, random_angles=True):
        d = {"hp": hp, "isRandomSapwnAngles": random_angles, "armySpawnAngles": angles,
             "patternSequenceData": "BossData/Patterns/" + pattern}
        if monster:
            d["monsterDatas"] = [monster]
        return d

    monster_entry = {"hp": 3, "armySpawnAngles": [90, 270], "patternSequenceData": "BossData/Patterns/Spin_Swing"}
    boss_data = [
        ("normal_1", 1, definition(6, [0, 120, 240], "Spin_Steady")),
        ("normal_2", 2, definition(7, [0, 90, 180, 270], "Spin_Steady")),
        ("bonus_3", 3, definition(10, [], "Spin_Steady", random_angles=False)),
        ("normal_4", 4, definition(8, [0, 72, 144, 216, 288], "Spin_Swing")),
        ("boss_6", 6, definition(10, [0, 90, 180, 270], "Spin_Swing", monster_entry)),
        ("normal_7", 7, definition(9, [0, 60, 120, 180, 240, 300], "Spin_Rush")),
        ("bonus_9", 9, definition(14, [], "Spin_Swing", random_angles=False)),
        ("boss_12", 12, definition(12, [0, 60, 120, 180, 240, 300], "Spin_Rush", monster_entry)),
    ]
    w.json("BossData/BossDataCollection",
           {"kind": "BossDataCollection", "datas": [{"key": k, "stage": s, "res": d} for k, s, d in boss_data]})

    def stage(stage_type, n, hp, angles, pattern, monster=None):
        s = {"stageType": stage_type, "bossTemplateKey": "boss_ch_1_%d" % n, "monsterTemplateKey": "",
             "bossData": definition(hp, angles, pattern, monster)}
        if stage_type == 2:
            s["monsterTemplateKey"] = "monster_1"
        return s

    w.json("Challenges/Challenge_1", {
        "kind": "ChallengeDefinition", "id": "Challenge_1",
        "stageSetDatas": [
            {"stageDatas": [stage(0, 1, 6, [0, 180], "Spin_Steady"), stage(0, 2, 7, [0, 120, 240], "Spin_Steady"),
                            stage(1, 3, 8, [], "Spin_Swing"), stage(0, 4, 8, [0, 90, 180, 270], "Spin_Swing"),
                            stage(2, 5, 10, [0, 90, 180, 270], "Spin_Rush", monster_entry)]},
            {"stageDatas": [stage(0, 6, 8, [0, 72, 144, 216, 288], "Spin_Swing"),
                            stage(0, 7, 9, [0, 60, 120, 180, 240, 300], "Spin_Rush"),
                            stage(1, 8, 12, [], "Spin_Rush"), stage(0, 1, 10, [0, 45, 90, 135, 180], "Spin_Rush"),
                            stage(2, 9, 12, [0, 60, 120, 180, 240, 300], "Spin_Rush", monster_entry)]},
        ]})


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"))
    parser.add_argument("--force", action="store_true", help="rewrite records and templates that exist")
    args = parser.parse_args()
    root = os.path.abspath(args.assets)
    write_pictures(root)
    w = Writer(root, args.force)
    write_records(w)
    print("assets in %s: %d pictures, %d records written, %d kept"
          % (root, len(PICTURES) + len(ITEM_COLOURS), w.written, w.kept))


if __name__ == "__main__":
    main()
