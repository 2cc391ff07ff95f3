"""Recordings in the Linux build: a game played with typed keys under --record replays in step in
zq-sim, ends as the live game ended, and --replay shows in the window the frames zq-shot draws
from the same recording."""

import json
import os
import re
import subprocess
import tempfile
import time
import unittest

from harness import ARTIFACTS, TITLE, Game, Image, View, XServer, is_glyph_grey

SIM = os.environ.get("ZQ_SIM", "zq-sim")
SHOT = os.environ.get("ZQ_SHOT", "zq-shot")


def shot_image(recording, frame):
    """Frame `frame` of the recording as zq-shot draws it, as an Image."""
    with tempfile.TemporaryDirectory() as folder:
        png = os.path.join(folder, "frame.png")
        subprocess.run([SHOT, "--replay", recording, "--frames", str(frame), "--out", png],
                       check=True)
        data = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True,
                              capture_output=True).stdout
    return Image.from_ppm(data)


def differing_pixels(view, image, rows):
    """How many pixels of the given rows of the 800 by 600 view differ from the image by more
    than a shade."""
    differing = 0
    for y in rows:
        for x in range(800):
            a = view.pixel(x, y)
            b = image.at(x, y)
            if any(abs(p - q) > 2 for p, q in zip(a, b)):
                differing += 1
    return differing


class RecordingTest(unittest.TestCase):
    def setUp(self):
        self.server = XServer(1024, 768)
        self.addCleanup(self.server.stop)
        self.folder = tempfile.mkdtemp(prefix="zq-recording-")
        self.recording = os.path.join(self.folder, "game.zqr")

    def start(self, *args):
        game = Game(self.server, args=args)
        self.addCleanup(game.kill)
        question = self.server.wait_for_window("Start FullScreen?")
        self.server.press(question[0], "Escape")
        window = self.server.wait_for_window(TITLE)
        return game, window

    def record_a_game(self):
        """Plays a one-player game with typed keys under --record; returns the game's log and
        the last screenshot, taken in the attract mode after Esc."""
        game, window = self.start("--record", self.recording)
        self.server.hold(window[0], "F1")
        time.sleep(0.3)
        self.server.hold(window[0], "Right", seconds=0.6)
        for _ in range(3):
            self.server.hold(window[0], "x")
            time.sleep(0.4)
        self.server.hold(window[0], "Left", seconds=0.3)
        time.sleep(1.0)
        self.server.hold(window[0], "Escape")
        time.sleep(0.5)
        last = View(self.server.screenshot("recorded-last"), window)
        self.server.press(window[0], "F12")
        self.assertEqual(game.wait_exit(5.0), 0, game.log())
        with open(os.path.join(ARTIFACTS, "recorded.zqr"), "w") as kept, \
                open(self.recording) as made:
            kept.write(made.read())
        return game.log(), last

    def test_a_recorded_game_replays_in_step_to_the_same_end(self):
        log, last = self.record_a_game()
        self.assertNotIn("cannot write", log)
        with open(self.recording) as recording:
            text = recording.read()
        self.assertTrue(text.startswith("zomberquatix-recording 1 rules 1 seed "), text[:80])
        end = re.search(r"^end (\d+) ([0-9a-f]{16})$", text, re.M)
        self.assertIsNotNone(end, "no end line")
        last_frame = int(end.group(1))
        self.assertGreater(last_frame, 120)

        simulated = subprocess.run([SIM, "--replay", self.recording], capture_output=True,
                                   text=True)
        self.assertEqual(simulated.returncode, 0, simulated.stderr)
        states = [json.loads(line) for line in simulated.stdout.splitlines()]
        self.assertEqual(states[-1]["frame"], last_frame)
        # The typed keys played: a game was started and ended, the ship moved right and came
        # partly back, and shots were fired.
        self.assertTrue(any(state["running"] for state in states))
        self.assertEqual(states[-1]["running"], 0)
        self.assertGreater(max(state["ships"][0][0] for state in states), 60)
        self.assertTrue(any(state["ships"][0][7] > 0 for state in states), "no shot fired")

        # The score line the live game showed last is the one the replay's last frame shows.
        drawn = shot_image(self.recording, last_frame)
        score_rows = range(540, 600)
        self.assertEqual(differing_pixels(last, drawn, score_rows), 0)
        greys = sum(is_glyph_grey(last.pixel(x, y)) for y in score_rows for x in range(800))
        self.assertGreater(greys, 500, "no score line on the last screenshot")

    def test_the_replay_shows_the_frames_zq_shot_draws(self):
        self.record_a_game()
        game, window = self.start("--replay", self.recording)
        time.sleep(1.5)
        self.server.hold(window[0], "p")
        paused = self.wait_for_place(game, r"frame (\d+) of (\d+), paused")
        self.compare_with_shot(window, paused, "replay-paused")

        self.server.hold(window[0], "s")
        stepped = self.wait_for_place(game, rf"frame ({paused + 1}) of \d+, paused")
        self.assertEqual(stepped, paused + 1)
        self.compare_with_shot(window, stepped, "replay-stepped")

        # Faster, then to the end, where the player takes over.
        self.server.hold(window[0], "p")
        # Three separate presses: the game sees a key's release before the next press.
        for _ in range(3):
            self.server.hold(window[0], "f")
            time.sleep(0.15)
        self.wait_for_place(game, r"frame (\d+) of \d+, at 8x")
        deadline = time.monotonic() + 30
        while "the game goes on live" not in game.log() and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertIn("the recording ends at frame", game.log())
        self.assertNotIn("out of step", game.log())
        self.server.press(window[0], "F12")
        self.assertEqual(game.wait_exit(5.0), 0, game.log())

    def wait_for_place(self, game, pattern):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            found = re.findall(pattern, game.log())
            if found:
                last = found[-1]
                return int(last[0] if isinstance(last, tuple) else last)
            time.sleep(0.05)
        self.fail(f"no '{pattern}' in: {game.log()}")

    def compare_with_shot(self, window, frame, name):
        # The paused window keeps drawing the same picture; give it a frame to show it.
        time.sleep(0.2)
        view = View(self.server.screenshot(name), window)
        # The window's context and zq-shot's offscreen one rasterise a few edges where surfaces
        # meet differently (their depth buffers differ), so the frame is the one zq-shot draws
        # when it is alike to a few hundred pixels and nearer than the frames beside it.
        differing = {shown: differing_pixels(view, shot_image(self.recording, shown), range(600))
                     for shown in (frame - 1, frame, frame + 1)}
        self.assertLess(differing[frame], 1200, f"frame {frame} differs from zq-shot's")
        self.assertLess(differing[frame], min(differing[frame - 1], differing[frame + 1]) * 0.6,
                        f"the window shows another frame than {frame}: {differing}")


if __name__ == "__main__":
    unittest.main()
