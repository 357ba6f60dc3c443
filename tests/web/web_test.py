#!/usr/bin/env python3
"""The web build (build/web, made by `scripts/web --build-only`) in headless
Chromium, served by quorvane-server, driven through the page's
window.quorvane.request as the end-to-end suites drive `sim`.

usage: web_test.py --web build/web --server build/test/quorvane-server --game build/test/quorvane [--keep DIR]

Each case prints a line; the last line is "web: N passed, M failed". The
browser is Debian's chromium through chromium-driver (python3-selenium).
"""
import argparse
import base64
import contextlib
import io
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.keys import Keys

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
# Frames the built-in player may take from START to the result screen (two minutes of play at most).
MAX_PLAY_FRAMES = 60 * 120


def free_port():
    with contextlib.closing(socket.socket(socket.AF_INET, socket.SOCK_STREAM)) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def post(base, path, body, ticket=None):
    headers = {"Content-Type": "application/json"}
    if ticket:
        headers["X-Authorization"] = ticket
    req = urllib.request.Request(base + path, data=json.dumps(body).encode(), method="POST", headers=headers)
    try:
        with urllib.request.urlopen(req, timeout=10) as r:
            return json.loads(r.read())
    except urllib.error.HTTPError as e:
        return json.loads(e.read() or b"{}")


class Server:
    """quorvane-server with the page, on a port of its own, its database in `folder`."""

    def __init__(self, binary, web, folder, port):
        self.binary, self.web, self.folder, self.port = binary, web, folder, port
        self.proc = None
        self.base = "http://127.0.0.1:%d" % port

    def start(self):
        log = open(os.path.join(self.folder, "server.log"), "ab")
        self.proc = subprocess.Popen(
            [self.binary, "--listen", "127.0.0.1:%d" % self.port, "--db", "sqlite:" + os.path.join(self.folder, "db.sqlite"),
             "--web-root", self.web], stdout=log, stderr=log)
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("quorvane-server stopped at start (see %s/server.log)" % self.folder)
            try:
                with urllib.request.urlopen(self.base + "/healthz", timeout=1):
                    return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("quorvane-server did not answer in 30 s")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None


class Browser:
    """One headless Chromium with its own profile folder (its IndexedDB, its service worker)."""

    def __init__(self, profile):
        options = webdriver.ChromeOptions()
        for a in ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--disable-extensions", "--mute-audio",
                  "--window-size=540,960", "--user-data-dir=" + profile]:
            options.add_argument(a)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium does not start as root otherwise
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        self.d = webdriver.Chrome(service=Service(driver), options=options)
        self.d.set_script_timeout(120)

    def phone(self):
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", PHONE)
        self.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})

    def open(self, url):
        self.d.get(url)
        return self.run_async("window.quorvane.ready.then(() => done('ready'), (e) => done('failed: ' + e.message));")

    def run_async(self, body, *args):
        return self.d.execute_async_script("const done = arguments[arguments.length - 1];\n" + body, *args)

    def request(self, req):
        line = req if isinstance(req, str) else json.dumps(req)
        answer = self.run_async("window.quorvane.request(arguments[0]).then(done, (e) => done('rejected: ' + e));", line)
        return json.loads(answer)

    def stored(self):
        self.run_async("window.quorvane.stored().then(() => done(true));")

    def touch(self, x, y):
        """A finger down and up at (x, y) in CSS pixels of the page."""
        point = [{"x": x, "y": y}]
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        # The browser hands touches to the page with its next frames.
        self.run_async("requestAnimationFrame(() => requestAnimationFrame(() => done()));")

    def screenshot(self):
        png = self.d.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})["data"]
        import base64
        return Image.open(io.BytesIO(base64.b64decode(png))).convert("RGB")

    def console(self):
        return [e["message"] for e in self.d.get_log("browser")]

    def quit(self):
        with contextlib.suppress(Exception):
            self.d.quit()


def game_area(width, height):
    """The game's 9:16 screen inside a canvas of that size (as the page letterboxes it)."""
    w, h = width, round(width * 16 / 9)
    if h > height:
        h, w = height, round(height * 9 / 16)
    return (width - w) // 2, (height - h) // 2, w, h


class Suite:
    def __init__(self, args):
        self.args = args
        self.tmp = tempfile.mkdtemp(prefix="qv-web-test-")
        self.server = Server(os.path.abspath(args.server), os.path.abspath(args.web), self.tmp, free_port())
        self.passed, self.failed = 0, 0
        self.browser = None

    def url(self, query=""):
        return self.server.base + "/" + (("?" + query) if query else "")

    def check(self, cond, what):
        if not cond:
            raise AssertionError(what)

    # --- helpers through the protocol ---------------------------------------------------------------

    def state(self):
        s = self.browser.request({"cmd": "state"})
        self.check(s.get("ok"), "state: %s" % s)
        return s

    def settle(self, live=False):
        """Frames run (the page's own in real time when `live`), with the browser's time between
        them for the server's answers, until the start-up's login has ended, its screen lock is
        gone and no request is on its way."""
        deadline = time.time() + 30
        while time.time() < deadline:
            s = self.state()
            # The login sequence has ended signed in ("_S") or on the local profile ("L").
            done = "_S" in (s.get("curStep") or "") or "L" in (s.get("curStep") or "")
            if done and not s["overlay"]["screenLock"]["open"] and s.get("online", {}).get("pending", 0) == 0:
                return s
            if not live:
                self.browser.request({"cmd": "step", "frames": 6})
            time.sleep(0.05)
        raise AssertionError("the screen lock of the start-up stayed up for 30 s")

    def play_to_result(self, max_stage=2):
        """The built-in player plays the game in progress to the result screen."""
        a = self.browser.request({"cmd": "autoplay", "on": True, "maxStage": max_stage})
        self.check(a.get("ok"), "autoplay: %s" % a)
        for _ in range(MAX_PLAY_FRAMES // 120):
            self.browser.request({"cmd": "step", "frames": 120})
            if self.state()["uiMode"] == 2:
                return
        raise AssertionError("the built-in player did not reach the result screen in %d frames" % MAX_PLAY_FRAMES)

    def start_by_touch(self):
        """A finger on START (the home screen's gameStartBtn) starts a classic game."""
        found = self.browser.request({"cmd": "find", "name": "gameStartBtn"})
        self.check(found.get("found") and found.get("active"), "no active START button: %s" % found)
        # The button's position is in canvas pixels (1080 x 1920, origin at the lower left),
        # the page's touch in CSS pixels of the page.
        cw, ch, css = self.browser.d.execute_script(
            "return [Module.canvas.width, Module.canvas.height, Module.canvas.width / innerWidth];")
        x0, y0, w, h = game_area(cw, ch)
        px, py = found["position"][0] * w / 1080, found["position"][1] * h / 1920
        self.browser.touch((x0 + px) / css, (y0 + h - py) / css)
        self.browser.request({"cmd": "step", "frames": 2})
        self.check(self.state()["uiMode"] == 1, "the touch on START did not start a game")

    # --- the cases -----------------------------------------------------------------------------------

    def case_touch_start_plays_to_result_and_reload_keeps_coins(self):
        # Offline, so that the coins after the reload can only come from the browser's own save.
        self.browser.phone()
        self.check(self.browser.open(self.url("drive=1&seed=3&offline=1")) == "ready", "the page did not start")
        self.check(self.settle()["uiMode"] == 0, "the page does not open on the home screen")
        self.browser.request({"cmd": "step", "frames": 180})  # the home screen's pop-ins
        self.start_by_touch()
        # The first touch started the sound (the page's audio context plays).
        sound = self.browser.run_async(
            "const c = Module.SDL2 && Module.SDL2.audioContext;"
            "if (!c || c.state === 'running') done(c ? c.state : 'none');"
            "else c.addEventListener('statechange', () => done(c.state), {once: true});")
        self.check(sound == "running", "the sound did not start with the first touch (%s)" % sound)
        self.play_to_result()
        coins = self.state()["profile"]["Coin"]
        self.check(coins > 0, "the game paid no coins")
        self.browser.stored()
        self.check(self.browser.open(self.url("drive=1&seed=3&offline=1")) == "ready", "the page did not start again")
        again = self.settle()
        self.check(again["profile"]["Coin"] == coins,
                   "after a reload the profile has %s coins instead of %s" % (again["profile"]["Coin"], coins))

    def case_phone_viewport_shows_the_whole_game_as_the_desktop_draws_it(self):
        self.browser.phone()
        self.check(self.browser.open(self.url("drive=1&seed=1&offline=1")) == "ready", "the page did not start")
        self.settle()
        frame = self.browser.request({"cmd": "step", "frames": 60})["frame"]
        page = self.browser.screenshot()
        cw, ch = PHONE["width"] * PHONE["deviceScaleFactor"], PHONE["height"] * PHONE["deviceScaleFactor"]
        self.check(page.size == (cw, ch), "the screenshot is %dx%d, not the phone's %dx%d" % (page.size + (cw, ch)))
        x0, y0, w, h = game_area(cw, ch)
        # The desktop's picture of the same moment: the same frames from the same seed, drawn by `shot`.
        script = os.path.join(self.tmp, "shot.txt")
        with open(script, "w") as f:
            f.write(json.dumps({"cmd": "step", "frames": frame}) + "\n")
        desktop_png = os.path.join(self.tmp, "desktop.png")
        subprocess.run([self.args.game, "shot", "--out", desktop_png, "--size", "%dx%d" % (w, h), "--seconds", "0",
                        "--seed", "1", "--script", script], check=True, stdout=subprocess.DEVNULL)
        desktop = Image.open(desktop_png).convert("RGB")
        game = page.crop((x0, y0, x0 + w, y0 + h))
        diff = ImageChops.difference(game, desktop).convert("L")
        histogram = diff.histogram()
        mean = sum(v * n for v, n in enumerate(histogram)) / (w * h)
        far = sum(histogram[49:]) / (w * h)
        # WebGL and SDL's software renderer filter edges differently; the picture is the same.
        self.check(mean < 6 and far < 0.03,
                   "the page's picture differs from the desktop's: mean difference %.2f, %.1f %% of the pixels "
                   "by more than 48" % (mean, 100 * far))
        # Letterboxed: the bars above and below the game are black, so nothing of it is cut off.
        for box in ((0, 0, cw, y0), (0, y0 + h, cw, ch)):
            if box[3] > box[1]:
                self.check(max(page.crop(box).convert("L").getextrema()) < 16, "a bar around the game is not black")

    def case_signed_in_result_reaches_the_server(self):
        # Played in real time, as a person plays: the server takes a result only from a game
        # that lasted as long as its stages take.
        self.check(self.browser.open(self.url("seed=5")) == "ready", "the page did not start")
        st = self.settle(live=True)
        self.check(st["online"]["signedIn"], "the page did not sign in to its server: %s" % st["online"])
        # The server's ad network, on the same fetch, has a video ready for the signed-in player.
        deadline = time.time() + 30
        while not st["ads"]["ready"]["second"]:
            self.check(time.time() < deadline, "the server's ad network had no video ready in 30 s: %s" % st["ads"])
            time.sleep(0.2)
            st = self.state()
        time.sleep(3)  # the home screen's pop-ins
        self.check(self.browser.request({"cmd": "click", "name": "gameStartBtn"}).get("ok"), "START cannot be clicked")
        self.check(self.browser.request({"cmd": "autoplay", "on": True, "maxStage": 2}).get("ok"), "no built-in player")
        deadline = time.time() + 120
        while self.state()["uiMode"] != 2:
            self.check(time.time() < deadline, "the built-in player did not reach the result screen in two minutes")
            time.sleep(0.5)
        end = self.settle(live=True)
        score, coins = end["game"]["CurScore"], end["profile"]["Coin"]
        self.check(score > 0, "the game scored nothing")
        # The server's own records, read as the game's account there (the account's secret is
        # left out of the protocol's answers, so it is read from the page's stored preferences).
        prefs = json.loads(self.browser.d.execute_script("return FS.readFile('/data/prefs.json', {encoding: 'utf8'});"))
        name, secret = prefs["GameServicesAccount"].split(":", 1)
        login = post(self.server.base, "/GameServices/Login", {"Name": name, "Secret": secret, "CreateAccount": False})
        self.check("data" in login, "the page's game-services account is unknown to the server: %s" % login)
        board = post(self.server.base, "/GameServices/GetLeaderboard", {"Leaderboard": "high_score"},
                     login["data"]["SessionTicket"])
        entry = (board.get("data") or {}).get("PlayerEntry")
        self.check(entry and entry["StatValue"] == score,
                   "the server's best score for the player is %s, the game's %s" % (entry, score))
        player = post(self.server.base, "/Client/LoginWithGoogleAccount",
                      {"TitleId": "QUORVANE", "ServerAuthCode": login["data"]["ServerAuthCode"], "CreateAccount": False,
                       "InfoRequestParameters": {"GetUserVirtualCurrency": True}})
        server_coins = player["data"]["InfoResultPayload"]["UserVirtualCurrency"]["CO"]
        self.check(server_coins == coins, "the server holds %s coins, the game shows %s" % (server_coins, coins))

    def case_offline_the_cached_page_starts_and_plays(self):
        self.check(self.browser.open(self.url("drive=1&seed=2")) == "ready", "the page did not start")
        # The service worker has the build once it is active.
        self.check(self.browser.run_async(
            "navigator.serviceWorker.ready.then(() => caches.keys()).then((k) => done(k.length > 0), () => done(false));"),
            "no service worker cache after the first visit")
        self.server.stop()
        try:
            self.check(self.browser.open(self.url("drive=1&seed=2")) == "ready", "the cached page did not start offline")
            st = self.settle()
            self.check(not st["online"]["signedIn"], "signed in with the server stopped")
            self.browser.request({"cmd": "step", "frames": 180})
            answer = self.browser.request({"cmd": "click", "name": "gameStartBtn"})
            self.check(answer.get("ok"), "START cannot be clicked: %s" % answer)
            self.browser.request({"cmd": "step", "frames": 120})
            self.check(self.state()["uiMode"] == 1, "the offline page does not play")
        finally:
            self.server.start()

    def case_a_second_tab_leaves_the_save_alone(self):
        self.check(self.browser.open(self.url("drive=1&offline=1")) == "ready", "the page did not start")
        self.settle()
        self.browser.request({"cmd": "set_profile", "profile": {"Coin": 1234}})
        self.browser.stored()
        first = self.browser.d.current_window_handle
        self.browser.d.switch_to.new_window("tab")
        second = self.browser.open(self.url("drive=1&offline=1"))
        text = self.browser.d.execute_script("return document.getElementById('message').textContent;")
        self.check(second.startswith("failed") and "already open" in text,
                   "a second tab started the game (%s, \"%s\")" % (second, text))
        self.browser.d.close()
        self.browser.d.switch_to.window(first)
        self.check(self.state()["profile"]["Coin"] == 1234, "the first tab's profile changed")

    def case_quit_prompts_yes_ends_the_run_and_offers_to_play_again(self):
        self.check(self.browser.open(self.url("drive=1&offline=1")) == "ready", "the page did not start")
        self.settle()
        self.browser.request({"cmd": "step", "frames": 180})
        # The browser's back gesture is the back key (after a first touch, which lets the page
        # keep a history entry for it): the quit prompt opens.
        self.browser.phone()
        self.browser.touch(20, 300)
        self.browser.request({"cmd": "step", "frames": 10})
        self.browser.d.back()
        self.browser.run_async("requestAnimationFrame(() => requestAnimationFrame(() => done()));")
        self.browser.request({"cmd": "step", "frames": 30})
        box = self.state()["overlay"]["messageBox"]
        self.check(box["open"], "the back gesture did not open the quit prompt")
        answer = self.browser.request({"cmd": "click", "name": "yesBtn"})
        self.check(answer.get("ok"), "the quit prompt's yes cannot be clicked: %s" % answer)
        self.browser.run_async("requestAnimationFrame(() => requestAnimationFrame(() => done()));")
        shown = self.browser.d.execute_script(
            "return [document.getElementById('again').hidden, document.getElementById('message').textContent];")
        self.check(shown[0] is False, "no play-again page after the quit prompt's yes (%s)" % shown[1])
        after = self.browser.request({"cmd": "state"})
        self.check(after.get("ok") is False, "the game still answers after its run ended")

    def case_a_driven_page_answers_a_game_as_sim_does(self):
        # The same requests with the same seed give the same answer lines, byte for byte, in the
        # page (wasm, its own screen size) and in the desktop build's sim; the last one holds the
        # stored preferences with the enciphered profile, whose numbers the web build writes with
        # its own float texts.
        self.check(self.browser.open(self.url("drive=1&seed=3&offline=1")) == "ready", "the page did not start")
        lines, answers = [], []

        def ask(req):
            lines.append(json.dumps(req))
            answers.append(self.browser.run_async(
                "window.quorvane.request(arguments[0]).then(done, (e) => done('rejected: ' + e));", lines[-1]))
            return json.loads(answers[-1])

        while not ("L" in (ask({"cmd": "state"}).get("curStep") or "")):
            ask({"cmd": "step", "frames": 6})
        ask({"cmd": "step", "frames": 180})
        ask({"cmd": "click", "name": "gameStartBtn"})
        ask({"cmd": "autoplay", "on": True, "maxStage": 2})
        for _ in range(MAX_PLAY_FRAMES // 120):
            if ask({"cmd": "state"})["uiMode"] == 2:
                break
            ask({"cmd": "step", "frames": 120})
        sim = subprocess.run([self.args.game, "sim", "--seed", "3"], input="\n".join(lines) + "\n",
                             capture_output=True, text=True, timeout=300)
        expected = sim.stdout.splitlines()
        self.check(len(expected) == len(answers), "sim answered %d lines to %d requests" % (len(expected), len(lines)))
        if answers != expected:
            with open(os.path.join(self.tmp, "page-answers.txt"), "w") as f:
                f.write("\n".join(answers) + "\n")
            with open(os.path.join(self.tmp, "sim-answers.txt"), "w") as f:
                f.write("\n".join(expected) + "\n")
            with open(os.path.join(self.tmp, "requests.txt"), "w") as f:
                f.write("\n".join(lines) + "\n")
        for n, (got, want) in enumerate(zip(answers, expected)):
            at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            self.check(got == want, "request %d (%s): from character %d on the page answered\n  ...%s\nwhere sim answered\n  ...%s"
                       % (n + 1, lines[n], at, got[max(0, at - 200):at + 200], want[max(0, at - 200):at + 200]))
        self.check(json.loads(answers[-1])["uiMode"] == 2, "the game did not reach the result screen")

    def case_a_failed_browser_write_is_told_to_the_player(self):
        self.check(self.browser.open(self.url("drive=1&offline=1")) == "ready", "the page did not start")
        self.settle()
        # The browser refuses every write from now on, as a full or forbidden storage does.
        self.browser.d.execute_script(
            "FS.syncfs = (populate, done) => setTimeout(() => done(new Error('QuotaExceededError')), 0);")
        self.check(self.browser.request({"cmd": "set_profile", "profile": {"Coin": 77}}).get("ok"), "set_profile failed")
        self.browser.stored()
        # The game tells it at a calm moment: on the home screen, half a second on.
        self.browser.request({"cmd": "step", "frames": 40})
        box = self.state()["overlay"]["messageBox"]
        self.check(box["open"] and "QuotaExceededError" in box["message"],
                   "the failed write did not reach the player: %s" % box)

    def case_space_and_escape_are_the_keys_of_the_desktop(self):
        self.check(self.browser.open(self.url("drive=1&offline=1")) == "ready", "the page did not start")
        self.settle()
        self.browser.request({"cmd": "step", "frames": 180})
        keys = webdriver.ActionChains(self.browser.d)
        # Space presses the focused button: on the home screen, START.
        keys.send_keys(" ").perform()
        self.browser.request({"cmd": "step", "frames": 2})
        self.check(self.state()["uiMode"] == 1, "Space on the home screen did not start a game")
        # Escape is the back key: in play it asks whether to quit.
        keys.send_keys(Keys.ESCAPE).perform()
        self.browser.request({"cmd": "step", "frames": 30})
        self.check(self.state()["overlay"]["messageBox"]["open"], "Escape in play did not open the quit prompt")

    def case_a_recorded_game_plays_every_frame_in_the_page_as_in_the_sim(self):
        # The same replay, the same game: a game the sim records (a classic game from a new profile,
        # its tutorials included, as the solvability checks play it) plays back in the page with the
        # state digest of every frame the sim's, and ends as recorded (docs/REPLAY.md).
        data = os.path.join(self.tmp, "replay-data")
        script = "".join(json.dumps(r) + "\n" for r in (
            {"cmd": "autoplay", "on": True, "maxStage": 5}, {"cmd": "step", "frames": 8000}, {"cmd": "quit"}))
        subprocess.run([self.args.game, "sim", "--seed", "1", "--data-dir", data], input=script, text=True,
                       check=True, stdout=subprocess.DEVNULL)
        path = os.path.join(data, "replays", "000001-classic.qvreplay")
        with open(path, "rb") as f:
            replay = base64.b64encode(f.read()).decode()
        asked = "".join(json.dumps(r) + "\n" for r in (
            {"cmd": "replay", "file": path}, {"cmd": "replay_digests", "frames": 100000}))
        lines = subprocess.run([self.args.game, "sim"], input=asked, text=True, capture_output=True,
                               check=True).stdout.splitlines()
        sim = json.loads(lines[1])
        self.check(sim.get("state") == "matched", "the sim did not play its own replay: %s" % sim.get("difference"))
        self.check(self.browser.open(self.url("drive=1&seed=2&offline=1")) == "ready", "the page did not start")
        self.settle()
        started = self.browser.request({"cmd": "replay", "base64": replay})
        self.check(started.get("ok"), "the page refused the replay: %s" % started)
        page = self.browser.request({"cmd": "replay_digests", "frames": 100000})
        self.check(page.get("state") == "matched", "the page played the replay differently: %s" % page.get("difference"))
        self.check(len(page["digests"]) == len(sim["digests"]),
                   "the page played %d frames, the sim %d" % (len(page["digests"]), len(sim["digests"])))
        parted = next((i for i, (a, b) in enumerate(zip(page["digests"], sim["digests"])) if a != b), None)
        self.check(parted is None, "the page parts from the sim at frame %s" % parted)

    CASES = ["case_touch_start_plays_to_result_and_reload_keeps_coins",
             "case_space_and_escape_are_the_keys_of_the_desktop",
             "case_a_failed_browser_write_is_told_to_the_player",
             "case_a_driven_page_answers_a_game_as_sim_does",
             "case_phone_viewport_shows_the_whole_game_as_the_desktop_draws_it",
             "case_signed_in_result_reaches_the_server",
             "case_offline_the_cached_page_starts_and_plays",
             "case_a_second_tab_leaves_the_save_alone",
             "case_quit_prompts_yes_ends_the_run_and_offers_to_play_again",
             "case_a_recorded_game_plays_every_frame_in_the_page_as_in_the_sim"]

    def run(self):
        self.server.start()
        try:
            for name in self.CASES:
                profile = os.path.join(self.tmp, "profile-" + name)
                self.browser = Browser(profile)
                try:
                    getattr(self, name)()
                    self.passed += 1
                    print("[ OK ] web." + name, flush=True)
                except Exception:  # a failed case says why, and the others still run
                    self.failed += 1
                    print("[FAIL] web." + name, flush=True)
                    traceback.print_exc()
                    for line in self.browser.console()[-20:]:
                        print("    console: " + line)
                finally:
                    self.browser.quit()
                    if not self.args.keep:
                        shutil.rmtree(profile, ignore_errors=True)
        finally:
            self.server.stop()
            if self.failed:
                with contextlib.suppress(OSError), open(os.path.join(self.tmp, "server.log"), errors="replace") as f:
                    for line in f.read().splitlines()[-20:]:
                        print("    server: " + line)
            if self.args.keep:
                print("web: the browser profiles and the server's log are in " + self.tmp)
            else:
                shutil.rmtree(self.tmp, ignore_errors=True)
        print("web: %d passed, %d failed" % (self.passed, self.failed))
        return 1 if self.failed else 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--web", required=True)
    p.add_argument("--server", required=True)
    p.add_argument("--game", required=True)
    p.add_argument("--keep", action="store_true")
    p.add_argument("--only", default="")
    args = p.parse_args()
    suite = Suite(args)
    if args.only:
        suite.CASES = [c for c in suite.CASES if args.only in c]
    sys.exit(suite.run())


if __name__ == "__main__":
    main()
