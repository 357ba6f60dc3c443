#!/usr/bin/env python3
"""Writes the game's sound effects and its looping music track into assets/Audio.

Every sound is synthesised from oscillators and noise, shaped with envelopes
and filters, and written as 16-bit mono WAV at 22050 Hz. The effects are
normalised to one loudness (RMS over their loud part), the music a little
below them; peaks are kept under -1 dBFS. Only the standard library is used,
and the random noise is seeded per sound, so every run writes the same bytes.

    python3 tools/make_sounds.py [--assets DIR]

The sound keys the game plays, and the file each one uses, are listed in
assets/AudioClipCollection/AudioClipCollection_Sfx.json (written here too).
"""
import argparse
import json
import math
import os
import random
import struct
import wave

RATE = 22050
TAU = 2 * math.pi

SFX_RMS_DB = -16.0    # the loudness every effect is brought to
MUSIC_RMS_DB = -21.0  # the music sits under the effects
PEAK_LIMIT = 10 ** (-1.0 / 20)


# --- building blocks ------------------------------------------------------------

def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix_into(dst, src, at=0.0, gain=1.0, wrap=False):
    """Adds src into dst from `at` seconds; with wrap, what runs past the end comes round to the start."""
    start = int(round(at * RATE))
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def envelope(n, attack, decay, sustain=0.0, release=0.0, hold=0.0):
    """Attack-hold-decay-sustain-release, in seconds; the sustain level lasts until the release."""
    a, h, d, r = (int(x * RATE) for x in (attack, hold, decay, release))
    out = []
    for i in range(n):
        if i < a:
            v = i / a if a else 1.0
        elif i < a + h:
            v = 1.0
        elif i < a + h + d:
            t = (i - a - h) / d
            v = sustain + (1 - sustain) * (1 - t) ** 2
        else:
            v = sustain
        if r and i >= n - r:
            v *= (n - i) / r
        out.append(v)
    return out


def exp_decay(n, seconds):
    k = math.exp(-1.0 / (seconds * RATE))
    v, out = 1.0, []
    for _ in range(n):
        out.append(v)
        v *= k
    return out


def tone(freq, seconds, shape="sine", freq_end=None, phase=0.0):
    """An oscillator; with freq_end the pitch glides exponentially there."""
    n = int(seconds * RATE)
    out = []
    f0, f1 = freq, freq_end or freq
    for i in range(n):
        t = i / n if n else 0
        f = f0 * (f1 / f0) ** t
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(TAU * p)
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        elif shape == "saw":
            v = 2 * p - 1
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        else:
            raise ValueError(shape)
        out.append(v)
    return out


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def lowpass(x, cutoff, cutoff_end=None):
    """One-pole low-pass; with cutoff_end the cut-off glides there."""
    out, y, n = [], 0.0, len(x)
    for i, v in enumerate(x):
        c = cutoff if cutoff_end is None else cutoff * (cutoff_end / cutoff) ** (i / max(1, n - 1))
        a = 1 - math.exp(-TAU * c / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [v - l for v, l in zip(x, lp)]


def bandpass(x, centre, q=2.0, centre_end=None):
    """A state-variable band-pass; with centre_end the centre glides there."""
    out, low, band, n = [], 0.0, 0.0, len(x)
    damp = 1.0 / q
    for i, v in enumerate(x):
        c = centre if centre_end is None else centre * (centre_end / centre) ** (i / max(1, n - 1))
        f = 2 * math.sin(math.pi * min(c, RATE / 6) / RATE)
        high = v - low - damp * band
        band += f * high
        low += f * band
        out.append(band)
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def add(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    return out


def scale(x, g):
    return [v * g for v in x]


def fade_out(x, seconds):
    n = min(len(x), int(seconds * RATE))
    for i in range(n):
        x[len(x) - n + i] *= 1 - (i + 1) / n
    return x


def soft_clip(x, drive=1.5):
    k = math.tanh(drive)
    return [math.tanh(drive * v) / k for v in x]


def normalise(x, rms_db):
    """Brings the loud part (samples above -30 dB of the peak) to the given RMS, peaks under -1 dBFS."""
    peak = max(abs(v) for v in x) or 1.0
    loud = [v for v in x if abs(v) > peak * 0.0316]
    rms = math.sqrt(sum(v * v for v in loud) / len(loud)) if loud else peak
    g = 10 ** (rms_db / 20) / rms
    if peak * g > PEAK_LIMIT:
        g = PEAK_LIMIT / peak
    return [v * g for v in x]


def note_freq(name):
    """"A4" -> 440 Hz; sharps as "C#5"."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


def bell(freq, seconds, brightness=1.0):
    """A struck bell: a few inharmonic partials, each decaying at its own rate."""
    n = int(seconds * RATE)
    partials = [(1.0, 1.0, seconds), (2.0, 0.45 * brightness, seconds * 0.5),
                (2.76, 0.25 * brightness, seconds * 0.35), (5.4, 0.12 * brightness, seconds * 0.2)]
    out = [0.0] * n
    for ratio, amp, life in partials:
        t = tone(freq * ratio, seconds)
        d = exp_decay(n, life / 3)
        for i in range(n):
            out[i] += t[i] * d[i] * amp
    atk = envelope(n, 0.002, 0.0, 1.0)
    return mul(out, atk)


def pluck(freq, seconds, rng, brightness=3000):
    """Karplus-Strong plucked string."""
    period = max(2, int(round(RATE / freq)))
    buf = [rng.uniform(-1, 1) for _ in range(period)]
    buf = lowpass(buf, brightness)
    out = []
    for i in range(int(seconds * RATE)):
        j = i % period
        v = buf[j]
        buf[j] = 0.5 * (buf[j] + buf[(j + 1) % period]) * 0.996
        out.append(v)
    return out


# --- the sound effects ------------------------------------------------------------

def sfx_click(rng):
    # A soft click: a short, rounded tick of filtered noise with a small tonal body.
    n = int(0.07 * RATE)
    tick = mul(bandpass(noise(0.07, rng), 3200, q=1.5), exp_decay(n, 0.006))
    body = mul(tone(1500, 0.07, freq_end=1100), exp_decay(n, 0.012))
    return add(scale(tick, 1.2), scale(body, 0.5))


def sfx_fire(rng):
    # A whoosh: noise through a band-pass sweeping up, swelling and fading.
    secs = 0.24
    n = int(secs * RATE)
    air = bandpass(noise(secs, rng), 500, q=1.2, centre_end=3500)
    env = envelope(n, 0.05, 0.19, 0.0)
    zip_ = mul(tone(380, secs, "triangle", freq_end=900), exp_decay(n, 0.05))
    return add(mul(air, env), scale(zip_, 0.25))


def meaty_hit(rng, thump_from, thump_to, secs, crack=3000, crack_gain=0.6):
    n = int(secs * RATE)
    thump = mul(tone(thump_from, secs, freq_end=thump_to), envelope(n, 0.002, secs * 0.8, 0.0))
    thump = soft_clip(thump, 2.0)
    transient = mul(lowpass(noise(secs, rng), crack, crack * 0.2), exp_decay(n, 0.02))
    return add(thump, scale(transient, crack_gain))


def sfx_boss_hit(rng):
    return meaty_hit(rng, 170, 55, 0.28)


def sfx_boss_hit_gold(rng):
    # The same punch with a bright metallic ring on top: gold.
    hit = meaty_hit(rng, 180, 60, 0.45, crack=4000, crack_gain=0.5)
    ring = add(bell(1245, 0.45, 0.7), scale(bell(1865, 0.3, 0.5), 0.5))
    return add(hit, scale(ring, 0.35))


def sfx_monster_hit(rng):
    # Squishier and higher than the boss: a wobbling mid thump.
    secs = 0.24
    n = int(secs * RATE)
    body = mul(tone(260, secs, "triangle", freq_end=95), envelope(n, 0.003, 0.2, 0.0))
    wobble = [1 + 0.3 * math.sin(TAU * 28 * i / RATE) for i in range(n)]
    squelch = mul(bandpass(noise(secs, rng), 900, q=3, centre_end=300), exp_decay(n, 0.05))
    return add(soft_clip(mul(body, wobble), 1.8), scale(squelch, 0.8))


def sfx_army_hit(rng):
    # A short, dry crack of a small thing breaking.
    secs = 0.16
    n = int(secs * RATE)
    crack = mul(highpass(noise(secs, rng), 1200), exp_decay(n, 0.018))
    blip = mul(tone(720, secs, "square", freq_end=300), exp_decay(n, 0.025))
    return add(crack, scale(lowpass(blip, 2500), 0.4))


def sfx_army_attack(rng):
    # A harsh electric zap diving down.
    secs = 0.36
    n = int(secs * RATE)
    saw = add(tone(320, secs, "saw", freq_end=110), scale(tone(327, secs, "saw", freq_end=112), 0.8))
    buzz = lowpass(saw, 3000, 600)
    grit = mul(bandpass(noise(secs, rng), 1800, q=2), exp_decay(n, 0.08))
    return mul(add(buzz, scale(grit, 0.5)), envelope(n, 0.004, 0.3, 0.0))


def sfx_boss_die(rng):
    # A boss bursts: a rumble and a noise blast whose brightness falls away.
    secs = 1.1
    n = int(secs * RATE)
    blast = mul(lowpass(noise(secs, rng), 5000, 150), envelope(n, 0.004, 1.0, 0.0))
    rumble = mul(tone(90, secs, freq_end=35), envelope(n, 0.01, 1.0, 0.0))
    pop = meaty_hit(rng, 200, 50, 0.35)
    return add(scale(blast, 0.9), scale(soft_clip(rumble, 2.5), 0.8), pop)


def sfx_ui_animation(rng):
    # A light swish with a soft rising pop: a panel sliding in.
    secs = 0.16
    n = int(secs * RATE)
    swish = mul(bandpass(noise(secs, rng), 1500, q=1.5, centre_end=4000), envelope(n, 0.03, 0.13, 0.0))
    pop = mul(tone(520, secs, freq_end=880), envelope(n, 0.005, 0.12, 0.0))
    return add(scale(swish, 0.7), scale(pop, 0.6))


def sfx_effect_chance(rng):
    # A sparkle: a quick rising bell arpeggio with a shimmer.
    out = silence(0.9)
    for k, name in enumerate(["C6", "E6", "G6", "C7"]):
        mix_into(out, bell(note_freq(name), 0.55, 0.8), at=k * 0.07, gain=0.6 + 0.1 * k)
    shimmer = mul(highpass(noise(0.9, rng), 6000), envelope(int(0.9 * RATE), 0.1, 0.7, 0.0))
    return add(out, scale(shimmer, 0.08))


def sfx_full_combo(rng):
    # A short fanfare: two quick notes and a held major chord, brassy square tones.
    out = silence(1.2)

    def brass(freq, secs):
        n = int(secs * RATE)
        v = add(tone(freq, secs, "square"), scale(tone(freq * 1.003, secs, "saw"), 0.6))
        return mul(lowpass(v, 2400), envelope(n, 0.012, 0.15, 0.6, release=0.12))

    mix_into(out, brass(note_freq("G4"), 0.12), at=0.0, gain=0.5)
    mix_into(out, brass(note_freq("C5"), 0.12), at=0.13, gain=0.5)
    for name in ["C5", "E5", "G5", "C6"]:
        mix_into(out, brass(note_freq(name), 0.8), at=0.27, gain=0.3)
    return fade_out(out, 0.15)


def sfx_lose(rng):
    # A lose sting: three descending notes, a soft saw through a closing filter. The
    # sting is over by 1.45 s: the game plays it after a 0.5 s delay and its player
    # stops 0.3 s before the clip's end, so the last part of the clip is quiet.
    out = silence(1.9)
    notes = [("G4", 0.0, 0.3), ("D#4", 0.32, 0.3), ("C4", 0.64, 0.8)]
    for name, at, secs in notes:
        f = note_freq(name)
        n = int(secs * RATE)
        vib = tone(5.5, secs)
        osc, phase = [], 0.0
        for i in range(n):
            phase += f * (1 + 0.006 * vib[i] * min(1, i / (0.3 * RATE))) / RATE
            p = phase % 1.0
            osc.append(0.6 * (2 * p - 1) + 0.4 * (4 * abs(p - 0.5) - 1))
        v = mul(lowpass(osc, 1800, 500), envelope(n, 0.015, secs * 0.5, 0.55, release=secs * 0.4))
        mix_into(out, v, at=at, gain=0.6)
    return fade_out(out, 0.2)


def sfx_gold_hit(rng):
    # A coin chime: two bright bell tones a fourth apart, the second just after the first.
    out = silence(0.4)
    mix_into(out, bell(note_freq("B5"), 0.25, 1.2), at=0.0, gain=0.6)
    mix_into(out, bell(note_freq("E6"), 0.35, 1.2), at=0.045, gain=0.7)
    return out


def sfx_score_hit(rng):
    # A soft blip, rounder than the coin, for points landing on the score.
    secs = 0.16
    n = int(secs * RATE)
    blip = mul(tone(880, secs, freq_end=1320), envelope(n, 0.004, 0.14, 0.0))
    sparkle = mul(tone(2640, secs), exp_decay(n, 0.03))
    return add(blip, scale(sparkle, 0.2))


# The files, and the function that makes each.
SFX = {
    "click": sfx_click,
    "fire": sfx_fire,
    "boss_hit": sfx_boss_hit,
    "boss_hit_gold": sfx_boss_hit_gold,
    "monster_hit": sfx_monster_hit,
    "boss_die": sfx_boss_die,
    "army_hit": sfx_army_hit,
    "army_attack": sfx_army_attack,
    "ui_animation": sfx_ui_animation,
    "effect_chance": sfx_effect_chance,
    "full_combo": sfx_full_combo,
    "lose": sfx_lose,
    "gold_hit": sfx_gold_hit,
    "score_hit": sfx_score_hit,
}

# The sound keys of the game and their files.
KEYS = [
    ("Btn_Click_1", "click"),
    ("Proj_Fire_1", "fire"),
    ("Boss_Hit_1", "boss_hit"),
    ("Boss_Hit_2", "boss_hit_gold"),
    ("Monster_Hit_1", "monster_hit"),
    ("Boss_Die_1", "boss_die"),
    ("Army_Hit_1", "army_hit"),
    ("Army_Attack_1", "army_attack"),
    ("UIAnimation_1", "ui_animation"),
    ("EffectChance_1", "effect_chance"),
    ("FullCombo_1", "full_combo"),
    ("Lose_1", "lose"),
    ("Gold_Hit_1", "gold_hit"),
    ("Score_Hit_1", "score_hit"),
]


# --- the music ----------------------------------------------------------------------

def music_loop():
    """A light looping tune: 12 bars at 120 beats a minute (24 s), pad, bass, plucked
    melody and soft hats; every tail wraps round to the start, so the loop is seamless."""
    rng = random.Random(1234)
    bpm = 120
    beat = 60 / bpm
    bars = 12
    length = bars * 4 * beat
    out = [0.0] * int(round(length * RATE))
    chords = [["C3", "E3", "G3", "B3"], ["A2", "C3", "E3", "G3"], ["F2", "A2", "C3", "E3"], ["G2", "B2", "D3", "F3"]]
    roots = ["C2", "A1", "F1", "G1"]
    # Pad: one chord per bar, soft triangles through a low-pass.
    for bar in range(bars):
        chord = chords[bar % 4]
        secs = 4 * beat + 0.6
        n = int(secs * RATE)
        pad = [0.0] * n
        for name in chord:
            f = note_freq(name)
            for detune in (0.997, 1.003):
                pad = add(pad, tone(f * 2 * detune, secs, "triangle", phase=rng.random()))
        pad = mul(lowpass(pad, 1400), envelope(n, 0.4, 0.0, 1.0, release=0.8))
        mix_into(out, pad, at=bar * 4 * beat, gain=0.05, wrap=True)
    # Bass: root on beats 1 and 3, the fifth on the off-beat of 4.
    for bar in range(bars):
        root = note_freq(roots[bar % 4])
        for at, f, secs in [(0, root, 0.9), (2, root, 0.9), (3.5, root * 1.5, 0.4)]:
            n = int(secs * RATE)
            b = mul(lowpass(add(tone(f, secs), scale(tone(f * 2, secs, "triangle"), 0.3)), 600),
                    envelope(n, 0.01, secs * 0.7, 0.3, release=0.08))
            mix_into(out, b, at=(bar * 4 + at) * beat, gain=0.32, wrap=True)
    # Melody: a pentatonic line in eighths, plucked; a rest now and then.
    scale_notes = ["C5", "D5", "E5", "G5", "A5", "C6", "D6"]
    chord_tones = {0: [0, 2, 3, 5], 1: [4, 0, 2, 5], 2: [4, 0, 2, 3], 3: [3, 1, 6, 4]}
    mrng = random.Random(42)
    phrase = []
    idx = 2
    for step in range(32):  # four bars of eighths, repeated three times
        if step % 8 == 0:
            idx = mrng.choice(chord_tones[(step // 8) % 4])
        else:
            idx = max(0, min(len(scale_notes) - 1, idx + mrng.choice([-1, -1, 1, 1, 2, -2, 0])))
        rest = mrng.random() < 0.22 and step % 4 != 0
        phrase.append(None if rest else idx)
    for rep in range(3):
        for step, idx in enumerate(phrase):
            if idx is None:
                continue
            if rep == 2 and step >= 28:
                continue  # the last half-bar breathes before the loop comes round
            f = note_freq(scale_notes[idx])
            p = pluck(f, 0.7, rng, brightness=2500)
            p = mul(p, exp_decay(len(p), 0.25))
            mix_into(out, p, at=(rep * 16 + step / 2) * beat, gain=0.22, wrap=True)
    # Hats: soft noise ticks on the off-beats.
    for b in range(bars * 4):
        h = mul(highpass(noise(0.05, rng), 7000), exp_decay(int(0.05 * RATE), 0.012))
        mix_into(out, h, at=(b + 0.5) * beat, gain=0.12, wrap=True)
    return out


# --- writing ------------------------------------------------------------------------

def write_wav(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = bytearray()
    for v in samples:
        s = int(round(max(-1.0, min(1.0, v)) * 32767))
        frames += struct.pack("<h", s)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"))
    args = parser.parse_args()
    root = os.path.abspath(args.assets)
    for seed, (name, make) in enumerate(SFX.items()):
        samples = make(random.Random(1000 + seed))
        # A few milliseconds of fade at the end, so no sound stops with a click.
        samples = fade_out(list(samples), 0.005)
        write_wav(os.path.join(root, "Audio", "Sfx", name + ".wav"), normalise(samples, SFX_RMS_DB))
    write_wav(os.path.join(root, "Audio", "Music", "bgm_loop.wav"), normalise(music_loop(), MUSIC_RMS_DB))
    collection = {"kind": "GenericCollection",
                  "datas": [{"key": k, "res": "Audio/Sfx/" + f} for k, f in KEYS]}
    path = os.path.join(root, "AudioClipCollection", "AudioClipCollection_Sfx.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(collection, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
