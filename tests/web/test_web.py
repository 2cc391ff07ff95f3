"""Playing the browser build in headless Chromium: the start-up question, the attract screen, a
one-player game with a shot, Esc back to the title screens and F12 to the end; the music as the
sound worklet took it from the ring, against the offline render; a plain server, where the
page's service worker isolates it; a phone upright and on its side, played with its touch
buttons; recordings saved from the page and opened in it; and the page's answers when WebGL,
service workers or sound are missing."""

import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

from web_harness import ARTIFACTS, WEB_BUILD, WEB_ZIP, Browser, Server, dialog, fnv1a, notes

from harness import (RECORDING, RECORDING_FRAMES, offline_render, playfield_problems, same_run,
                     score_shown, title_shown)
from test_audio import first_sound
from test_game import is_player_one_ship, is_player_two_ship, is_shot_core

STEREO_BYTES_PER_SECOND = 88200
SONG_SECONDS = 5
FRAMES = "Module.zq.frameTimes.length"
SIM = os.environ.get("ZQ_SIM", "zq-sim")


class PageTest(unittest.TestCase):
    def open(self, flags=(), script=None, isolated=True):
        server = Server(isolated=isolated)
        self.addCleanup(server.stop)
        self.browser = Browser(server.url, flags=flags, script=script)
        self.addCleanup(self.browser.close)
        return self.browser

    def answer_the_question(self, key="Escape"):
        browser = self.browser
        asked = browser.wait_for("document.getElementById('dialog').hidden === false",
                                 what="the start-up question")
        self.assertTrue(asked)
        self.assertEqual(dialog(browser),
                         ["Start FullScreen?", "Would You Like To Run In Fullscreen Mode?"])
        browser.press(key)

    def wait_for_frames(self, count=10):
        start = self.browser.eval(FRAMES)
        self.browser.wait_for(f"{FRAMES} >= {start + count}", what=f"{count} frames")

    def ship_pixels(self, view):
        # Player 1 starts at the left limit, x 45, standing on the floor at y 545.
        return view.count(0.3, -5.05, 0.6, -5.4, 0.0, is_player_one_ship)[0]

    def ship_x(self, view):
        """Player 1's ship's world x, to a tenth: the column where most of it shows."""
        return max(range(3, 78), key=lambda tenth: view.count(
            tenth / 10 - 0.15, -5.05, tenth / 10 + 0.15, -5.4, 0.0, is_player_one_ship)[0]) / 10

    def check_the_song(self, reference):
        """Plays the song for some seconds and compares what the worklet took with the render."""
        browser = self.browser
        browser.wait_for("Module.zq.sound.stats() !== null", what="the sound ring")
        # A key press the browser counts as the player's lets the page start its sound (by the
        # web's rules Escape is not one).
        browser.hold("Shift")
        browser.wait_for(f"Module.zq.sound.stats().soundBytes >= "
                         f"{SONG_SECONDS * STEREO_BYTES_PER_SECOND}",
                         timeout=30, what=f"{SONG_SECONDS} seconds of sound")
        # Once the program has ended, the worklet takes nothing more and its figures stand still.
        browser.press("F12")
        browser.wait_for("Module.zq.exitCode !== null", what="the program's end")
        stats = browser.eval("Module.zq.sound.stats()")
        sys.stderr.write(f"sound: {stats}\n")

        self.assertEqual(stats["underruns"], 0)
        self.assertGreaterEqual(stats["soundBytes"], SONG_SECONDS * STEREO_BYTES_PER_SECOND)
        start = first_sound(reference)
        heard = reference[start:start + stats["soundBytes"]]
        self.assertEqual(len(heard), stats["soundBytes"], "the reference render is too short")
        self.assertEqual(stats["soundHash"], fnv1a(heard),
                         "the sound the worklet took differs from the offline render")
        self.assertEqual(stats["taken"], stats["leadingSilence"] + stats["soundBytes"])
        self.assertEqual([line for line in notes(browser) if "sound" in line], [])

    def folder(self):
        folder = tempfile.mkdtemp(prefix="zq-web-recordings-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def save(self):
        """Clicks Save recording; the downloaded file's path and the frame the page says it
        ends at. Each save downloads into a folder of its own, since two in a minute have the
        same name."""
        browser = self.browser
        folder = self.folder()
        browser.command("downloads", path=folder)
        earlier = notes(browser)
        browser.command("click", selector="button[aria-label='Save recording']")
        said = browser.wait_for("[...document.querySelectorAll('#notes p')]"
                                ".map(p => p.textContent)"
                                ".find(line => line.startsWith('Saved the run to frame') && "
                                f"!{json.dumps(earlier)}.includes(line))",
                                what="the page's word on the save")
        match = re.fullmatch(r"Saved the run to frame (\d+) as "
                             r"(zomberquatix-\d{4}-\d\d-\d\d-\d{4}\.zqr)\.", said)
        self.assertIsNotNone(match, said)
        path = os.path.join(folder, match.group(2))
        deadline = time.monotonic() + 10
        while os.listdir(folder) != [match.group(2)]:
            self.assertLess(time.monotonic(), deadline, f"no download: {os.listdir(folder)}")
            time.sleep(0.1)
        return path, int(match.group(1))


class PlayTest(PageTest):
    def test_a_one_player_game_from_the_question_to_the_end(self):
        browser = self.open()
        self.answer_the_question()
        browser.wait_for("document.getElementById('canvas').classList.contains('shown')",
                         what="the canvas")
        self.wait_for_frames()

        attract = browser.view("attract")
        self.assertTrue(title_shown(attract), "no title in attract mode")
        self.assertEqual(playfield_problems(attract), [])
        self.assertTrue(score_shown(attract, 1) and score_shown(attract, 2), "no score line")
        self.assertEqual(self.ship_pixels(attract), 0)

        browser.hold("F1")
        time.sleep(0.5)
        playing = browser.view("game")
        self.assertFalse(title_shown(playing), "title still shown in a game")
        self.assertGreater(self.ship_pixels(playing), 20)
        # One player: only player 1's score.
        self.assertTrue(score_shown(playing, 1))
        self.assertFalse(score_shown(playing, 2))

        # A shot rises from the ship: look for its core in the ship's column.
        played_from = browser.eval(FRAMES)
        browser.command("keydown", key="x")
        found = False
        deadline = time.monotonic() + 3.0
        while not found and time.monotonic() < deadline:
            found = browser.view("shot").count(0.38, -1.0, 0.52, -4.9, 0.0, is_shot_core)[0] >= 6
        browser.command("keyup", key="x")
        self.assertTrue(found, "no shot seen above the ship")
        time.sleep(2.0)
        self.report_frame_pacing(browser.eval(f"Module.zq.frameTimes.slice({played_from})"),
                                 "while screenshots were taken")

        browser.hold("Escape")
        time.sleep(0.5)
        self.assertTrue(title_shown(browser.view("attract-again")), "no title after Esc")

        browser.press("F12")
        browser.wait_for("Module.zq.exitCode !== null", what="the program's end")
        self.assertEqual(browser.eval("Module.zq.exitCode"), 0)
        self.assertIn("The game has ended. Reload the page to play again.", notes(browser))
        # Nothing goes on: no worker thread, no sound, no wait, no frame.
        self.assertEqual(browser.eval("Module.PThread.runningWorkers.length"), 0)
        self.assertEqual(browser.eval("Module.zq.sound.stats().state"), "closed")
        self.assertEqual(browser.eval("Module.zq.waiting"), 0)
        frames = browser.eval(FRAMES)
        time.sleep(0.3)
        self.assertEqual(browser.eval(FRAMES), frames)
        self.assertFalse(browser.eval("document.getElementById('canvas').classList"
                                      ".contains('shown')"))
        # No page error, and no WebGL call the browser refused.
        errors = [line for line in browser.log()
                  if line.startswith("pageerror") or "WebGL: INVALID" in line]
        self.assertEqual(errors, [])

    def test_a_key_held_when_the_page_loses_the_focus_is_let_go(self):
        browser = self.open()
        self.answer_the_question("n")  # N answers No, as Escape does
        self.wait_for_frames()
        browser.hold("F1")
        time.sleep(0.3)
        browser.command("keydown", key="ArrowRight")
        time.sleep(0.4)
        browser.eval("window.dispatchEvent(new FocusEvent('blur')), true")
        time.sleep(0.2)
        stopped = self.ship_x(browser.view("focus-lost"))
        self.assertGreater(stopped, 0.8, "the ship never moved")
        # Held on, it would cover about 0.75 in this time; the spinning ship's widest column
        # wanders by a tenth.
        time.sleep(0.5)
        self.assertAlmostEqual(self.ship_x(browser.view("focus-lost-later")), stopped, delta=0.15)
        browser.command("keyup", key="ArrowRight")

    def test_a_pad_starts_moves_and_ends_a_game(self):
        # The browser's pad list, with a standard pad the test plugs in and presses.
        pad = """
            const buttons = Array.from({length: 17}, () => ({pressed: false, value: 0}));
            window.testPad = {index: 0, id: "Test pad", mapping: "standard", connected: true,
                              timestamp: 0, axes: [0, 0, 0, 0], buttons: buttons};
            window.testPadPlugged = false;
            window.pressPadButton = (button, down) => {
                buttons[button] = {pressed: down, value: down ? 1 : 0};
                return true;
            };
            Object.defineProperty(Navigator.prototype, "getGamepads", {
                value: () => [window.testPadPlugged ? window.testPad : null, null, null, null]});
        """
        browser = self.open(script=pad)
        self.answer_the_question()
        self.wait_for_frames()
        browser.eval("window.testPadPlugged = true")
        self.wait_for_frames(2)

        def tap(button):
            browser.eval(f"pressPadButton({button}, true)")
            self.wait_for_frames(3)
            browser.eval(f"pressPadButton({button}, false)")
            self.wait_for_frames(3)

        tap(9)  # Start
        time.sleep(0.3)
        started = browser.view("pad-game")
        self.assertFalse(title_shown(started), "Start on the pad started no game")
        start_x = self.ship_x(started)

        browser.eval("pressPadButton(15, true)")  # the d-pad's right
        # Held for frames, not wall time: 25 frames take a ship 75 units (0.75) to the right,
        # however busy the machine.
        self.wait_for_frames(25)
        browser.eval("window.testPadPlugged = false")  # unplugged: it lets go of everything
        time.sleep(0.2)
        stopped = self.ship_x(browser.view("pad-unplugged"))
        self.assertGreater(stopped, start_x + 0.4, "the d-pad moved no ship")
        time.sleep(0.4)
        self.assertAlmostEqual(self.ship_x(browser.view("pad-unplugged-later")), stopped,
                               delta=0.15)

        browser.eval("pressPadButton(15, false); window.testPadPlugged = true")
        self.wait_for_frames(2)
        tap(8)  # Back
        time.sleep(0.3)
        self.assertTrue(title_shown(browser.view("pad-back")), "Back on the pad ended no game")

    def test_a_hidden_page_draws_nothing_until_it_shows_again(self):
        browser = self.open()
        self.answer_the_question()
        self.wait_for_frames()

        def show(hidden):
            browser.eval("Object.defineProperty(document, 'hidden', {configurable: true, "
                         f"get: () => {str(hidden).lower()}}});"
                         "document.dispatchEvent(new Event('visibilitychange')), true")

        show(True)
        time.sleep(0.1)
        frames = browser.eval(FRAMES)
        time.sleep(0.4)
        self.assertEqual(browser.eval(FRAMES), frames, "a hidden page went on drawing")
        show(False)
        self.wait_for_frames()

    def test_yes_plays_full_screen_until_the_end(self):
        browser = self.open()
        self.answer_the_question("Enter")
        # Asked for in the key press that answered, the only moment a browser allows it.
        browser.wait_for("document.fullscreenElement?.id === 'canvas'", what="full screen")
        self.wait_for_frames()
        self.assertTrue(browser.eval("document.getElementById('canvas').classList"
                                     ".contains('no-cursor')"))
        browser.press("F12")
        browser.wait_for("Module.zq.exitCode !== null", what="the program's end")
        self.assertEqual(browser.eval("Module.zq.exitCode"), 0)
        browser.wait_for("document.fullscreenElement === null", what="full screen to end")

    def test_p_pauses_the_canvas_while_frames_are_drawn_and_p_again_goes_on(self):
        browser = self.open()
        self.answer_the_question()
        self.wait_for_frames()
        browser.hold("F1")
        self.wait_for_frames(10)
        browser.press("p")
        self.wait_for_frames(5)
        paused = browser.view("paused")
        self.assertFalse(title_shown(paused), "no game to pause")
        # The game's keys do nothing: Right would move the ship.
        start_x = self.ship_x(paused)
        browser.hold("ArrowRight", seconds=0.4)
        self.wait_for_frames(30)  # the frames go on being drawn
        later = browser.view("paused-later")
        self.assertTrue(later.shot.pixels == paused.shot.pixels, "the paused canvas changed")
        browser.press("Pause")
        self.wait_for_frames(10)
        going = browser.view("going-on")
        self.assertFalse(going.shot.pixels == paused.shot.pixels, "the game stood still")
        self.assertAlmostEqual(self.ship_x(going), start_x, delta=0.15)

    def test_alt_enter_asks_the_browser_for_full_screen_and_leaves_it(self):
        browser = self.open()
        self.answer_the_question()
        self.wait_for_frames()
        for full in (True, False):
            browser.command("keydown", key="Alt")
            browser.press("Enter")
            browser.command("keyup", key="Alt")
            browser.wait_for("document.fullscreenElement?.id === 'canvas'" if full else
                             "document.fullscreenElement === null",
                             what="full screen" if full else "the page again")
            self.wait_for_frames()
            self.assertEqual(browser.eval("document.getElementById('canvas').classList"
                                          ".contains('no-cursor')"), full)

    def report_frame_pacing(self, times, when, extra=""):
        """The intervals between frames shown while a game runs: a reported figure, not a
        pass mark (the frame timer's period is 15 ms)."""
        intervals = sorted(b - a for a, b in zip(times, times[1:]))
        self.assertGreater(len(intervals), 20, "hardly any frames while playing")
        median = statistics.median(intervals)
        p99 = intervals[min(len(intervals) - 1, int(len(intervals) * 0.99))]
        line = (f"frame pacing {when}, over {len(intervals)} intervals: median {median:.2f} ms, "
                f"99th percentile {p99:.2f} ms, longest {intervals[-1]:.2f} ms{extra}\n")
        sys.stderr.write(line)
        with open(os.path.join(ARTIFACTS, "web-frame-pacing.txt"), "a") as report:
            report.write(line)

    def test_frame_pacing_and_sound_in_a_quiet_game_are_reported(self):
        # Twenty seconds of a one-player game with the music on, nothing else asked of the page.
        browser = self.open()
        self.answer_the_question()
        browser.wait_for("Module.zq.sound.stats() !== null", what="the sound ring")
        browser.hold("Shift")
        browser.hold("F1")
        self.wait_for_frames(30)
        start = browser.eval(FRAMES)
        before = browser.eval("Module.zq.sound.stats()")
        time.sleep(20)
        after = browser.eval("Module.zq.sound.stats()")
        self.report_frame_pacing(browser.eval(f"Module.zq.frameTimes.slice({start})"),
                                 "in a quiet game",
                                 f"; sound underruns {after['underruns'] - before['underruns']}")
        self.assertEqual(after["state"], "running")


class SoundTest(PageTest):
    def test_the_worklet_plays_the_song_exactly_as_rendered(self):
        reference = offline_render(3 * SONG_SECONDS * 50)
        self.open()
        self.answer_the_question()
        self.check_the_song(reference)

    def test_m_turns_the_music_off_and_on_again(self):
        self.open()
        self.answer_the_question()
        browser = self.browser
        browser.wait_for("Module.zq.sound.stats() !== null", what="the sound ring")
        browser.hold("Shift")
        browser.wait_for("Module.zq.sound.node !== null && "
                         f"Module.zq.sound.stats().soundBytes >= {STEREO_BYTES_PER_SECOND}",
                         timeout=30, what="a second of sound")
        # What the worklet plays, as an analyser beside the speakers hears it.
        browser.eval("""(() => {
            const sound = Module.zq.sound;
            const analyser = sound.context.createAnalyser();
            analyser.fftSize = 2048;
            sound.node.connect(analyser);
            const samples = new Float32Array(analyser.fftSize);
            window.testLoudest = 0;
            setInterval(() => {
                analyser.getFloatTimeDomainData(samples);
                for (const sample of samples)
                    window.testLoudest = Math.max(window.testLoudest, Math.abs(sample));
            }, 20);
            return true;
        })()""")

        def loudest_over(seconds):
            # The sound already in the ring when a key goes down plays out first.
            time.sleep(0.6)
            browser.eval("window.testLoudest = 0")
            time.sleep(seconds)
            return browser.eval("window.testLoudest")

        self.assertGreater(loudest_over(1.0), 0.05, "no music to turn off")
        browser.press("m")
        self.assertEqual(loudest_over(1.5), 0.0, "the music played on after M")
        browser.press("m")
        self.assertGreater(loudest_over(1.0), 0.05, "the music stayed off after M again")
        self.assertEqual(browser.eval("Module.zq.sound.stats().underruns"), 0)

# Counts the documents loaded in the tab, so a test sees how often the page reloaded itself.
COUNT_LOADS = "sessionStorage.setItem('loads', String(Number(sessionStorage.getItem('loads')) + 1));"
LOADS = "Number(sessionStorage.getItem('loads'))"


class StaticHostTest(PageTest):
    def test_the_download_runs_from_a_plain_server_isolated_by_its_service_worker(self):
        # The zip holds one folder: the site as built, and how to host it.
        folder = tempfile.mkdtemp(prefix="zq-web-zip-")
        self.addCleanup(shutil.rmtree, folder, True)
        with zipfile.ZipFile(WEB_ZIP) as download:
            names = download.namelist()
            download.extractall(folder)
        (top,) = {name.split("/")[0] for name in names}
        self.assertRegex(top, r"^zomberquatix-\d+\.\d+\.\d+$")
        site = os.path.join(folder, top)
        self.assertEqual(sorted(os.listdir(site)), sorted(os.listdir(WEB_BUILD) + ["HOSTING.txt"]))
        for name in os.listdir(WEB_BUILD):
            with open(os.path.join(WEB_BUILD, name), "rb") as built, \
                    open(os.path.join(site, name), "rb") as unpacked:
                self.assertEqual(built.read(), unpacked.read(), name)

        reference = offline_render(3 * SONG_SECONDS * 50)
        server = Server(isolated=False, folder=site)
        self.addCleanup(server.stop)
        self.browser = browser = Browser(server.url, script=COUNT_LOADS)
        self.addCleanup(browser.close)
        browser.wait_for("self.crossOriginIsolated", what="the page isolated after its reload")
        self.assertEqual(browser.eval(LOADS), 2, "not one reload")
        self.assertTrue(browser.eval("navigator.serviceWorker.controller !== null"))
        self.answer_the_question()
        self.wait_for_frames()
        attract = browser.view("static-host")
        self.assertTrue(title_shown(attract), "no title in attract mode")
        self.assertEqual(playfield_problems(attract), [])
        self.check_the_song(reference)
        self.assertEqual(browser.eval(LOADS), 2)

class BadConditionsTest(PageTest):
    def test_without_webgl_the_shell_says_so_and_ends(self):
        browser = self.open(flags=["--disable-webgl", "--disable-3d-apis"])
        self.answer_the_question()
        browser.wait_for("document.getElementById('dialog').hidden === false && "
                         "document.getElementById('dialog-caption').textContent === 'ERROR'",
                         what="the error box")
        self.assertEqual(dialog(browser), ["ERROR", "Can't Create A GL Rendering Context."])
        self.assertIn("This browser offers no WebGL, which the game draws with.", notes(browser))
        browser.press("Enter")
        browser.wait_for("Module.zq.exitCode !== null", what="the program's end")
        self.assertEqual(browser.eval("Module.zq.exitCode"), 0)
        self.assertIn("The game has ended. Reload the page to play again.", notes(browser))

    def test_without_service_workers_a_plain_server_cannot_run_it_and_the_page_says_so(self):
        browser = self.open(isolated=False,
                            script=COUNT_LOADS + "delete Navigator.prototype.serviceWorker;")
        said = browser.wait_for("document.querySelector('#notes p')?.textContent",
                                what="a line on the page")
        self.assertIn("cross-origin isolation", said)
        self.assertIn("service worker", said)
        self.assertIn("scripts/serve-web.sh", said)
        time.sleep(1.0)
        self.assertEqual(browser.eval(LOADS), 1, "the page reloaded")
        self.assertFalse(browser.eval("typeof Module.wasmMemory !== 'undefined'"))
        self.assertTrue(browser.eval("document.getElementById('dialog').hidden"))

    def test_a_service_worker_that_does_not_isolate_the_page_costs_one_reload_only(self):
        # A worker that registers and becomes ready, and changes nothing.
        idle = ("const idle = {register: () => Promise.resolve({}), ready: Promise.resolve({})};"
                "Object.defineProperty(Navigator.prototype, 'serviceWorker', {get: () => idle});")
        browser = self.open(isolated=False, script=COUNT_LOADS + idle)
        said = browser.wait_for("document.querySelector('#notes p')?.textContent",
                                what="a line on the page")
        self.assertIn("cross-origin isolation", said)
        time.sleep(1.0)
        self.assertEqual(browser.eval(LOADS), 2)
        self.assertFalse(browser.eval("self.crossOriginIsolated"))
        self.assertFalse(browser.eval("typeof Module.wasmMemory !== 'undefined'"))

    def test_sound_kept_off_by_the_browser_is_said_once_and_the_game_plays_on(self):
        # A context that the browser holds suspended, whatever the page asks.
        held = ("const Real = AudioContext;"
                "window.AudioContext = class extends Real {"
                "  constructor(options) { super(options); super.suspend(); }"
                "  resume() { return new Promise(() => {}); }"
                "};")
        browser = self.open(script=held)
        self.answer_the_question()
        self.wait_for_frames()
        # A key the attract screen ignores, so its balls stay parked off the probes.
        browser.hold("Shift")
        blocked = "The browser keeps the sound off; the game plays on without music."
        browser.wait_for(f"[...document.querySelectorAll('#notes p')]"
                         f".some(p => p.textContent === {blocked!r})", what="the sound line")
        self.wait_for_frames()
        self.assertEqual(notes(browser).count(blocked), 1)
        self.assertEqual(playfield_problems(browser.view("without-sound")), [])

    def test_without_audio_worklets_the_music_fails_as_on_the_desktop_and_the_game_plays(self):
        browser = self.open(script="delete window.AudioWorkletNode;")
        self.answer_the_question()
        browser.wait_for("document.getElementById('dialog').hidden === false && "
                         "document.getElementById('dialog-caption').textContent === 'ERROR'",
                         what="the music's error box")
        self.assertEqual(dialog(browser), ["ERROR", "Direct-X error"])
        self.assertIn("This browser has no audio worklets, so the game plays without music.",
                      notes(browser))
        browser.press("Enter")
        self.wait_for_frames()
        self.assertTrue(title_shown(browser.view("without-worklets")))


TOUCH_CONTROLS = ["Left", "Right", "Fire", "One player", "Two players", "End game"]


class TouchTest(PageTest):
    def layout(self):
        """The canvas's rectangle, the window's size and each touch control's rectangle (None for
        one not shown), as the page lays them out."""
        return self.browser.eval("""(() => {
            const box = (element) => {
                const r = element.getBoundingClientRect();
                return r.width === 0 ? null : [r.left, r.top, r.right, r.bottom];
            };
            const controls = {};
            for (const label of %s)
                controls[label] = document.querySelector(`button[aria-label="${label}"]`) &&
                    box(document.querySelector(`button[aria-label="${label}"]`));
            return {canvas: box(document.getElementById("canvas")),
                    window: [innerWidth, innerHeight], controls: controls};
        })()""" % TOUCH_CONTROLS)

    def check_the_layout(self):
        layout = self.layout()
        left, top, right, bottom = layout["canvas"]
        width, height = layout["window"]
        self.assertAlmostEqual((right - left) / (bottom - top), 4 / 3, delta=0.01)
        self.assertGreaterEqual(left, 0)
        self.assertGreaterEqual(top, 0)
        self.assertLessEqual(right, width + 0.5)
        self.assertLessEqual(bottom, height + 0.5)
        # It fills the width or the height.
        self.assertGreater(max((right - left) / width, (bottom - top) / height), 0.99)
        for label, box in layout["controls"].items():
            self.assertIsNotNone(box, f"no {label} button")
            x0, y0, x1, y1 = box
            self.assertGreaterEqual(x1 - x0, 44, f"{label} is too narrow to tap")
            self.assertGreaterEqual(y1 - y0, 44, f"{label} is too low to tap")
            self.assertGreaterEqual(x0, 0)
            self.assertLessEqual(x1, width + 0.5, f"{label} is off the screen")
            overlap = min(x1, right) > max(x0, left) and min(y1, bottom) > max(y0, top)
            self.assertFalse(overlap, f"{label} covers the canvas")

    def shot_seen(self, name):
        return self.browser.view(name).count(0.3, -1.0, 7.7, -4.9, 0.0, is_shot_core)[0] >= 6

    def play_on_a_phone(self, size, name):
        server = Server()
        self.addCleanup(server.stop)
        self.browser = browser = Browser(server.url, touch=size)
        self.addCleanup(browser.close)
        browser.wait_for("document.getElementById('dialog').hidden === false",
                         what="the start-up question")
        self.check_the_layout()
        for answer in browser.eval("[...document.querySelectorAll('#dialog-buttons button')]"
                                   ".map(b => b.getBoundingClientRect())"
                                   ".map(r => [r.width, r.height])"):
            self.assertGreaterEqual(min(answer), 44, "a dialog button too small to tap")
        browser.tap("#dialog-buttons button:last-child")  # No
        browser.wait_for("document.getElementById('dialog').hidden", what="the answer")
        self.wait_for_frames()
        attract = browser.view(f"{name}-attract")
        self.assertTrue(title_shown(attract), "no title in attract mode")
        self.assertEqual(playfield_problems(attract), [])

        # A tap is over well within a frame; the game still sees it.
        browser.tap("button[aria-label='One player']")
        time.sleep(0.5)
        playing = browser.view(f"{name}-game")
        self.assertFalse(title_shown(playing), "One player started no game")
        self.assertGreater(self.ship_pixels(playing), 20)
        start_x = self.ship_x(playing)

        # Two fingers: one holds Right while the other holds Fire.
        browser.command("touchstart", selector="button[aria-label='Right']", finger=1)
        browser.command("touchstart", selector="button[aria-label='Fire']", finger=2)
        shot = False
        deadline = time.monotonic() + 3.0
        while not shot and time.monotonic() < deadline:
            shot = self.shot_seen(f"{name}-shot")
        self.assertTrue(shot, "Fire shot nothing while Right was held")
        time.sleep(0.3)
        moving = self.ship_x(browser.view(f"{name}-moving"))
        self.assertGreater(moving, start_x + 0.4, "Right moved no ship while Fire was held")
        browser.command("touchend", finger=2)
        time.sleep(0.3)
        still_moving = self.ship_x(browser.view(f"{name}-moving-on"))
        self.assertGreater(still_moving, moving + 0.2, "Right let go when Fire did")
        browser.command("touchend", finger=1)
        time.sleep(0.2)
        stopped = self.ship_x(browser.view(f"{name}-stopped"))
        time.sleep(0.4)
        self.assertAlmostEqual(self.ship_x(browser.view(f"{name}-stopped-later")), stopped,
                               delta=0.15)

        browser.tap("button[aria-label='End game']")
        time.sleep(0.5)
        self.assertTrue(title_shown(browser.view(f"{name}-ended")), "End game ended no game")
        self.check_the_layout()
        browser.command("screenshot", path=os.path.join(ARTIFACTS, f"web-{name}-page.png"),
                        whole=True)
        errors = [line for line in browser.log() if line.startswith("pageerror")]
        self.assertEqual(errors, [])

    def test_a_phone_upright_plays_with_its_buttons_below_the_picture(self):
        self.play_on_a_phone((390, 844), "portrait")
        canvas = self.layout()["canvas"]
        for label, box in self.layout()["controls"].items():
            self.assertGreaterEqual(box[1], canvas[3], f"{label} is not below the picture")

    def test_a_phone_on_its_side_plays_with_its_buttons_beside_the_picture(self):
        self.play_on_a_phone((844, 390), "landscape")
        canvas = self.layout()["canvas"]
        for label, box in self.layout()["controls"].items():
            self.assertTrue(box[2] <= canvas[0] or box[0] >= canvas[2],
                            f"{label} is not beside the picture")

    def test_a_desktop_keeps_the_canvas_and_shows_no_touch_buttons(self):
        self.open()
        self.answer_the_question()
        self.wait_for_frames()
        layout = self.layout()
        left, top, right, bottom = layout["canvas"]
        self.assertEqual((right - left, bottom - top), (800, 600))
        self.assertEqual(layout["controls"], {label: None for label in TOUCH_CONTROLS})
        self.assertTrue(self.browser.eval("getComputedStyle(document.getElementById('controls'))"
                                          ".display !== 'none'"), "no keyboard line")

    def test_a_desktop_window_narrower_than_the_canvas_scales_it_and_shows_no_touch_buttons(self):
        server = Server()
        self.addCleanup(server.stop)
        self.browser = browser = Browser(server.url, window=(640, 700))
        self.addCleanup(browser.close)
        self.answer_the_question()
        self.wait_for_frames()
        layout = self.layout()
        left, top, right, bottom = layout["canvas"]
        self.assertAlmostEqual(right - left, 640, delta=0.5)
        self.assertAlmostEqual(bottom - top, 480, delta=0.5)
        self.assertEqual(layout["controls"], {label: None for label in TOUCH_CONTROLS})
        # Still drawn at 800 by 600 and only shown smaller.
        self.assertEqual(browser.eval("[canvas.width, canvas.height]"), [800, 600])
        attract = browser.view("narrow-desktop")
        self.assertTrue(title_shown(attract), "no title in attract mode")
        self.assertEqual(playfield_problems(attract), [])


class ReplayTest(PageTest):
    def test_a_recording_made_on_linux_replays_in_step(self):
        # The page with a two-player game of about 85 seconds beside it, played and recorded by
        # the Linux build.
        folder = tempfile.mkdtemp(prefix="zq-web-replay-")
        self.addCleanup(shutil.rmtree, folder, True)
        for name in os.listdir(WEB_BUILD):
            if os.path.isfile(os.path.join(WEB_BUILD, name)):
                shutil.copy(os.path.join(WEB_BUILD, name), folder)
        shutil.copy(RECORDING, os.path.join(folder, "two-players.zqr"))
        server = Server(folder=folder)
        self.addCleanup(server.stop)
        self.browser = browser = Browser(server.url + "?replay=two-players.zqr")
        self.addCleanup(browser.close)
        self.answer_the_question()
        self.wait_for_frames()
        # Three separate presses: the game sees a key's release before the next press.
        for _ in range(3):
            browser.hold("f")
            time.sleep(0.15)
        said = []
        deadline = time.monotonic() + 120
        while not any("the game goes on live" in line for line in said):
            self.assertLess(time.monotonic(), deadline, "the replay did not end: " + str(said))
            said += browser.log()
            time.sleep(0.5)
        text = "\n".join(said)
        self.assertIn("at 8x", text)
        self.assertIn(f"the recording ends at frame {RECORDING_FRAMES}", text)
        self.assertNotIn("out of step", text)
        browser.press("F12")
        browser.wait_for("Module.zq.exitCode !== null", what="the program's end")
        self.assertEqual(browser.eval("Module.zq.exitCode"), 0)


class FriendTest(PageTest):
    """Two browsers, each in a window and profile of its own, play one game from a link, in a
    network of their own (see private_network.py)."""

    def wait_for_line(self, page, text, said, timeout=20.0):
        deadline = time.monotonic() + timeout
        while not any(text in line for line in said):
            self.assertLess(time.monotonic(), deadline, f"no '{text}' in: {said}")
            said += page.log()
            time.sleep(0.1)

    def test_two_browsers_play_one_game_from_a_link(self):
        server = Server(private_network=True)
        self.addCleanup(server.stop)
        host = self.browser = Browser(server.url + "?friend", server=server)
        self.addCleanup(host.close)
        self.answer_the_question()
        link = host.wait_for("!document.getElementById('invite').hidden && "
                             "document.getElementById('invite-link').value",
                             what="the link for the friend")
        self.assertRegex(link, r"^http://127\.0\.0\.1:\d+/\?join=[\w-]{22}$")

        guest = self.browser = host.another(link)
        self.answer_the_question()
        host_said, guest_said = [], []
        self.wait_for_line(host, "connected to the other browser: you are player 1", host_said)
        self.wait_for_line(guest, "connected to the other browser: you are player 2", guest_said)
        self.assertTrue(host.eval("document.getElementById('invite').hidden"))

        # The friend starts a two-player game; each moves and fires with player 1's keys.
        guest.hold("F2")
        time.sleep(0.5)
        host.hold("ArrowRight", seconds=1.0)
        guest.hold("ArrowLeft", seconds=1.0)
        for _ in range(3):
            host.hold("x")
            guest.hold("x")
            time.sleep(0.3)
        time.sleep(1.0)
        # Each page shows both ships where the other page shows them: its own moved by its keys,
        # the other's by the keys that came over the channel.
        views = [page.view(name) for page, name in ((host, "friend-host"), (guest, "friend-guest"))]
        for view in views:
            # They start at x 0.45 and 7.23.
            self.assertGreater(self.ship_x(view), 0.8, "player 1's ship did not move right")
            self.assertLess(self.player_two_x(view), 6.8, "player 2's ship did not move left")
        # To a column of the probe: the ships' spin, drawn per page, shifts where most shows.
        self.assertAlmostEqual(self.ship_x(views[0]), self.ship_x(views[1]), delta=0.15)
        self.assertAlmostEqual(self.player_two_x(views[0]), self.player_two_x(views[1]),
                               delta=0.15)

        # Each player saves the run so far from the page: the two are the same run, as far as
        # the shorter goes, and replay in step.
        self.browser = host
        host_recording, _ = self.save()
        self.browser = guest
        guest_recording, _ = self.save()
        lines = "\n".join(same_run(self, host_recording, guest_recording))
        self.assertRegex(lines, r"\n\d+ 0x71 1\n")  # F2
        self.assertRegex(lines, r"\n\d+ 0x27 1\n")  # the host's Right, as player 1's
        self.assertRegex(lines, r"\n\d+ 0x61 1\n")  # the friend's Left, as player 2's keypad 1

        guest.press("F12")
        guest.wait_for("Module.zq.exitCode !== null", what="the friend's program's end")
        self.assertEqual(guest.eval("Module.zq.exitCode"), 0)
        self.browser = host
        self.wait_for_line(host, "The other player has left the game.", host_said, timeout=10)
        host.wait_for("document.getElementById('dialog').hidden === false", what="the box")
        self.assertEqual(dialog(host), ["NETWORK", "The other player has left the game."])
        host.press("Enter")
        host.wait_for("document.getElementById('dialog').hidden", what="the box to close")
        time.sleep(0.3)
        host.press("F12")
        host.wait_for("Module.zq.exitCode !== null", what="the host's program's end")
        self.assertNotIn("out of step", "\n".join(host_said + guest_said + host.log()))

    def test_a_friend_link_that_cannot_be_played_is_said_and_the_game_starts_alone(self):
        cases = (
            # A link whose game is over (or never was).
            (True, "?join=" + "A" * 22, "That game is over or its link is old"),
            # A plain static host serves no signalling.
            (False, "?friend", "This site cannot bring two browsers together"),
        )
        for isolated, query, said in cases:
            with self.subTest(query=query, isolated=isolated):
                server = Server(isolated=isolated, private_network=True)
                self.browser = browser = Browser(server.url + query, server=server)
                try:
                    self.answer_the_question()
                    browser.wait_for(f"[...document.querySelectorAll('#notes p')].some("
                                     f"p => p.textContent.startsWith({said!r}))", what=said)
                    self.wait_for_frames()
                    self.assertTrue(browser.eval("document.getElementById('invite').hidden"))
                    self.assertNotIn("waiting for the other player", "\n".join(browser.log()))
                finally:
                    browser.close()
                    server.stop()

    def player_two_x(self, view):
        """Player 2's ship's world x, to a tenth."""
        return max(range(3, 78), key=lambda tenth: view.count(
            tenth / 10 - 0.15, -5.05, tenth / 10 + 0.15, -5.4, 0.0, is_player_two_ship)[0]) / 10


def said_on_page(line):
    """An expression true once the page has said this line below the canvas."""
    return ("[...document.querySelectorAll('#notes p')]"
            f".some(p => p.textContent === {json.dumps(line)})")


class PageRecordingTest(PageTest):
    def setUp(self):
        self.unread = []

    def replay_in_zq_sim(self, path, frame):
        """The recording's frames as zq-sim replays them, every check in step, to its end line
        at this frame."""
        replay = subprocess.run([SIM, "--replay", path], capture_output=True, text=True)
        self.assertEqual(replay.returncode, 0, replay.stderr)
        with open(path) as recording:
            self.assertRegex(recording.read().splitlines()[-1], rf"^end {frame} [0-9a-f]{{16}}$")
        states = [json.loads(line) for line in replay.stdout.splitlines()]
        self.assertEqual(states[-1]["frame"], frame)
        return states

    def wait_for_the_log(self, pattern, timeout=60):
        """The page's console lines up to the first that matches, and that match; the lines
        after it are left for the next wait."""
        said = []
        deadline = time.monotonic() + timeout
        while True:
            self.unread += self.browser.log()
            while self.unread:
                said.append(self.unread.pop(0))
                match = re.search(pattern, said[-1])
                if match:
                    return said, match
            self.assertLess(time.monotonic(), deadline, f"never said {pattern!r}: {said}")
            time.sleep(0.2)

    def test_the_run_so_far_saved_from_the_page_replays_in_step_in_zq_sim(self):
        folder = self.folder()
        browser = self.open()
        browser.command("downloads", path=folder)
        browser.wait_for("document.getElementById('dialog').hidden === false",
                         what="the start-up question")
        browser.command("click", selector="button[aria-label='Save recording']")
        browser.wait_for(said_on_page("No run has begun yet (it begins once the question is "
                                      "answered), so there is no recording to save."),
                         what="the page's word that there is nothing to save")
        time.sleep(0.3)
        self.assertEqual(os.listdir(folder), [])

        self.answer_the_question()
        self.wait_for_frames()
        browser.hold("F1")
        browser.hold("ArrowRight", 1.0)
        browser.hold("x")
        time.sleep(0.5)
        first, first_frame = self.save()
        states = self.replay_in_zq_sim(first, first_frame)
        self.assertEqual((states[-1]["running"], states[-1]["onePlayer"]), (1, 1))
        self.assertGreater(states[-1]["ships"][0][0], 100, "Right moved no ship in the recording")
        self.assertTrue(any(state["ships"][0][7] > 0 for state in states), "no shot recorded")

        # The run goes on recorded as before: a later save is the same run, further on.
        browser.hold("ArrowLeft", 0.5)
        self.wait_for_frames(70)
        second, second_frame = self.save()
        self.assertGreater(second_frame, first_frame + 60)
        self.replay_in_zq_sim(second, second_frame)
        # Once the program has ended, the whole run as it recorded it to its end.
        browser.press("F12")
        browser.wait_for("Module.zq.exitCode !== null", what="the program's end")
        whole, last_frame = self.save()
        self.assertGreater(last_frame, second_frame)
        self.replay_in_zq_sim(whole, last_frame)
        runs = []
        for path in (first, second, whole):
            with open(path) as recording:
                runs.append(recording.read().splitlines())
        for earlier, later in zip(runs, runs[1:]):
            self.assertEqual(later[:len(earlier) - 1], earlier[:-1])
        self.assertEqual([line for line in browser.log() if line.startswith("pageerror")], [])

    def test_a_recording_opened_in_the_page_replays_after_the_reload(self):
        browser = self.open(script=COUNT_LOADS)
        self.answer_the_question()
        self.wait_for_frames()
        browser.command("choose", selector="button[aria-label='Open recording']", path=RECORDING)
        browser.wait_for(f"{LOADS} === 2 && " + said_on_page("Replaying two-players.zqr."),
                         what="the page again, replaying")
        self.answer_the_question()
        self.wait_for_frames()
        # Three separate presses: the game sees a key's release before the next press.
        for _ in range(3):
            browser.hold("f")
            time.sleep(0.15)
        said, _ = self.wait_for_the_log("the game goes on live", timeout=120)
        text = "\n".join(said)
        self.assertIn("replaying /replay.zqr", text)
        self.assertIn("at 8x", text)
        self.assertIn(f"the recording ends at frame {RECORDING_FRAMES}", text)
        self.assertNotIn("out of step", text)
        self.assertFalse(browser.eval("document.documentElement.classList.contains('replaying')"))
        # Taken once: the next load is a live game again.
        browser.eval("location.reload(), true")
        browser.wait_for(f"{LOADS} === 3 && document.getElementById('dialog').hidden === false",
                         what="the page again")
        self.assertNotIn("--replay", browser.eval("Module.arguments"))

    def test_a_file_that_is_no_recording_is_told_on_the_page(self):
        folder = self.folder()
        cases = [
            # Not even a recording's first line: refused at once, and the game plays on.
            ("notes.txt", "dear diary\n", False,
             'notes.txt is not a Zomberquatix recording (its first line is not '
             '"zomberquatix-recording ..."); it was not opened.'),
            # A recording's first line, then a line the program refuses: it stops and says why.
            ("broken.zqr", "zomberquatix-recording 1 rules 1 seed 5\n12 0x70 2\n", True,
             "The game stopped: broken.zqr:2: state '2' is neither 1 nor 0"),
        ]
        for name, text, reloads, told in cases:
            with self.subTest(name):
                path = os.path.join(folder, name)
                with open(path, "w") as file:
                    file.write(text)
                browser = self.open(script=COUNT_LOADS)
                self.answer_the_question()
                self.wait_for_frames()
                browser.command("choose", selector="button[aria-label='Open recording']",
                                path=path)
                browser.wait_for(said_on_page(told), what=told)
                if reloads:
                    self.assertEqual(browser.eval(LOADS), 2)
                    self.assertIn("The game has ended. Reload the page to play again.",
                                  notes(browser))
                    browser.eval("location.reload(), true")
                    browser.wait_for(f"{LOADS} === 3", what="the page again")
                    self.answer_the_question()
                else:
                    self.assertEqual(browser.eval(LOADS), 1)
                self.wait_for_frames()
                self.assertNotIn("--replay", browser.eval("Module.arguments"))
                browser.close()

    def test_a_touch_screen_has_pause_step_and_faster_only_while_a_recording_replays(self):
        server = Server()
        self.addCleanup(server.stop)
        self.browser = browser = Browser(server.url, touch=(390, 844))
        self.addCleanup(browser.close)
        buttons = ("Pause", "Step", "Faster")

        def boxes():
            return browser.eval("""(() => {
                const box = (element) => {
                    const r = element.getBoundingClientRect();
                    return r.width === 0 ? null : [r.left, r.top, r.right, r.bottom];
                };
                return [box(document.getElementById("canvas"))].concat(%s.map((label) =>
                    box(document.querySelector(`button[aria-label="${label}"]`))));
            })()""" % list(buttons))

        browser.wait_for("document.getElementById('dialog').hidden === false",
                         what="the start-up question")
        self.assertEqual(boxes()[1:], [None] * 3, "replay buttons in a live game")
        browser.command("choose", selector="button[aria-label='Open recording']", path=RECORDING)
        browser.wait_for(said_on_page("Replaying two-players.zqr."), what="the replay's page")
        browser.wait_for("document.getElementById('dialog').hidden === false",
                         what="the start-up question")
        browser.tap("#dialog-buttons button:last-child")  # No
        self.wait_for_frames()
        canvas, *shown = boxes()
        for label, box in zip(buttons, shown):
            self.assertIsNotNone(box, f"no {label} button")
            self.assertGreaterEqual(min(box[2] - box[0], box[3] - box[1]), 44, f"{label} is small")
            overlap = (min(box[2], canvas[2]) > max(box[0], canvas[0]) and
                       min(box[3], canvas[3]) > max(box[1], canvas[1]))
            self.assertFalse(overlap, f"{label} covers the canvas")

        browser.log()
        browser.tap("button[aria-label='Pause']")
        _, paused = self.wait_for_the_log(r"frame (\d+) of \d+, paused", timeout=10)
        time.sleep(0.5)
        browser.tap("button[aria-label='Step']")
        _, stepped = self.wait_for_the_log(r"frame (\d+) of \d+, paused", timeout=10)
        browser.tap("button[aria-label='Faster']")
        browser.tap("button[aria-label='Pause']")
        _, going_on = self.wait_for_the_log(r"frame (\d+) of \d+, at 2x", timeout=10)
        # Paused, the replay stood still but for the one frame stepped.
        self.assertEqual(int(stepped.group(1)), int(paused.group(1)) + 1)
        self.assertEqual(int(going_on.group(1)), int(stepped.group(1)))


if __name__ == "__main__":
    unittest.main()
