"""Playing the Linux build: the attract screen, a one-player game started with F1, the ship, a
shot, and Esc back to the title screens."""

import subprocess
import time
import unittest

from harness import (TITLE, Game, View, XServer, playfield_problems, project, score_shown,
                     title_shown)


def is_shot_core(colour):
    # The shot's core colour (0.8, 0.9, 1.0); the additive blue glow only ever adds blue.
    r, g, b = colour
    return 195 <= r <= 215 and 220 <= g <= 240 and b >= 250


def is_player_two_ship(colour):
    # Player 2's ship is (1.0, 0.75, 0.5) in four shades: red leads, blue trails.
    r, g, b = colour
    return r >= 140 and r > g + 15 and g > b + 15


def is_player_one_ship(colour):
    # Player 1's ship is (0.5, 1.0, 0.75) in four shades: green always leads.
    r, g, b = colour
    return g >= 140 and g > r + 25 and g > b + 10


class GameTest(unittest.TestCase):
    def setUp(self):
        self.server = XServer(1024, 768)
        self.addCleanup(self.server.stop)
        self.game = Game(self.server)
        self.addCleanup(self.game.kill)
        question = self.server.wait_for_window("Start FullScreen?")
        self.server.press(question[0], "Escape")
        self.window = self.server.wait_for_window(TITLE)
        self.game.wait_exit(1.0)

    def view(self, name):
        return View(self.server.screenshot(name), self.window)

    def ship_pixels(self, view):
        # Player 1 starts at the left limit, x 45, standing on the floor at y 545.
        return view.count(0.3, -5.05, 0.6, -5.4, 0.0, is_player_one_ship)[0]

    def test_a_one_player_game_from_the_attract_screen_and_back(self):
        attract = self.view("attract")
        self.assertTrue(title_shown(attract), "no title in attract mode")
        self.assertEqual(playfield_problems(attract), [])
        self.assertTrue(score_shown(attract, 1) and score_shown(attract, 2), "no score line")
        self.assertEqual(self.ship_pixels(attract), 0)

        self.server.hold(self.window[0], "F1")
        time.sleep(0.5)
        playing = self.view("game")
        self.assertFalse(title_shown(playing), "title still shown in a game")
        self.assertGreater(self.ship_pixels(playing), 20)

        # A shot rises from the ship: look for its core in the ship's column.
        self.server.hold(self.window[0], "x")
        found = False
        deadline = time.monotonic() + 3.0
        while not found and time.monotonic() < deadline:
            view = self.view("shot")
            found = view.count(0.38, -1.0, 0.52, -4.9, 0.0, is_shot_core)[0] >= 6
        self.assertTrue(found, "no shot seen above the ship")

        self.server.hold(self.window[0], "Escape")
        time.sleep(0.5)
        back = self.view("attract-again")
        self.assertTrue(title_shown(back), "no title after Esc")

        self.server.press(self.window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0)


    def test_p_pauses_the_picture_and_the_keys_while_the_music_plays_on(self):
        self.server.hold(self.window[0], "F1")
        time.sleep(0.3)
        self.server.press(self.window[0], "p")
        time.sleep(0.3)
        paused = self.view("paused")
        self.assertFalse(title_shown(paused), "no game to pause")
        self.assertGreater(self.ship_pixels(paused), 20)
        heard = len(self.game.audio_bytes())
        # The game's keys do nothing: Esc would end the game, Right move the ship away.
        self.server.hold(self.window[0], "Escape")
        self.server.hold(self.window[0], "Right", seconds=0.4)
        # A window over the game and gone again: the frames drawn meanwhile repaint it.
        note = subprocess.Popen(["xmessage", "-geometry", "300x200+200+150", "over the game"],
                                env=self.server.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(note.wait)
        self.addCleanup(note.kill)
        self.server.wait_for_window("xmessage")
        note.kill()
        self.server.wait_for_window("xmessage", gone=True)
        time.sleep(1.0)
        later = self.server.screenshot("paused-a-second-later")
        self.assertTrue(later.pixels == paused.shot.pixels, "the paused picture changed")
        played = self.game.audio_bytes()[heard:]
        self.assertGreater(len(played), 88200, "the music stood still")
        self.assertGreater(sum(1 for byte in played if byte != 128), 10000, "the music stopped")

        # The Pause key goes on as P does; the game goes on where it stood.
        self.server.press(self.window[0], "Pause")
        time.sleep(0.3)
        going = self.view("paused-and-going-on")
        self.assertFalse(going.shot.pixels == paused.shot.pixels, "the game stood still")
        self.assertFalse(title_shown(going), "Esc ended the game while it was paused")
        self.assertGreater(self.ship_pixels(going), 20, "the ship moved while paused")
        self.assertIn("paused: P goes on", self.game.log())
        self.server.press(self.window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0)

    def player_two_pixels(self, view, x):
        # The ship's base centre at world x, standing on the floor at y 545.
        return view.count(x - 0.15, -5.05, x + 0.15, -5.4, 0.0, is_player_two_ship)[0]

    def test_a_two_player_game_answers_the_keypad(self):
        self.server.hold(self.window[0], "F2")
        time.sleep(0.4)
        start = self.view("two-players")
        self.assertFalse(title_shown(start), "title still shown in a game")
        self.assertGreater(self.ship_pixels(start), 20)
        self.assertGreater(self.player_two_pixels(start, 7.23), 20)

        # Keypad 1 walks player 2 to the left, 3 units a frame.
        self.server.hold(self.window[0], "KP_1", seconds=0.7)
        time.sleep(0.2)
        moved = self.view("player-two-moved")
        self.assertLess(self.player_two_pixels(moved, 7.23), 10)
        left = max(range(20, 70), key=lambda tenth: self.player_two_pixels(moved, tenth / 10))
        self.assertLess(left / 10, 6.9)
        self.assertGreater(left / 10, 2.0)

        self.server.press(self.window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0)


if __name__ == "__main__":
    unittest.main()
