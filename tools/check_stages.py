#!/usr/bin/env python3
"""Plays every designed stage (classic entries and challenge stages) with a
model of the ring and a patient bot, and fails when one cannot be cleared.

The model follows the game's rules: the shield turns by the pattern sequence
(speed 1 = 100 degrees per second, evaluated per 1/60 s frame), armies sit on
the ring 3.6 units from the boss at (0, 4) with collider radius 0.3, a shot is
a 0.3 x 0.9 box that rises 1 unit per 0.02 s physics step from the
character, hits the shield circle of radius 2.6 and leaves an army where it
lands; the monster of a boss stage swings across the shots' path and takes
hits of its own, its armies sitting on the boss's ring until it dies.

The bot fires only when the shot will pass every army with a margin that a
player's timing needs (MARGIN units on each side) and, while it can, only when
the new army lands far enough from the others to keep the ring open. It is
stronger than a player in one way (it knows the pattern ahead) and weaker in
another (it never plans more than one shot ahead), so a stage it clears with
the margin is one a careful player can clear.

    python3 tools/check_stages.py [--assets DIR] [-v]
"""
import argparse
import json
import math
import os
import sys

FRAME = 1 / 60.0
STEP = 0.02
BOSS_Y = 4.0
RING = 3.6
SHIELD = 2.6
ARMY_R = 0.3
HALF_W, HALF_H = 0.15, 0.45
CHAR_Y = -6.5
SHOT_Y0 = -6.0           # the character's rest point (-6.5) snapped to a whole unit, halves to even
MONSTER_Y = (BOSS_Y - CHAR_Y) * 0.5 + CHAR_Y - 0.4
MONSTER_R = 1.2
MONSTER_SWING = 9.6 / 3
MARGIN = 0.12            # extra clearance (units) a shot keeps from every army
TIME_LIMIT = 240.0       # seconds of play a stage may take


def curve_value(keys, t):
    if t <= keys[0]["time"]:
        return keys[0]["value"]
    if t >= keys[-1]["time"]:
        return keys[-1]["value"]
    for k0, k1 in zip(keys, keys[1:]):
        if t <= k1["time"]:
            dt = k1["time"] - k0["time"]
            if dt <= 0:
                return k1["value"]
            s = (t - k0["time"]) / dt
            h00, h10 = 2 * s ** 3 - 3 * s ** 2 + 1, s ** 3 - 2 * s ** 2 + s
            h01, h11 = -2 * s ** 3 + 3 * s ** 2, s ** 3 - s ** 2
            return (h00 * k0["value"] + h10 * dt * k0.get("outSlope", 0) + h01 * k1["value"]
                    + h11 * dt * k1.get("inSlope", 0))
    return keys[-1]["value"]


class Pattern:
    """The turning of a pattern sequence, as the game's controller walks it."""

    def __init__(self, sequence):
        self.patterns = []
        for p in sequence:
            keys = p.get("speedCurve") or [{"time": 0, "value": 1}, {"time": 1, "value": 1}]
            start, end = p.get("startDelay", 0), p.get("endDelay", 0)
            self.patterns.append((keys, start, start + keys[-1]["time"] + end, p.get("speed", 1),
                                  1 if p.get("dirToRight", False) else -1))
        self.idx, self.time = 0, 0.0

    def update(self, dt):
        a = self.time + dt
        while a >= self.patterns[self.idx][2]:
            a -= self.patterns[self.idx][2]
            self.idx = (self.idx + 1) % len(self.patterns)
        self.time = a
        keys, start, total, speed, sign = self.patterns[self.idx]
        return sign * curve_value(keys, min(max(a, 0), total) - start) * speed * dt * 100

    def copy(self):
        c = Pattern.__new__(Pattern)
        c.patterns, c.idx, c.time = self.patterns, self.idx, self.time
        return c


def box_circle(px, py, cx, cy, r):
    dx = max(abs(cx - px) - HALF_W, 0)
    dy = max(abs(cy - py) - HALF_H, 0)
    return dx * dx + dy * dy < r * r


def fly(pattern, shield, armies, monster_timer, monster_alive):
    """Follows a shot fired now. Returns (what it meets, landing angle relative
    to the shield, or None) with the clearance margin applied to armies."""
    pat = pattern.copy()
    t, y, shield_a = 0.0, SHOT_Y0, shield
    next_frame = FRAME
    while True:
        t += STEP
        y += 1.0
        while next_frame <= t:       # frames run the ring between physics steps
            shield_a += pat.update(FRAME)
            next_frame += FRAME
        for a in armies:
            th = math.radians(shield_a + a)
            if box_circle(0, y, RING * math.cos(th), BOSS_Y + RING * math.sin(th), ARMY_R + MARGIN):
                return "army", None
        if monster_alive:
            mx = MONSTER_SWING * math.sin(monster_timer + t)
            if box_circle(0, y, mx, MONSTER_Y, MONSTER_R):
                return "monster", None
        if box_circle(0, y, 0, BOSS_Y, SHIELD):
            return "boss", (270.0 - shield_a) % 360.0
        if y > 10.6:
            return "miss", None


def gap_to(angle, armies):
    return min((abs((angle - a + 180) % 360 - 180) for a in armies), default=360.0)


def play(definition, boss_stage):
    """True when the bot clears the stage; with the time it took and the least gap it left."""
    pattern = Pattern(definition["patternSequenceData"]["sequence"])  # names resolved by stages()
    armies = list(definition.get("armySpawnAngles", []))
    monster = definition.get("monsterDatas", [{}])[0] if boss_stage else {}
    monster_hp = monster.get("hp", 0)
    monster_armies = list(monster.get("armySpawnAngles", [])) if monster_hp > 0 else []
    hp, hits, monster_hits = definition["hp"], 0, 0
    shield, timer, t = 0.0, 0.0, 0.0
    want = 40.0               # landing gap the bot asks for; it lowers its demand while it waits
    waited = 0.0
    least = 360.0
    while t < TIME_LIMIT:
        alive = monster_hits < monster_hp
        ring = armies + (monster_armies if alive else [])
        what, land = fly(pattern, shield, ring, timer, alive)
        ok = what == "monster" or (what == "boss" and gap_to(land, ring) >= min(want, 360.0))
        if ok:
            if what == "boss":
                least = min(least, gap_to(land, ring))
                hits += 1
                armies.append(land)
                if hits >= hp:
                    return True, t, least
            else:
                monster_hits += 1
            want, waited = 40.0, 0.0
        else:
            waited += FRAME
            if waited > 2.0:
                want = max(0.0, want - 0.5)
        shield += pattern.update(FRAME)
        timer = (timer + FRAME) % (2 * math.pi)
        t += FRAME
    return False, t, least


def resolved(assets, definition):
    """The definition with a pattern sequence given by asset name read in place."""
    seq = definition["patternSequenceData"]
    if isinstance(seq, str):
        with open(os.path.join(assets, seq + ".json"), encoding="utf-8") as f:
            definition = dict(definition, patternSequenceData=json.load(f))
    return definition


def stages(assets):
    with open(os.path.join(assets, "BossData", "BossDataCollection.json"), encoding="utf-8") as f:
        for e in json.load(f)["datas"]:
            yield "BossDataCollection " + e["key"], resolved(assets, e["res"]), e["stage"] % 6 == 0
    folder = os.path.join(assets, "Challenges")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            c = json.load(f)
        for i, s in enumerate(c["stageSetDatas"]):
            for j, st in enumerate(s["stageDatas"]):
                yield ("%s set %d stage %d" % (c["id"], i + 1, j + 1), resolved(assets, st["bossData"]),
                       st["stageType"] in (2, "Boss"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"))
    parser.add_argument("-v", action="store_true", help="one line per stage")
    args = parser.parse_args()
    failed, count, slowest = [], 0, (0.0, "")
    for name, d, boss in stages(os.path.abspath(args.assets)):
        count += 1
        ok, t, least = play(d, boss)
        slowest = max(slowest, (t, name))
        if args.v:
            print("%-40s %s in %5.1f s, least gap %5.1f deg" % (name, "cleared" if ok else "FAILED", t, least))
        if not ok:
            failed.append(name)
    for name in failed:
        print("check_stages: %s is not cleared by the bot in %d s" % (name, TIME_LIMIT), file=sys.stderr)
    print("check_stages: %d of %d stages cleared (slowest %.0f s: %s)" % (count - len(failed), count, slowest[0],
                                                                      slowest[1]))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
