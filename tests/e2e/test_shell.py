"""The program's shell seen from outside: the start-up question, the window or full screen, the
playfield on screen, and the ways out."""

import os
import signal
import subprocess
import time
import unittest

from harness import GAME, TITLE, Game, View, XServer, playfield_problems

QUESTION = "Start FullScreen?"

class ShellTest(unittest.TestCase):
    def start(self, width=1024, height=768):
        self.server = XServer(width, height)
        self.addCleanup(self.server.stop)
        self.game = Game(self.server)
        self.addCleanup(self.game.kill)
        self.addCleanup(lambda: self._outcome_log())
        return self.server.wait_for_window(QUESTION)

    def _outcome_log(self):
        if self.game.process.poll() not in (None, 0):
            print(self.game.log())

    def assert_playfield_shown(self, window, name):
        self.assertEqual(window[2:4], (800, 600))
        view = View(self.server.screenshot(name), window)
        self.assertEqual(playfield_problems(view), [])

    def test_answering_no_opens_a_window_that_f12_closes(self):
        question = self.start()
        self.server.press(question[0], "Escape")
        window = self.server.wait_for_window(TITLE)
        self.game.wait_exit(1.0)  # let frames arrive
        self.assertIsNone(self.game.process.poll())
        self.assert_playfield_shown(window, "windowed")
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0)

    def test_closing_the_window_ends_the_program_like_f12(self):
        question = self.start()
        self.server.press(question[0], "Escape")
        window = self.server.wait_for_window(TITLE)
        self.server.close_window(window[0])
        self.assertEqual(self.game.wait_exit(2.0), 0)

    def test_answering_yes_on_a_display_with_the_mode_runs_full_screen(self):
        question = self.start(800, 600)
        self.server.press(question[0], "Return")
        window = self.server.wait_for_window(TITLE)
        self.assertEqual(window[2:], (800, 600, 0, 0))
        self.game.wait_exit(1.0)
        self.assert_playfield_shown(window, "fullscreen")
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0)

    def test_a_refused_full_screen_mode_can_fall_back_to_a_window(self):
        question = self.start(1024, 768)
        self.server.press(question[0], "Return")
        fallback = self.server.wait_for_window("Open GL")
        self.server.press(fallback[0], "Return")
        window = self.server.wait_for_window(TITLE)
        self.game.wait_exit(1.0)
        self.assert_playfield_shown(window, "fallback-window")
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0)

    def test_a_refused_full_screen_mode_answered_no_closes_the_program(self):
        question = self.start(1024, 768)
        self.server.press(question[0], "Return")
        fallback = self.server.wait_for_window("Open GL")
        self.server.press(fallback[0], "Escape")
        farewell = self.server.wait_for_window("ERROR")
        self.assertFalse([w for w in self.server.windows() if w[1] == TITLE])
        self.server.press(farewell[0], "Return")
        self.assertEqual(self.game.wait_exit(5.0), 0)

    def test_termination_signals_end_the_program_like_f12_whatever_is_on_screen(self):
        cases = [
            # display size, keys that lead there, the window then on top, the signal
            ((1024, 768), [], QUESTION, signal.SIGTERM),
            ((1024, 768), ["Return"], "Open GL", signal.SIGINT),
            ((800, 600), ["Return"], TITLE, signal.SIGHUP),
            ((1024, 768), ["Escape"], TITLE, signal.SIGTERM),
        ]
        for size, keys, on_top, sent in cases:
            with self.subTest(screen=on_top, signal=sent.name):
                question = self.start(*size)
                if keys:
                    self.server.press(question[0], *keys)
                self.server.wait_for_window(on_top)
                self.game.process.send_signal(sent)
                self.assertEqual(self.game.wait_exit(2.0), 0, self.game.log())
                self.server.wait_for_window(on_top, gone=True, timeout=2.0)
                self.assertEqual(self.game.leftover_processes(), [])

    def test_a_game_killed_outright_leaves_no_box_behind(self):
        question = self.start()
        self.game.process.kill()
        self.game.process.wait()
        self.server.wait_for_window(QUESTION, gone=True, timeout=2.0)
        self.assertEqual(self.game.leftover_processes(), [])

    def test_a_full_screen_game_that_loses_the_focus_keeps_drawing(self):
        question = self.start(800, 600)
        self.server.press(question[0], "Return")
        window = self.server.wait_for_window(TITLE)
        other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "elsewhere"],
                                 env=self.server.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(other.wait)
        self.addCleanup(other.kill)
        note = self.server.wait_for_window("xmessage")
        self.server.run("xdotool", "windowfocus", "--sync", str(note[0]))
        self.assertEqual(int(self.server.run("xdotool", "getwindowfocus").stdout), note[0])
        first = self.server.screenshot()
        time.sleep(0.5)
        self.assertNotEqual(first.pixels, self.server.screenshot("focus-elsewhere").pixels)
        self.assertIsNone(self.game.process.poll())
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0)

    def test_alt_enter_switches_to_full_screen_and_back_to_the_window_it_was(self):
        question = self.start(800, 600)
        self.server.press(question[0], "Escape")
        window = self.server.wait_for_window(TITLE)
        # The player has moved the window a little, which full screen then covers.
        self.server.run("xdotool", "windowmove", "--sync", str(window[0]), "24", "6")
        for switches, (place, name) in enumerate([((800, 600, 24, 6), "moved-window"),
                                                  ((800, 600, 0, 0), "switched-full-screen"),
                                                  ((800, 600, 24, 6), "switched-back")]):
            with self.subTest(name):
                if switches:
                    self.server.press(window[0], "alt+Return")
                deadline = time.monotonic() + 3.0
                while self.server.wait_for_window(TITLE)[2:] != place:
                    self.assertLess(time.monotonic(), deadline, self.server.wait_for_window(TITLE))
                    time.sleep(0.1)
                # Frames go on being drawn in each: the attract mode moves.
                first = self.server.screenshot()
                time.sleep(0.4)
                window = self.server.wait_for_window(TITLE)
                self.assertNotEqual(first.pixels, self.server.screenshot().pixels)
                self.assert_playfield_shown(window, name)
        self.assertIsNone(self.game.process.poll())
        self.assertNotIn("stays in its window", self.game.log())
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0)

    def test_alt_enter_on_a_display_without_the_mode_keeps_the_window(self):
        question = self.start(1024, 768)
        self.server.press(question[0], "Escape")
        window = self.server.wait_for_window(TITLE)
        self.server.press(window[0], "alt+Return")
        deadline = time.monotonic() + 3.0
        while "stays in its window" not in self.game.log():
            self.assertLess(time.monotonic(), deadline, self.game.log())
            time.sleep(0.1)
        self.assertEqual(self.server.wait_for_window(TITLE), window)
        self.assertFalse([w for w in self.server.windows() if w[1] == "Open GL"])
        self.assert_playfield_shown(window, "no-full-screen-mode")
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0)

    def test_without_a_display_the_terminal_says_why(self):
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([GAME], env=environment, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0)
        lines = result.stderr.splitlines()
        self.assertEqual(lines.count("zomberquatix: no display: DISPLAY is not set"), 1, lines)
        # The boxes' own words still reach the terminal.
        self.assertIn("Start FullScreen?: Would You Like To Run In Fullscreen Mode?", lines)


if __name__ == "__main__":
    unittest.main()
