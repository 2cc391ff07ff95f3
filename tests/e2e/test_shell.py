"""The program's shell seen from outside: the start-up question, the window or full screen, the
playfield on screen, and the ways out."""

import math
import os
import re
import unittest

from harness import Game, XServer, close_to

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def window_title():
    with open(os.path.join(ROOT, "app", "title.h")) as header:
        return re.search(r'WINDOW_TITLE = "([^"]*)"', header.read()).group(1)


TITLE = window_title()
QUESTION = "Start FullScreen?"
DARK_BLUE = (0, 0, 77)
BLACK = (0, 0, 0)
BAND_FRONT = (115, 115, 230)  # the light-blue band's front face: 0.9 of (0.5, 0.5, 1)


def project(x, y, z):
    """Where a world point lands in the 800 by 600 view, from the fixed camera at (4, -3, 7.8)
    with a 45 degree vertical field of view and an 800 / 600 aspect."""
    focal = 1.0 / math.tan(math.radians(22.5))
    depth = 7.8 - z
    ndc_x = (x - 4.0) * focal / (800.0 / 600.0) / depth
    ndc_y = (y + 3.0) * focal / depth
    return (ndc_x + 1.0) * 400.0, (1.0 - ndc_y) * 300.0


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
        """The 800 by 600 client area shows the camera's view of the playfield: the dark blue
        background between the parked balls' strip and the title, the light-blue band in front
        of the floor, and the black clear colour below the playfield between the two scores."""
        _, _, width, height, left, top = window
        self.assertEqual((width, height), (800, 600))
        shot = self.server.screenshot(name)

        def at(x, y, z):
            px, py = project(x, y, z)
            return shot.at(left + int(px), top + int(py))

        for x in (1.0, 2.5, 4.0, 5.5, 7.0):
            self.assertTrue(close_to(at(x, -1.0, -0.5), DARK_BLUE), (x, at(x, -1.0, -0.5)))
        for x in (1.0, 4.0, 7.0):
            self.assertTrue(close_to(at(x, -5.63, 0.5), BAND_FRONT, 3), (x, at(x, -5.63, 0.5)))
        self.assertTrue(close_to(at(4.0, -6.15, 0.0), BLACK), at(4.0, -6.15, 0.0))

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


if __name__ == "__main__":
    unittest.main()
