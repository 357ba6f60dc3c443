#!/usr/bin/env python3
"""Writes Quorvane's designed data set into assets/: the classic stages, the
challenges, the boss, monster, army, projectile and pool templates, and the
collections that list them and their pictures.

Every stage is solvable by construction (see ring_capacity): a stage never
asks for more hits than its ring can take with every army at least one safe
gap away from its neighbours, the gap growing with the ring's fastest turn.

The output is the same bytes on every run; tools/check_art.sh proves that
the committed files are what this script (and tools/make_art.py) write.

    python3 tools/make_content.py [--assets DIR] [--table]

--table prints the difficulty curve (the table in docs/CONTENT.md) instead.
"""
import argparse
import json
import math
import os

# ---------------------------------------------------------------------------
# The fixed item table: the 73 projectile items and their class.
PROJ_RARE = {2, 12, 14, 16, 17, 18, 22, 23, 29}
PROJ_LEGEND = {3, 7, 11, 21, 24, 25}
BOSS_RARE = {2, 6, 11, 13, 16, 17, 18, 22, 23, 29}
BOSS_LEGEND = {4, 15, 21, 24, 25}


def items():
    """(id, class) of every projectile item, in item-table order."""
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


# ---------------------------------------------------------------------------
# Looks. Each look is (key, English name, Korean name); the art of a look is
# drawn by tools/make_art.py from its key.
NORMAL_LOOKS = [
    ("boss_normal_1", "Pudding Moon", "푸딩 달님"),
    ("boss_normal_2", "Grumpy Cog", "투덜 톱니"),
    ("boss_normal_3", "Sprout King", "새싹 임금"),
    ("boss_normal_4", "Ember Imp", "불씨 도깨비"),
    ("boss_normal_5", "Frost Puff", "서리 솜뭉치"),
    ("boss_normal_6", "Jelly Squid", "젤리 오징어"),
    ("boss_normal_7", "Rock Owl", "바위 부엉이"),
    ("boss_normal_8", "Candy Comet", "사탕 혜성"),
]
MONSTERS = [
    ("monster_1", "Moon Mite", "달 진드기"),
    ("monster_2", "Bolt Bug", "볼트 벌레"),
    ("monster_3", "Seed Bee", "씨앗 벌"),
    ("monster_4", "Spark Bat", "불꽃 박쥐"),
    ("monster_5", "Snow Mote", "눈송이 요정"),
    ("monster_6", "Bubble Fish", "방울 물고기"),
    ("monster_7", "Pebble Chick", "조약돌 병아리"),
    ("monster_8", "Star Drop", "별똥 방울"),
]
# The boss of each normal look brings this monster on boss stages.
LOOK_MONSTERS = {look[0]: mon[0] for look, mon in zip(NORMAL_LOOKS, MONSTERS)}

# Boss-stage bosses: the class is the class of the item each unlocks.
BOSS_STAGE_NAMES = [
    ("Captain Clank", "깡통 선장"), ("Azure Warden", "하늘 파수꾼"), ("Moss Golem", "이끼 골렘"),
    ("Sun Emperor", "태양 황제"), ("Mud Baron", "진흙 남작"), ("Tide Queen", "파도 여왕"),
    ("Brick Marshal", "벽돌 원수"), ("Cactus Duke", "선인장 공작"), ("Lantern Monk", "등불 스님"),
    ("Iron Kettle", "무쇠 주전자"), ("Storm Sage", "폭풍 현자"), ("Pumpkin Lord", "호박 영주"),
    ("Crystal Seer", "수정 예언자"), ("Drum Chief", "북 추장"), ("Void Dragon", "공허의 용"),
    ("Nova Knight", "신성 기사"),
]
BOSS_STAGE_LOOKS = [("boss_1_%d" % (i + 1),) + n for i, n in enumerate(BOSS_STAGE_NAMES)]
UNDRAWN_LOOKS = [
    ("boss_2_1", "Old Bell", "낡은 종"), ("boss_2_2", "Paper Lantern", "종이 등롱"),
    ("boss_2_3", "Tin Drum", "양철 북"), ("boss_2_4", "Clay Pot", "항아리"),
]
GOLD_LOOK = ("boss_3_1", "Lucky Coin", "복덩이 금화")
CHALLENGE_THEMES = {1: ("Nebula", "성운"), 2: ("Abyss", "심해"), 3: ("Volcano", "화산"), 4: ("Glacier", "빙하")}
CHALLENGE_LOOKS = [("boss_ch_%d_%d" % (c, k), "%s Guardian %d" % (CHALLENGE_THEMES[c][0], k),
                    "%s 수호자 %d" % (CHALLENGE_THEMES[c][1], k)) for c in range(1, 5) for k in range(1, 10)]
CHALLENGE_MONSTERS = [("monster_ch_%d" % c, "%s Sprite" % CHALLENGE_THEMES[c][0], "%s 정령" % CHALLENGE_THEMES[c][1])
                      for c in range(1, 5)]

ALL_BOSS_LOOKS = NORMAL_LOOKS + BOSS_STAGE_LOOKS + UNDRAWN_LOOKS + [GOLD_LOOK] + CHALLENGE_LOOKS
ALL_MONSTERS = MONSTERS + CHALLENGE_MONSTERS


def boss_class(key):
    """The class of a boss look (the class of the item it unlocks); None for no item."""
    if key.startswith("boss_1_"):
        n = int(key.split("_")[2])
        return "rare" if n in BOSS_RARE else "legend" if n in BOSS_LEGEND else "normal"
    if key.startswith("boss_ch_"):
        k = int(key.split("_")[3])
        return "rare" if k == 5 else "legend" if k == 9 else None
    return None


# Item names follow the item's picture: tools/make_art.py draws item i of the
# table with shape i mod 14 and the hue below (item_look there), so a name
# reads as what the player sees: "Crimson Arrow" is a red arrow.
ITEM_SHAPE_NAMES = [("Arrow", "화살"), ("Bullet", "탄환"), ("Crystal", "크리스털"), ("Flame", "불꽃"),
                    ("Leaf", "잎새"), ("Bolt", "번개"), ("Orb", "구슬"), ("Star", "별"), ("Rocket", "로켓"),
                    ("Trident", "삼지창"), ("Heart", "하트"), ("Feather", "깃털"), ("Comet", "혜성"),
                    ("Key", "열쇠")]
ITEM_HUE_NAMES = [("Crimson", "진홍"), ("Tangerine", "주황"), ("Lemon", "레몬"), ("Lime", "라임"),
                  ("Emerald", "에메랄드"), ("Lagoon", "청록"), ("Sky", "하늘"), ("Sapphire", "사파이어"),
                  ("Amethyst", "자수정"), ("Cherry", "벚꽃"), ("Cocoa", "코코아"), ("Silver", "은빛"),
                  ("Mint", "민트"), ("Coral", "산호"), ("Lilac", "라일락")]


def item_names():
    """(id, English name, Korean name) of every item. Challenge rewards carry their
    challenge's theme instead of the hue; the limited item is the festival one."""
    out = []
    for index, (item_id, _) in enumerate(items()):
        shape_en, shape_ko = ITEM_SHAPE_NAMES[index % len(ITEM_SHAPE_NAMES)]
        hue = (index * 4 + (index // len(ITEM_SHAPE_NAMES)) * 3) % len(ITEM_HUE_NAMES)
        first_en, first_ko = ITEM_HUE_NAMES[hue]
        if item_id.startswith("PROJ_CH_"):
            first_en, first_ko = CHALLENGE_THEMES[int(item_id.split("_")[2])]
        elif item_id.startswith("PROJ_LMT_"):
            first_en, first_ko = "Festival", "축제의"
        out.append((item_id, "%s %s" % (first_en, shape_en), "%s %s" % (first_ko, shape_ko)))
    return out


def name_tables():
    """The localization tables of every name the catalogue shows: items, boss and
    monster looks, challenges. Keys: "Item/<id>", "Boss/<key>", "Monster/<key>",
    "Challenge/<id>"."""
    terms = {"en": {}, "ko": {}}
    rows = [("Item/" + i, en, ko) for i, en, ko in item_names()]
    rows += [("Boss/" + k, en, ko) for k, en, ko in ALL_BOSS_LOOKS]
    rows += [("Monster/" + k, en, ko) for k, en, ko in ALL_MONSTERS]
    rows += [("Challenge/challenge_%d" % c, en, ko) for c, (en, ko) in sorted(CHALLENGE_THEMES.items())]
    for k, en, ko in rows:
        terms["en"][k] = en
        terms["ko"][k] = ko
    # Two things of one kind under one name would read as the same thing on the screens.
    for lang in terms:
        seen = {}
        for k, name in terms[lang].items():
            kind = k.split("/")[0]
            if (kind, name) in seen:
                raise SystemExit("make_content: %s and %s are both named %r in %s" % (seen[kind, name], k, name, lang))
            seen[kind, name] = k
    return {lang: {"kind": "LocalizationTable", "language": lang, "terms": t} for lang, t in terms.items()}


def army_key(unit_key):
    """Each boss and monster look grows armies of its own look."""
    return "Army_" + unit_key


# ---------------------------------------------------------------------------
# Ring geometry and the solvability rule.
RING_RADIUS = 3.6          # armies sit 3.6 units from the boss's centre (shield radius 2.6 + 1)
ARMY_RADIUS = 0.3          # army collider radius
SHOT_HALF_WIDTH = 0.15     # projectile box 0.3 wide
SHOT_SPEED = 50.0          # units per second (1 unit per 0.02 s physics step)
CROSSING = 2.4             # units a shot travels while it can meet an army (band + its own length)
MARGIN_DEG = 10.0          # room for the player's timing on each side
TOUCH_DEG = math.degrees(math.asin((ARMY_RADIUS + SHOT_HALF_WIDTH) / RING_RADIUS))  # 7.2 degrees


def safe_gap(peak_speed):
    """Degrees between two armies that keep a shot between them safe at the given
    peak turn (speed factor; 1 = 100 degrees per second)."""
    sweep = peak_speed * 100.0 * CROSSING / SHOT_SPEED
    return TOUCH_DEG + sweep + MARGIN_DEG


def ring_capacity(angles, peak_speed):
    """How many hits the ring takes when each new army must land at least
    safe_gap from every army already there (the player picks where by timing)."""
    d = safe_gap(peak_speed)
    if not angles:
        return int(360.0 // d)
    a = sorted(x % 360.0 for x in angles)
    if len(a) == 1:
        return max(0, int(360.0 // d) - 1)
    gaps = [a[i + 1] - a[i] for i in range(len(a) - 1)] + [a[0] + 360.0 - a[-1]]
    return sum(max(0, int(g // d) - 1) for g in gaps)


def even_angles(n, start=0.0):
    return [round(start + i * 360.0 / n, 1) for i in range(n)]


# ---------------------------------------------------------------------------
# Patterns. A speed factor of 1 turns 100 degrees per second.

def key(time, value, in_slope=0.0, out_slope=0.0):
    return {"time": round(time, 3), "value": round(value, 3), "inSlope": round(in_slope, 3),
            "outSlope": round(out_slope, 3)}


def steady(speed, right, seconds=2.0):
    """A constant turn."""
    return {"speed": round(speed, 3), "dirToRight": right, "speedCurve": [key(0, 1), key(seconds, 1)]}


def stop_go(speed, right, seconds=0.8, pause=0.4):
    """A sharp start, a short run and a sharp stop, then a pause before it."""
    return {"speed": round(speed, 3), "dirToRight": right, "startDelay": round(pause, 3),
            "speedCurve": [key(0, 0, 0, 8), key(0.15, 1), key(seconds - 0.15, 1), key(seconds, 0, -8, 0)]}


def hermite(k0, k1, t):
    dt = k1["time"] - k0["time"]
    s = (t - k0["time"]) / dt
    h00 = 2 * s ** 3 - 3 * s ** 2 + 1
    h10 = s ** 3 - 2 * s ** 2 + s
    h01 = -2 * s ** 3 + 3 * s ** 2
    h11 = s ** 3 - s ** 2
    return h00 * k0["value"] + h10 * dt * k0["outSlope"] + h01 * k1["value"] + h11 * dt * k1["inSlope"]


def peak_speed(sequence):
    """The fastest turn of a sequence (speed factor), sampled along its curves."""
    peak = 0.0
    for p in sequence:
        keys = p.get("speedCurve", [key(0, 1), key(1, 1)])
        v = max(abs(k["value"]) for k in keys)
        for k0, k1 in zip(keys, keys[1:]):
            for i in range(21):
                v = max(v, abs(hermite(k0, k1, k0["time"] + (k1["time"] - k0["time"]) * i / 20)))
        peak = max(peak, v * p.get("speed", 1.0))
    return peak


def glide(speed, right, cruise, ease, pause=0.0):
    """Eases into a turn, holds it, eases out to a stop; `pause` seconds still after."""
    return {"speed": round(speed, 3), "dirToRight": right, "endDelay": round(pause, 3),
            "speedCurve": [key(0, 0), key(ease, 1), key(ease + cruise, 1), key(2 * ease + cruise, 0)]}


def wave(speed, right, low, seconds):
    """A turn that speeds up from `low` to full and slows back to `low`, never stopping."""
    return {"speed": round(speed, 3), "dirToRight": right,
            "speedCurve": [key(0, low), key(seconds / 2, 1), key(seconds, low)]}


def surge(speed, right, low, seconds, ease, pause=0.0):
    """Eases into a turn, slows to `low` and speeds up again over `seconds`, eases
    out to a stop; `pause` seconds still after."""
    return {"speed": round(speed, 3), "dirToRight": right, "endDelay": round(pause, 3),
            "speedCurve": [key(0, 0), key(ease, 1), key(ease + seconds / 2, low), key(ease + seconds, 1),
                           key(2 * ease + seconds, 0)]}


def rush(speed, right, rise, ease):
    """A straight rise of the speed from a stop to full, then an ease out to a stop."""
    slope = 1.0 / rise
    return {"speed": round(speed, 3), "dirToRight": right,
            "speedCurve": [key(0, 0, slope, slope), key(rise, 1, slope, 0), key(rise + ease, 0)]}


# The kinds of turning, from the gentlest, each first met alone and slow (the
# first stage of its tier) before it is combined with what came before:
TIERS = {1: "one slow steady turn",
         2: "turns that ease to a stop and turn back",
         3: "turns that speed up and slow down, and turn back",
         4: "rushes and turns back",
         5: "quick turns back, rushes and sudden stops"}
TIER_FIRST = {1: 1, 2: 4, 3: 13, 4: 25, 5: 43}


def tier_of(stage):
    return max(t for t, first in TIER_FIRST.items() if stage >= first)


def stage_turning(stage):
    """What the turning of a classic stage is like: a normal stage's own tier; a
    boss stage's, the tier of the stages before it; a bonus stage's, a slow
    steady turn and from stage 20 a slow one that speeds up and slows down."""
    if stage % 6 == 0:
        return TIERS[tier_of(stage - 1)]
    if stage % 3 == 0:
        return TIERS[1] if stage < 20 else "a slow turn that speeds up and slows down"
    return TIERS[tier_of(stage)]


def pattern_for(tier, v, variant, ease=0.5, first=False):
    """The turning sequence of a tier at peak speed v; `ease` is how long the turn
    takes to start or stop. Every sequence turns further one way than the other,
    so the whole ring comes past the line of fire. Variants give the same
    difficulty in another rhythm; `first` is the tier's first stage, where its
    new kind of turn comes alone."""
    L, R = False, True
    if tier == 1:
        return [steady(v, [L, R][variant % 2], 3)]
    if tier == 2:
        return [glide(v, R, 3.0, ease, 0.4), glide(v * 0.8, L, 0.6, ease, 0.4)] if variant == 0 else \
            [glide(v, L, 2.6, ease, 0.3), glide(v * 0.8, R, 0.5, ease, 0.5)]
    if tier == 3:   # a turn that never stops, first alone; then with eased stops and turns back
        if first:
            return [wave(v, [R, L][variant % 2], 0.4, 2.4)]
        return [surge(v, R, 0.4, 2.4, ease, 0.3), glide(v * 0.8, L, 0.5, ease, 0.3)] if variant == 0 else \
            [glide(v * 0.8, R, 0.6, ease, 0.3), surge(v, L, 0.3, 2.8, ease, 0.3)]
    if tier == 4:   # a rush, first alone; then with quicker turns back
        d = [R, L][variant % 2]
        if first:
            return [rush(v, d, 1.6, ease), glide(v * 0.6, d, 1.0, ease, 0.4)]
        return [rush(v, d, 1.4, ease), glide(v * 0.8, not d, 0.6, ease, 0.3), surge(v, d, 0.4, 1.6, ease, 0.2)] \
            if variant == 0 else [glide(v, d, 1.4, ease, 0.3), rush(v, d, 1.2, ease), glide(v * 0.8, not d, 0.6, ease, 0.3)]
    # tier 5: quick turns back, first alone; then with rushes and sudden stops
    d = [R, L][variant % 2]
    if first:
        return [glide(v, d, 1.2, ease, 0.2), glide(v * 0.8, not d, 0.4, ease, 0.2)]
    return [glide(v, d, 1.0, ease, 0.2), glide(v * 0.8, not d, 0.4, ease, 0.2), rush(v, d, 1.0, ease),
            stop_go(v * 0.7, d, 0.5, 0.4)] if variant == 0 else \
        [rush(v, d, 0.9, ease), glide(v * 0.8, not d, 0.5, ease, 0.2), stop_go(v * 0.7, d, 0.8, 0.3),
         glide(v, d, 0.6, ease, 0.2)]


# ---------------------------------------------------------------------------
# Classic stages.
LAST_DESIGNED_STAGE = 66


# Shared turning patterns, by asset name: the opening stages of classic mode use
# them, so their feel is tuned in one place. Every other stage holds its own.
SHARED_PATTERNS = {
    "BossData/Patterns/Spin_Steady": [steady(0.6, True, 3)],   # stages 1 to 3: one slow turn
    "BossData/Patterns/Spin_Swing": pattern_for(2, 0.6, 0, ease=0.9),   # stages 4 to 6: the first turns back
}


def curve_at(keys, t):
    """A speed curve's value at time t: the first key's before it, the last key's after it."""
    if t <= keys[0]["time"]:
        return keys[0]["value"]
    for k0, k1 in zip(keys, keys[1:]):
        if t <= k1["time"]:
            return hermite(k0, k1, t)
    return keys[-1]["value"]


def mean_turn(sequence):
    """How far a sequence turns the ring one way on the whole, over one round of
    its patterns, per second (speed factor, signed), sampled every 1/100 s."""
    turned, seconds = 0.0, 0.0
    for p in sequence:
        keys = p.get("speedCurve", [key(0, 1), key(1, 1)])
        start, end = p.get("startDelay", 0.0), p.get("endDelay", 0.0)
        length = start + keys[-1]["time"] + end
        steps = max(1, int(round(length * 100)))
        v = sum(curve_at(keys, (i + 0.5) * length / steps - start) for i in range(steps)) * length / steps
        turned += v * p.get("speed", 1.0) * (1 if p.get("dirToRight", False) else -1)
        seconds += length
    return turned / seconds if seconds else 0.0


# Every sequence turns further one way than the other, by at least this share
# of its peak speed on the whole, so that the whole ring comes past the line of
# fire: a ring that only swings to and fro shows the player the same part of
# itself, which fills up.
LEAST_MEAN_TURN = 0.2


def definition(hp, angles, sequence, monster=None, random_angles=True):
    """A boss definition; `sequence` is a list of patterns or the name of a shared one."""
    seq = SHARED_PATTERNS[sequence] if isinstance(sequence, str) else sequence
    if abs(mean_turn(seq)) < LEAST_MEAN_TURN * peak_speed(seq):
        raise SystemExit("make_content: a sequence turns %.2f one way on the whole, less than %.0f%% of its peak %.2f: "
                         "%s" % (mean_turn(seq), LEAST_MEAN_TURN * 100, peak_speed(seq), json.dumps(seq)))
    d = {"hp": hp, "isRandomSapwnAngles": random_angles, "armySpawnAngles": angles,
         "patternSequenceData": sequence if isinstance(sequence, str) else {"sequence": sequence}}
    if monster is not None:
        d["monsterDatas"] = [monster]
    return d


def fit(hp, armies, sequence, monster_armies=0, most_armies=False):
    """Lower the starting armies, then the hit points, until the ring takes every
    hit. Returns (hp, boss army angles, monster army angles); the monster's
    armies sit in the middle of the gaps between the boss's.

    By default the boss's armies are taken away one by one, each taking a
    monster army with it. With most_armies the ring keeps as many armies as it
    can: every count of boss and monster armies is tried, the most armies in
    all win, and of those the one with more of the monster's."""
    v = peak_speed(SHARED_PATTERNS[sequence] if isinstance(sequence, str) else sequence)

    def layout(n, m=None):
        boss = even_angles(n) if n else []
        m = min(monster_armies if m is None else m, n) if n else 0
        return boss, [round(a + 180.0 / n, 1) for a in boss[:m]]

    if most_armies:
        fitting = [(n + m, m, n) for n in range(armies + 1) for m in range(min(monster_armies, n) + 1)
                   if ring_capacity(sum(layout(n, m), []), v) >= hp]
        _, m, n = max(fitting) if fitting else (0, 0, 0)
        boss, monster = layout(n, m)
        while ring_capacity(boss + monster, v) < hp:
            hp -= 1
        return hp, boss, monster
    n = armies
    while n > 0 and ring_capacity(sum(layout(n), []), v) < hp:
        n -= 1
    boss, monster = layout(n)
    while ring_capacity(boss + monster, v) < hp:
        hp -= 1
    return hp, boss, monster


def progress(stage):
    """0 at stage 1, 1 at stage 60, a little beyond after."""
    return (stage - 1) / 59.0


# How fast each tier turns (peak speed factor at its first stage and the rise
# per stage after it) and how long its turns take to start and stop (at its
# first stage, and the least it comes down to). A tier starts slower than the
# last one ended: its new kind of turn is met slowly first.
TIER_SPEED = {1: (0.6, 0.0), 2: (0.6, 0.07), 3: (0.9, 0.035), 4: (0.9, 0.025), 5: (1.0, 0.01)}
TIER_EASE = {1: (0.5, 0.5), 2: (0.9, 0.7), 3: (0.8, 0.6), 4: (0.8, 0.5), 5: (0.5, 0.35)}
EASE_STEP = 0.02   # seconds quicker per stage into a tier


# How crowded a normal stage's ring gets: from the stage on the left, its hit
# points and starting armies.
CROWD = [(1, 5, 1), (7, 6, 1), (10, 6, 2), (13, 7, 2), (22, 8, 2), (55, 9, 2)]


def crowd(stage):
    return [(hp, armies) for first, hp, armies in CROWD if stage >= first][-1]


def turning(stage, variant, tier=None):
    """The pattern sequence of a stage: its tier's (or the given tier's) kind of
    turn at the tier's speed and ease for the stage."""
    tier = tier or tier_of(stage)
    n = stage - TIER_FIRST[tier]
    base, rise = TIER_SPEED[tier]
    ease0, ease_min = TIER_EASE[tier]
    return pattern_for(tier, base + rise * n, variant, max(ease_min, ease0 - EASE_STEP * n), first=(n == 0))


def normal_stage(stage, variant, shared=False):
    seq = "BossData/Patterns/Spin_Steady" if shared and stage <= 3 else \
        "BossData/Patterns/Spin_Swing" if shared and stage <= 5 else turning(stage, variant)
    hp, armies = crowd(stage)
    hp, angles, _ = fit(hp, armies, seq)
    return definition(hp, angles, seq)


def bonus_stage(stage):
    """Gold bosses pay a coin a hit: many hits, slow turns, no armies at the start."""
    t = progress(stage)
    v = 0.45 + 0.4 * t
    seq = [steady(v, True, 3)] if stage < 20 else [wave(v, True, 0.6, 3.0)]
    hp = int(round(10 + 4 * t))
    hp, _, _ = fit(hp, 0, seq)
    return definition(hp, [], seq, random_angles=False)


def boss_speed_stage(stage):
    """The stage whose speed a boss stage turns at: two before it up to stage 18,
    its own at 24 and 30, four before it from 36 on (the later bosses take 9
    hits and the quicker turns of the stages before them)."""
    return stage - (2 if stage <= 18 else 0 if stage <= 30 else 4)


def boss_stage(stage, variant, shared=False, classic=False):
    """A boss stage: the kind of turn of the stages before it, at the speed of
    boss_speed_stage, with more hits and the monster, whose armies sit on the
    ring from stage 18. In classic mode the ring keeps as many of its two
    starting armies and the monster's as it can take."""
    t = progress(stage)
    tier = tier_of(stage - 1)
    seq = "BossData/Patterns/Spin_Swing" if shared and stage == 6 else \
        turning(max(boss_speed_stage(stage), TIER_FIRST[tier] + 1), variant, tier)
    monster_hp = 2 + int(round(4 * t))
    hp = 7 if stage < 12 else 8 if stage < 30 else 9
    monster_armies = 0 if stage < 18 else 1
    hp, angles, monster_angles = fit(hp, 2, seq, monster_armies, most_armies=classic)
    monster = {"hp": monster_hp, "armySpawnAngles": monster_angles,
               "patternSequenceData": {"sequence": [steady(0.5, True, 2)]}}
    return definition(hp, angles, seq, monster)


def classic_data():
    data = []
    for s in range(1, LAST_DESIGNED_STAGE + 1):
        if s % 6 == 0:
            for var in (0, 1) if s >= 12 else (0,):
                data.append(("boss_%d%s" % (s, "" if var == 0 else "_b"), s, boss_stage(s, var, shared=True, classic=True)))
        elif s % 3 == 0:
            data.append(("bonus_%d" % s, s, bonus_stage(s)))
        else:
            for var in (0, 1) if s >= 7 else (0,):
                data.append(("normal_%d%s" % (s, "" if var == 0 else "_b"), s, normal_stage(s, var, shared=True)))
    return data


# ---------------------------------------------------------------------------
# Challenges: sets of five stages (Normal, Normal, Bonus, Normal, Boss).

def challenge(ch, sets, base_stage, step, mirrored=False):
    """A challenge whose set i plays like classic stage base_stage + i * step;
    mirrored turns every pattern the other way (the same difficulty, a new feel)."""
    looks = ["boss_ch_%d_%d" % (ch, k) for k in (1, 2, 3, 4, 6, 7, 8)]
    # The sets whose boss gives the challenge's two items: sets 15 and 30 of a
    # full challenge, else the last set and the one before it.
    rewards = {14: 5, 29: 9} if sets >= 30 else {sets - 1: 9, sets - 2: 5} if sets > 1 else {0: 9}
    out = []
    for i in range(sets):
        level = base_stage + i * step
        stages = []
        for j, kind in enumerate((0, 0, 1, 0, 2)):
            s = level + j
            look = looks[(i * 4 + j) % len(looks)]
            if kind == 0:
                d = normal_stage(max(1, s), (i + j) % 2)
            elif kind == 1:
                d = bonus_stage(max(3, s))
                d["hp"] = min(d["hp"], 12)
            else:
                d = boss_stage(max(6, s), i % 2)
                if i in rewards:
                    look = "boss_ch_%d_%d" % (ch, rewards[i])
            if mirrored:
                for p in d["patternSequenceData"]["sequence"]:
                    p["dirToRight"] = not p["dirToRight"]
            st = {"stageType": kind, "bossTemplateKey": look, "monsterTemplateKey": "", "bossData": d}
            if kind == 2:
                st["monsterTemplateKey"] = "monster_ch_%d" % ch
            stages.append(st)
        out.append({"stageDatas": stages})
    return {"kind": "ChallengeDefinition", "id": "challenge_%d" % ch, "stageSetDatas": out}


def challenges():
    return {
        1: challenge(1, 30, 1, 2),      # sets 1..30 rise from stage-1 to stage-63 difficulty
        2: challenge(2, 3, 20, 8, mirrored=True),   # deep water: starts where classic gets busy
        3: challenge(3, 2, 42, 8),      # volcano: fast rushes
        4: challenge(4, 1, 56, 1, mirrored=True),   # glacier: one very hard set
    }


# ---------------------------------------------------------------------------
# Templates.

def node(name, components=None, children=None):
    n = {"name": name}
    if components is not None:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def template(name, components, children=None):
    return {"kind": "Template", "root": node(name, components, children)}


def renderer(sprite, order=0):
    r = {"type": "SpriteRenderer"}
    if sprite is not None:
        r["sprite"] = sprite
    r["sortingOrder"] = order
    return r


def circle(radius):
    return {"type": "CircleCollider2D", "radius": radius}


def boss_template(k):
    """A boss look: collider and boss component on the root, shield ring and body under Root/."""
    monster = LOOK_MONSTERS.get(k, "monster_1")
    if k.startswith("boss_ch_"):
        monster = "monster_ch_" + k.split("_")[2]
    boss = {"type": "Boss_v2", "root": "Root", "bodyRender": "Root/Body", "shieldRender": "Root/Shield",
            "shieldCollider": ".", "armyKey": army_key(k), "monsterKey": monster}
    body = [node("Shield", [renderer(k + "_Shield", 9)]), node("Body", [renderer(k, 10)])]
    # Every boss shows the hits it still needs (the boss style of the pooled HpUI).
    return template(k, [circle(2.6), boss, {"type": "BossHitCounter"}], [node("Root", children=body)])


def monster_template(k):
    monster = {"type": "Monster_v2", "root": "Root", "bodyRender": "Root/Body", "shieldCollider": ".",
               "armyKey": army_key(k)}
    return template(k, [circle(1.2), monster], [node("Root", children=[node("Body", [renderer(k, 12)])])])


def army_template(k, gold=False):
    component = {"type": "GoldArmy" if gold else "Army_v2", "templateKey": k, "bodyRender": "."}
    return template(k, [renderer(k, 11), circle(ARMY_RADIUS), component])


def character_template():
    return template("Character", [renderer("Character", 20), circle(0.4),
                                  {"type": "Character_v2", "bodyRender": "", "ProjectileOffsetY": -1.5,
                                   "projectileWidth": 6}])


def projectile_template(item_id):
    projectile = {"type": "Projectile", "templateKey": item_id, "hitFxKey": "Fx_Proj_Hit", "bodyRender": "Body"}
    return template(item_id, [{"type": "BoxCollider2D", "size": [0.3, 0.9]}, projectile],
                    [node("Body", [renderer(item_id, 15)])])


def hp_ui_template():
    # The count floats just above a monster's head, and on a boss between its face and the rim
    # of its shield; outlined so it reads over the field.
    hp_ui = {"type": "HpUI", "m_Rtf": "", "hpTxtRtf": "hpTxt", "hpTxt": "hpTxt", "BossOffset": [0, -255],
             "MonsterOffset": [0, 120], "BossFontSize": 120, "MonsterFontSize": 90}
    label = {"type": "Label", "text": "", "fontSize": 90, "color": "#FFFFFFFF", "material": "BMJUA_ttf Material - S1",
             "raycastTarget": False}
    return template("HpUI", [{"type": "RectTransform", "sizeDelta": [200, 200]}, renderer("HpUI", 40), hp_ui],
                    [node("hpTxt", [{"type": "RectTransform", "sizeDelta": [200, 160]}, label])])


def collection(kind, field, entries):
    return {"kind": kind, "datas": [{"key": k, field: v} for k, v in entries]}


def template_collection(folder, keys):
    return collection("TemplateCollection", "value", [(k, folder + "/" + k) for k in keys])


def sprite(image, ppu, pivot=(0.5, 0.5)):
    return {"image": image, "pivot": list(pivot), "pixelsPerUnit": ppu}


# Picture sizes and scales; tools/make_art.py draws at these sizes.
BODY_PX, BODY_PPU = 256, 56          # 4.6 units across: the body fills the 2.6-unit shield
SHIELD_PX, SHIELD_PPU = 440, 64      # a disc whose rim (3.2 units) carries the armies (3.6 units)
MONSTER_PX, MONSTER_PPU = 160, 64    # 2.5 units across (collider radius 1.2)
ARMY_PX, ARMY_PPU = 64, 80           # 0.8 units across (collider radius 0.3)
ITEM_W, ITEM_H, ITEM_PPU = 64, 160, 150   # about 0.43 x 1.07 units (collider 0.3 x 0.9)
CHARACTER_PX, CHARACTER_PPU = 128, 80


def unit_sprites():
    out = []
    for k, _, _ in ALL_BOSS_LOOKS:
        out.append((k, sprite("Sprites/Bosses/" + k, BODY_PPU)))
        out.append((k + "_Shield", sprite("Sprites/Bosses/" + k + "_shield", SHIELD_PPU)))
    for k, _, _ in ALL_MONSTERS:
        out.append((k, sprite("Sprites/Monsters/" + k, MONSTER_PPU)))
    for k in army_keys():
        out.append((k, sprite("Sprites/Armies/" + k.lower(), ARMY_PPU)))
    out.append(("Character", sprite("Sprites/Units/character", CHARACTER_PPU)))
    return out


def army_keys():
    return ["Army", "Army_Gold_1"] + [army_key(k) for k, _, _ in ALL_BOSS_LOOKS + ALL_MONSTERS]


# The pictures of the particle effects, by sprite key (Sprites/Fx/<name>.png).
FX_SPRITES = ["Fx_Spark", "Fx_Glow", "Fx_Star", "Fx_Ring", "Fx_Coin", "Fx_Shard", "Fx_Smoke", "Fx_Point"]
# Their size in pixels; each is one unit across (pixels per unit = size), as the effects expect.
FX_PX = {"Fx_Spark": 64, "Fx_Glow": 128, "Fx_Star": 64, "Fx_Ring": 128, "Fx_Coin": 64, "Fx_Shard": 64,
         "Fx_Smoke": 128, "Fx_Point": 64}


def fx_image(key_):
    return "Sprites/Fx/spark" if key_ == "Fx_Spark" else "Sprites/Fx/" + key_[3:].lower()


# UI sprites: key -> picture (Sprites/Ui/... or Sprites/Bg/...), listed for the UI in the art notes.
UI_ICONS = ["Settings", "Items", "Ranking", "LevelInfo", "TimeReward", "Challenge", "Booster", "Check", "SoundOn",
            "SoundOff", "Music", "Home", "Retry", "Video", "Lock", "Play"]
UI_SPRITES = [
    ("Bg_Main", "Sprites/Bg/bg_main"), ("Bg_Sub", "Sprites/Bg/bg_sub"), ("Ui_Title", "Sprites/Ui/title"),
    ("Ui_Panel", "Sprites/Ui/panel"), ("Ui_Panel_Dark", "Sprites/Ui/panel_dark"), ("Ui_Frame", "Sprites/Ui/frame"),
    ("Ui_Frame_Selected", "Sprites/Ui/frame_selected"), ("Ui_Frame_Normal", "Sprites/Ui/frame_normal"),
    ("Ui_Frame_Rare", "Sprites/Ui/frame_rare"), ("Ui_Frame_Legend", "Sprites/Ui/frame_legend"),
    ("Ui_Btn_Primary", "Sprites/Ui/btn_primary"), ("Ui_Btn_Secondary", "Sprites/Ui/btn_secondary"),
    ("Ui_Btn_Gray", "Sprites/Ui/btn_gray"), ("Ui_Btn_Round", "Sprites/Ui/btn_round"),
    ("Ui_Btn_Close", "Sprites/Ui/btn_close"), ("Ui_Row_Unlocked", "Sprites/Ui/row_unlocked"),
    ("Ui_Row_Locked", "Sprites/Ui/row_locked"), ("Ui_Dot_On", "Sprites/Ui/dot_on"), ("Ui_Dot_Off", "Sprites/Ui/dot_off"),
    ("Ui_Bar_Bg", "Sprites/Ui/bar_bg"), ("Ui_Bar_Fill", "Sprites/Ui/bar_fill"), ("Ui_Veil", "Sprites/Ui/veil"),
    ("Ui_Banner", "Sprites/Ui/banner"), ("Coin", "Sprites/Ui/coin"), ("Ui_Tutorial_Hand", "Sprites/Ui/tutorial_hand"),
    ("HpUI", "Sprites/Ui/hp_bar"), ("Ui_Window_Rim", "Sprites/Ui/window_rim"),
] + [("LV_EF_%d" % n, "Sprites/Ui/lv_ef_%d" % n) for n in range(1, 8)] \
  + [("Ui_Icon_" + n, "Sprites/Ui/icon_" + n.lower()) for n in UI_ICONS]

# The slicing borders (left, bottom, right, top pixels) of the UI pictures that
# sliced images stretch: rounded corners and rims stay, the middle grows.
UI_BORDERS = {
    "Ui_Panel": [56, 56, 56, 56], "Ui_Panel_Dark": [48, 48, 48, 48],
    "Ui_Frame": [40, 40, 40, 40], "Ui_Frame_Selected": [40, 40, 40, 40], "Ui_Frame_Normal": [40, 40, 40, 40],
    "Ui_Frame_Rare": [40, 40, 40, 40], "Ui_Frame_Legend": [40, 40, 40, 40],
    "Ui_Btn_Primary": [48, 48, 48, 44], "Ui_Btn_Secondary": [48, 48, 48, 44], "Ui_Btn_Gray": [48, 48, 48, 44],
    "Ui_Row_Unlocked": [40, 40, 40, 40], "Ui_Row_Locked": [40, 40, 40, 40],
    "Ui_Window_Rim": [36, 36, 36, 36], "Ui_Bar_Bg": [20, 0, 20, 0], "Ui_Bar_Fill": [20, 0, 20, 0], "Ui_Banner": [90, 0, 90, 0],
}


def ui_sprite(key, image):
    s = sprite(image, 100)
    if key in UI_BORDERS:
        s["border"] = UI_BORDERS[key]
    return s


# ---------------------------------------------------------------------------

class Writer:
    def __init__(self, root):
        self.root, self.written = root, []

    def json(self, name, doc):
        path = os.path.join(self.root, name + ".json")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=2, ensure_ascii=False)
            f.write("\n")
        self.written.append(name + ".json")


def write_all(w):
    for k, _, _ in ALL_BOSS_LOOKS:
        w.json("Templates/Bosses/" + k, boss_template(k))
    for k, _, _ in ALL_MONSTERS:
        w.json("Templates/Monsters/" + k, monster_template(k))
    for k in army_keys():
        w.json("Templates/Units/" + k, army_template(k, gold=(k == "Army_Gold_1")))
    w.json("Templates/Units/Character", character_template())
    for item_id, _ in items():
        w.json("Templates/Projectiles/" + item_id, projectile_template(item_id))
    w.json("Templates/Pool/HpUI", hp_ui_template())

    # Boss-stage bosses: every boss_1 look (each class has some). The boss_2 looks unlock no item,
    # so the class draw of boss stages could never pick them: they are catalogued with the other
    # bosses, for stages that name their boss (a challenge stage).
    w.json("TemplateCollection_Boss_BossStage",
           template_collection("Templates/Bosses", [k for k, _, _ in BOSS_STAGE_LOOKS]))
    w.json("TemplateCollection_Boss_NormalStage", template_collection("Templates/Bosses", [k for k, _, _ in NORMAL_LOOKS]))
    w.json("Collections/TemplateCollection_Bosses",
           template_collection("Templates/Bosses", [k for k, _, _ in [GOLD_LOOK] + CHALLENGE_LOOKS + UNDRAWN_LOOKS]))
    w.json("Collections/TemplateCollection_Monsters", template_collection("Templates/Monsters",
                                                                          [k for k, _, _ in ALL_MONSTERS]))
    w.json("Collections/TemplateCollection_Units", template_collection("Templates/Units", army_keys() + ["Character"]))
    # The sound player's template is the audio's own; the collection lists it beside the hit counter.
    w.json("Collections/TemplateCollection_Pool", template_collection("Templates/Pool", ["SfxPlayer", "HpUI"]))
    w.json("Collections/TemplateCollection_Projectiles",
           template_collection("Templates/Projectiles", [i for i, _ in items()]))
    w.json("Collections/SpriteCollection_Items",
           collection("SpriteCollection", "sprite",
                      [(i, sprite("Sprites/Items/" + i.lower(), ITEM_PPU)) for i, _ in items()]))
    w.json("Collections/SpriteCollection_Units", collection("SpriteCollection", "sprite", unit_sprites()))
    w.json("Collections/SpriteCollection_Fx", collection("SpriteCollection", "sprite",
                                                         [(k, sprite(fx_image(k), FX_PX[k])) for k in FX_SPRITES]))
    w.json("Collections/SpriteCollection_Ui", collection("SpriteCollection", "sprite",
                                                         [(k, ui_sprite(k, p)) for k, p in UI_SPRITES]))
    # The sprites texts show inline by index (<sprite=0>), for labels that name no set of their own.
    w.json("SpriteSets/Default", {"kind": "SpriteSet", "sprites": ["Coin"]})

    for name, sequence in SHARED_PATTERNS.items():
        w.json(name, {"kind": "PatternSequenceDefinition", "sequence": sequence})
    w.json("BossData/BossDataCollection",
           {"kind": "BossDataCollection", "datas": [{"key": k, "stage": s, "res": d} for k, s, d in classic_data()]})
    for n, c in challenges().items():
        w.json("Challenges/Challenge_%d" % n, c)
    for lang, doc in name_tables().items():
        w.json("Localization/Names_" + lang, doc)


def table():
    """The difficulty curve: one row per designed stage (the first variant)."""
    rows = ["| Stage | Type | Hit points | Starting armies (+ monster's) | Monster hp | Peak turn (deg/s) | "
            "Ring capacity | Pattern |", "|---|---|---|---|---|---|---|---|"]
    seen = set()
    for k, s, d in classic_data():
        if s in seen:
            continue
        seen.add(s)
        seq = d["patternSequenceData"]
        v = peak_speed(SHARED_PATTERNS[seq] if isinstance(seq, str) else seq["sequence"])
        m = d.get("monsterDatas", [{}])[0]
        extra = m.get("armySpawnAngles", [])
        kind = "boss" if s % 6 == 0 else "bonus" if s % 3 == 0 else "normal"
        tier = stage_turning(s)
        rows.append("| %d | %s | %d | %d%s | %s | %d | %d | %s |" % (
            s, kind, d["hp"], len(d["armySpawnAngles"]), " + %d" % len(extra) if extra else "",
            m.get("hp", "") if m else "", round(v * 100), ring_capacity(d["armySpawnAngles"] + extra, v), tier))
    return "\n".join(rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"))
    parser.add_argument("--table", action="store_true", help="print the difficulty table and stop")
    args = parser.parse_args()
    if args.table:
        print(table())
        return
    w = Writer(os.path.abspath(args.assets))
    write_all(w)
    print("make_content: %d files in %s" % (len(w.written), os.path.abspath(args.assets)))


if __name__ == "__main__":
    main()
