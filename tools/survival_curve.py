#!/usr/bin/env python3
"""Measures how far a person gets: plays games of the headless game's human
model (the `human` switch of the `autoplay` request, docs/PROTOCOL.md) over
many seeds and prints the survival curve, the share of games that clear each
stage, for classic mode and for the challenges.

Each setting plays N games, game i with the game seed 1000 + i and the model
seed i + 1 (the same seeds in every setting and every run, so two runs on two
data sets compare game by game). A classic game starts from a fresh profile
with the tutorials done and loses on purpose past --cap; a challenge game
starts at the first set and accepts every next set.

    python3 tools/survival_curve.py [--sim build/quorvane] [--assets DIR]
        [--games N] [--jobs J] [--png FILE] [--markdown] [--only classic|challenge]

Prints one table per setting (stage, games that reached it, share that
cleared it, share of those who reached it that failed there), the median
stage reached, and the targets of the designed curve: from reaction 200 ms
without continues no stage through 30 where more than a quarter of those who
reached it fail, and a median stage of at least 12 (20 with one continue).
--png draws the curves (pycairo), --markdown prints the tables for
docs/CONTENT.md. A by-hand tool: a few minutes with the defaults.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

CAP = 60                 # classic games lose on purpose past this stage
TARGET_THROUGH = 30      # the stage up to which no stage may fail more than a quarter
TARGET_HAZARD = 0.25
TARGET_MEDIAN = {0: 12, 1: 20}   # by continues taken

# (name, mode, challenge id, reaction ms, jitter degrees, continues)
SETTINGS = [
    ("classic, 200 ms, no continue", "classic", None, 200, 4, 0),
    ("classic, 200 ms, one continue", "classic", None, 200, 4, 1),
    ("classic, 150 ms, no continue", "classic", None, 150, 4, 0),
    ("classic, 250 ms, no continue", "classic", None, 250, 4, 0),
    ("challenge_1, 200 ms", "challenge", "challenge_1", 200, 4, 0),
    ("challenge_2, 200 ms", "challenge", "challenge_2", 200, 4, 0),
    ("challenge_3, 200 ms", "challenge", "challenge_3", 200, 4, 0),
    ("challenge_4, 200 ms", "challenge", "challenge_4", 200, 4, 0),
]

STEP_ROUND = 10          # steps of 30 s between two looks at the state
MAX_ROUNDS = 12          # at most an hour of game time per game


class Sim:
    """One headless game, spoken to a line at a time."""

    def __init__(self, exe, seed, assets):
        args = [exe, "sim", "--seed", str(seed)]
        if assets:
            args += ["--assets", assets]
        self.err = tempfile.TemporaryFile(mode="w+")
        self.p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err,
                                  text=True, bufsize=1)

    def answer(self):
        line = self.p.stdout.readline()
        if not line:
            self.p.wait()
            self.err.seek(0)
            raise RuntimeError("the game stopped (exit %s): %s" % (self.p.returncode, self.err.read().strip()[-2000:]))
        return json.loads(line)

    def send(self, *requests):
        for r in requests:
            self.p.stdin.write(json.dumps(r) + "\n")
        self.p.stdin.flush()
        out = [self.answer() for _ in requests]
        bad = [o for o in out if not o.get("ok", False)]
        if bad:
            raise RuntimeError("sim: %s" % bad[0].get("error"))
        return out[-1]

    def close(self):
        try:
            self.p.stdin.write('{"cmd":"quit"}\n')
            self.p.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        self.p.wait()
        self.err.close()


def play(exe, assets, setting, i):
    """Plays one game; returns (stage on which it ended, or None when it cleared
    everything it was allowed to; the stages cleared; the coins it earned)."""
    _, mode, challenge, reaction, jitter, continues = setting
    sim = Sim(exe, 1000 + i, assets)
    try:
        start = sim.send({"cmd": "set_profile", "profile": {"TutorialFlag": 15}}, {"cmd": "state"})["profile"]
        human = {"reactionMs": reaction, "jitterDeg": jitter, "seed": i + 1}
        if mode == "challenge":
            sim.send({"cmd": "step", "seconds": 1})
            started = sim.send({"cmd": "start_challenge", "id": challenge, "set": 0})
            if not started.get("started"):
                raise RuntimeError("%s did not start" % challenge)
            sim.send({"cmd": "autoplay", "on": True, "nextSet": True, "human": human, "continues": continues})
        else:
            sim.send({"cmd": "autoplay", "on": True, "maxStage": CAP, "human": human, "continues": continues})
        state = None
        for _ in range(MAX_ROUNDS):
            state = sim.send(*([{"cmd": "step", "seconds": 30}] * STEP_ROUND + [{"cmd": "state"}]))
            if state["autoplay"]["finished"]:
                break
        stages = state["autoplay"]["stages"]
        cleared = {s["stage"] for s in stages if s["cleared"]}
        lost = [s["stage"] for s in stages if not s["cleared"]]
        if not state["autoplay"]["finished"]:
            # Still playing after an hour: it ends where it stands.
            lost = [state["game"]["StageLevel"]]
        end = lost[-1] if lost else None
        if mode == "classic" and end is not None and end > CAP:
            end = None
        coins = state["profile"]["Coin"] - start["Coin"]
        return end, cleared, coins
    finally:
        sim.close()


def measure(exe, assets, setting, games, jobs):
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(lambda i: play(exe, assets, setting, i), range(games)))


def challenge_levels(assets, challenge):
    """The number of stages of a challenge in the data."""
    folder = os.path.join(assets or os.path.join(ROOT, "assets"), "Challenges")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            doc = json.load(f)
        if doc.get("id") == challenge:
            return sum(len(s["stageDatas"]) for s in doc["stageSetDatas"])
    raise SystemExit("survival_curve: no challenge %s in the data" % challenge)


def curve(last, results):
    """Rows (stage, reached, cleared share, fail share of those who reached it) for stages 1 to last."""
    n = len(results)
    rows = []
    for stage in range(1, last + 1):
        reached = sum(1 for end, _, _ in results if end is None or end >= stage)
        cleared = sum(1 for end, c, _ in results if stage in c or end is None or end > stage)
        failed = sum(1 for end, _, _ in results if end == stage)
        rows.append((stage, reached, cleared / n, failed / reached if reached else 0.0))
    return rows


def median_stage(results, cap):
    ends = sorted(end if end is not None else cap + 1 for end, _, _ in results)
    return ends[len(ends) // 2] if len(ends) % 2 else (ends[len(ends) // 2 - 1] + ends[len(ends) // 2]) / 2


def economy(results, price=100, video=40):
    """The coins of a game (median, and of a good game: one that reaches the
    median stage), and how many good games, with and without the result
    screen's video, the first unlock costs."""
    coins = sorted(c for _, _, c in results)
    median = median_stage(results, CAP)
    good = sorted(c for end, _, c in results if end is None or end >= median)
    mid = lambda xs: xs[len(xs) // 2] if xs else 0
    per_good = mid(good)
    return mid(coins), per_good, price / per_good if per_good else float("inf"), price / (per_good + video)


def check(setting, rows, median):
    """The targets this setting is held to, as (text, met)."""
    name, mode, _, reaction, _, continues = setting
    out = []
    if mode != "classic" or reaction != 200:
        return out
    if continues == 0:
        worst = max(((h, s) for s, reached, _, h in rows if s <= TARGET_THROUGH and reached >= 10), default=(0, 0))
        out.append(("no stage through %d where more than %d%% of those who reach it fail (worst: stage %d, %.0f%%)"
                    % (TARGET_THROUGH, TARGET_HAZARD * 100, worst[1], worst[0] * 100), worst[0] <= TARGET_HAZARD))
    if continues in TARGET_MEDIAN:
        out.append(("median stage at least %d (%g)" % (TARGET_MEDIAN[continues], median),
                    median >= TARGET_MEDIAN[continues]))
    return out


# ---------------------------------------------------------------------------
# The plot.
COLOURS = [(0.86, 0.24, 0.18), (0.13, 0.45, 0.80), (0.95, 0.62, 0.10), (0.45, 0.30, 0.70),
           (0.10, 0.60, 0.35), (0.20, 0.70, 0.75), (0.80, 0.35, 0.60), (0.45, 0.45, 0.45)]


def draw(path, measured, title):
    import cairo
    panels = [("Classic", [m for m in measured if m[0][1] == "classic"]),
              ("Challenges", [m for m in measured if m[0][1] == "challenge"])]
    panels = [p for p in panels if p[1]]
    w, ph = 1280, 440
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, 70 + ph * len(panels))
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(24)
    cr.set_source_rgb(0.1, 0.1, 0.1)
    cr.move_to(30, 42)
    cr.show_text(title)
    for pi, (label, series) in enumerate(panels):
        top = 70 + pi * ph
        x0, y0, x1, y1 = 80, top + 40, w - 340, top + ph - 60
        xmax = max(len(rows) for _, rows, _ in series)
        sx = lambda s: x0 + (x1 - x0) * (s - 0) / xmax
        sy = lambda v: y1 - (y1 - y0) * v
        cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        cr.set_font_size(15)
        cr.set_line_width(1)
        for v in (0, 0.25, 0.5, 0.75, 1.0):
            cr.set_source_rgb(0.85, 0.85, 0.85)
            cr.move_to(x0, sy(v))
            cr.line_to(x1, sy(v))
            cr.stroke()
            cr.set_source_rgb(0.3, 0.3, 0.3)
            cr.move_to(x0 - 50, sy(v) + 5)
            cr.show_text("%d%%" % round(v * 100))
        step = 6 if xmax <= 72 else 15
        for s in range(0, xmax + 1, step):
            cr.set_source_rgb(0.85, 0.85, 0.85)
            cr.move_to(sx(s), y0)
            cr.line_to(sx(s), y1)
            cr.stroke()
            cr.set_source_rgb(0.3, 0.3, 0.3)
            cr.move_to(sx(s) - 8, y1 + 22)
            cr.show_text(str(s))
        cr.set_source_rgb(0.1, 0.1, 0.1)
        cr.set_font_size(17)
        cr.move_to(x0, y0 - 14)
        cr.show_text("%s: share of games that clear each stage" % label)
        cr.set_font_size(15)
        cr.move_to((x0 + x1) / 2 - 20, y1 + 46)
        cr.show_text("stage")
        for si, (setting, rows, _) in enumerate(series):
            cr.set_source_rgb(*COLOURS[SETTINGS.index(setting) % len(COLOURS)])
            cr.set_line_width(3)
            cr.move_to(sx(0), sy(1))
            for stage, _, share, _ in rows:
                cr.line_to(sx(stage), sy(share))
            cr.stroke()
            ly = y0 + 10 + si * 30
            cr.move_to(x1 + 20, ly)
            cr.line_to(x1 + 50, ly)
            cr.stroke()
            cr.set_source_rgb(0.1, 0.1, 0.1)
            cr.move_to(x1 + 58, ly + 5)
            cr.show_text(setting[0])
    surface.write_to_png(path)


def markdown(measured):
    """The classic settings side by side for every stage up to 30 and each sixth
    after, then the challenges by set."""
    classic = [m for m in measured if m[0][1] == "classic"]
    lines = []
    if classic:
        lines.append("| Stage | " + " | ".join(s[0] for s, _, _ in classic) + " |")
        lines.append("|---|" + "---|" * len(classic))
        for i in range(CAP):
            stage = i + 1
            if stage > TARGET_THROUGH and (stage % 6 or not any(rows[i][1] for _, rows, _ in classic)):
                continue
            cells = []
            for _, rows, _ in classic:
                _, reached, share, hazard = rows[i]
                cells.append("%.0f%% (%s)" % (share * 100, "%.0f%%" % (hazard * 100) if reached else "-"))
            lines.append("| %d%s | %s |" % (stage, " boss" if stage % 6 == 0 else " bonus" if stage % 3 == 0 else "",
                                             " | ".join(cells)))
        lines.append("| median stage | " + " | ".join("%g" % med for _, _, med in classic) + " |")
    for setting, rows, med in measured:
        if setting[1] != "challenge":
            continue
        sets = len(rows) // 5
        lines.append("")
        lines.append("%s: share of games that clear each set (1 to %d): %s; median level %g" % (
            setting[0], sets, ", ".join("%.0f%%" % (rows[5 * k + 4][2] * 100) for k in range(sets)), med))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", default=next((p for p in (os.path.join(ROOT, "build", "quorvane"),
                                                            os.path.join(ROOT, "build", "dev", "quorvane"))
                                                if os.access(p, os.X_OK)), os.path.join(ROOT, "build", "quorvane")),
                        help="the headless game (default build/quorvane, else build/dev/quorvane)")
    parser.add_argument("--assets", default=None, help="another assets folder")
    parser.add_argument("--games", type=int, default=400, help="games per setting (400)")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1), help="games at once")
    parser.add_argument("--png", help="draw the curves into this PNG")
    parser.add_argument("--title", default="Survival of the human model")
    parser.add_argument("--markdown", action="store_true", help="print the tables for docs/CONTENT.md")
    parser.add_argument("--only", choices=["classic", "challenge"])
    args = parser.parse_args()
    if not os.access(args.sim, os.X_OK):
        sys.exit("survival_curve: no game at %s (build it, or give --sim)" % args.sim)
    probe = Sim(args.sim, 1, args.assets)   # the game starts on these assets
    try:
        probe.send({"cmd": "state"})
    except RuntimeError as e:
        sys.exit("survival_curve: %s" % e)
    finally:
        probe.close()

    measured, met = [], True
    for setting in SETTINGS:
        if args.only and setting[1] != args.only:
            continue
        results = measure(args.sim, args.assets, setting, args.games, args.jobs)
        cap = CAP if setting[1] == "classic" else challenge_levels(args.assets, setting[2])
        rows = curve(cap, results)
        med = median_stage(results, cap)
        measured.append((setting, rows, med))
        print("== %s: %d games, median stage reached %g" % (setting[0], len(results), med))
        if setting[1] == "classic":
            coins, good, games, with_video = economy(results)
            print("coins: %d a game (median), %d a good game (one that reaches the median stage): the first unlock "
                  "(100 coins) takes %.1f good games, %.1f with the result screen's video" % (coins, good, games, with_video))
        print("stage  reached  cleared  failed-of-reached")
        for stage, reached, share, hazard in rows:
            if reached:
                print("%5d  %7d  %6.1f%%  %6.1f%%" % (stage, reached, share * 100, hazard * 100))
        for text, ok in check(setting, rows, med):
            print("%s: %s" % ("met" if ok else "NOT MET", text))
            met = met and ok
        sys.stdout.flush()
    if args.markdown:
        print()
        print(markdown(measured))
    if args.png:
        draw(args.png, measured, args.title)
        print("survival_curve: drew %s" % args.png)
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
