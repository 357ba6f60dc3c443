#!/usr/bin/env python3
"""The web build's download and time to the first frame, beside the desktop
window's time to its first frame (docs/NUMBERS.md). By hand, after
`bash scripts/web --build-only` and a build of quorvane-server and the window:

    /usr/bin/python3 bench/web_numbers.py --web build/web --server build/quorvane-server --window build/quorvane-window

The page is opened in headless Chromium from quorvane-server three times with
a fresh profile each (first visit: everything downloaded) and twice more in
the same profile (second visit: the service worker's copy); the desktop window
is started under Xvfb three times, its first frame seen in Xvfb's screen file.
Medians are printed.
"""
import argparse
import mmap
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import web_test  # noqa: E402  (the browser and server helpers of the browser suite)


def page_numbers(args, tmp):
    server = web_test.Server(os.path.abspath(args.server), os.path.abspath(args.web), tmp, web_test.free_port())
    server.start()
    first, second, transfer = [], [], []
    try:
        for run in range(3):
            browser = web_test.Browser(os.path.join(tmp, "profile-%d" % run))
            try:
                assert browser.open(server.base + "/?offline=1") == "ready"
                first.append(browser.d.execute_script("return window.quorvane.firstFrameMs;"))
                transfer.append(browser.d.execute_script(
                    "return performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))"
                    ".reduce((n, e) => n + (e.transferSize || 0), 0);"))
                browser.run_async("navigator.serviceWorker.ready.then(() => done());")
                for _ in range(2):
                    assert browser.open(server.base + "/?offline=1") == "ready"
                    second.append(browser.d.execute_script("return window.quorvane.firstFrameMs;"))
            finally:
                browser.quit()
    finally:
        server.stop()
    return statistics.median(first), statistics.median(second), statistics.median(transfer)


def first_lit_frame(fb, deadline):
    """Seconds until Xvfb's screen file shows a pixel that is not black, or None."""
    with open(fb, "rb") as f:
        m = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        header_size = struct.unpack(">I", m[0:4])[0]
        ncolors = struct.unpack(">I", m[76:80])[0]
        start = header_size + ncolors * 12
        while time.time() < deadline:
            data = m[start:]
            if data.count(b"\x00") < len(data) - len(data) // 100:  # more than 1 % of the bytes lit
                return True
            time.sleep(0.002)
    return False


def window_numbers(args, tmp):
    times = []
    for run in range(3):
        fbdir = tempfile.mkdtemp(dir=tmp)
        display = ":%d" % (90 + run)
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "540x960x24", "-fbdir", fbdir, "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            fb = os.path.join(fbdir, "Xvfb_screen0")
            for _ in range(200):
                if os.path.exists(fb):
                    break
                time.sleep(0.01)
            env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
            data = tempfile.mkdtemp(dir=tmp)
            t0 = time.time()
            game = subprocess.Popen([args.window, "--data-dir", data], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                if first_lit_frame(fb, t0 + 60):
                    times.append(1000 * (time.time() - t0))
            finally:
                game.terminate()
                game.wait()
        finally:
            xvfb.terminate()
            xvfb.wait()
    return statistics.median(times) if times else float("nan")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--web", default="build/web")
    p.add_argument("--server", default="build/quorvane-server")
    p.add_argument("--window", default="build/quorvane-window")
    args = p.parse_args()
    tmp = tempfile.mkdtemp(prefix="qv-web-numbers-")
    try:
        sizes = {f: os.path.getsize(os.path.join(args.web, f)) for f in os.listdir(args.web)}
        for f in ("quorvane.wasm", "quorvane.data", "quorvane.js", "index.html", "page.js"):
            print("%-16s %10d bytes, %10d as served (gzip)" % (f, sizes[f], sizes.get(f + ".gz", sizes[f])))
        first, second, transfer = page_numbers(args, tmp)
        print("page, first visit: first frame after %.0f ms, %d bytes transferred" % (first, transfer))
        print("page, second visit (service worker): first frame after %.0f ms" % second)
        print("desktop window: first frame after %.0f ms" % window_numbers(args, tmp))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
