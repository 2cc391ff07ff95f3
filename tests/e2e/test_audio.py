"""The game's music as it leaves the program: SDL's disk driver writes the real output stream to
a file, which must hold the offline render of the song byte for byte."""

import subprocess
import time
import unittest

from harness import TITLE, Game, View, XServer, offline_render

SECONDS = 10
TICKS = SECONDS * 50
STEREO_TICK_BYTES = 1764


def first_sound(data):
    """Offset of the first byte that is not silence, or len(data)."""
    for offset, byte in enumerate(data):
        if byte != 128:
            return offset
    return len(data)


class AudioTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = offline_render(TICKS)
        assert len(cls.reference) == TICKS * STEREO_TICK_BYTES

    def start(self, env=None):
        self.server = XServer(1024, 768)
        self.addCleanup(self.server.stop)
        self.game = Game(self.server, env=env)
        self.addCleanup(self.game.kill)
        question = self.server.wait_for_window("Start FullScreen?")
        self.server.press(question[0], "Escape")
        return self.server.wait_for_window(TITLE)

    def assert_plays_the_song(self):
        window = self.start()
        # Enough output for the song's first seconds after the ring's opening silence.
        needed = len(self.reference) + 4 * 32768
        deadline = time.monotonic() + 60
        while len(self.game.audio_bytes()) < needed and time.monotonic() < deadline:
            time.sleep(0.5)
        self.server.press(window[0], "F12")
        asked = time.monotonic()
        self.assertEqual(self.game.wait_exit(5.0), 0, self.game.log())
        self.assertLess(time.monotonic() - asked, 0.3 + 0.2)  # 0.2 s for xdotool's own return

        played = self.game.audio_bytes()
        self.assertGreaterEqual(len(played), needed)
        # Both begin with silence while the replay counts in; line them up at the first sound.
        start = first_sound(played) - first_sound(self.reference)
        self.assertGreaterEqual(start, 0)
        segment = played[start:start + len(self.reference)]
        if segment != self.reference:
            wrong = next(i for i, (a, b) in enumerate(zip(segment, self.reference)) if a != b)
            self.fail(f"the played song differs from the render at byte {wrong} "
                      f"({wrong / 88200:.3f} s in)")

    def test_the_game_plays_the_song_exactly_as_rendered(self):
        self.assert_plays_the_song()

    def test_the_song_plays_unbroken_while_the_other_core_is_busy(self):
        busy = subprocess.Popen(["python3", "-c", "while True: pass"])
        self.addCleanup(busy.wait)  # cleanups run last first: killed, then reaped
        self.addCleanup(busy.kill)
        self.assert_plays_the_song()

    def test_without_a_sound_driver_the_game_says_so_once_and_plays_on(self):
        window = self.start(env={"SDL_AUDIODRIVER": "no-such-driver"})
        error = self.server.wait_for_window("ERROR")
        # Frames go on behind the message: the title line keeps moving.
        first = self.server.screenshot()
        time.sleep(0.5)
        self.assertNotEqual(first.pixels, self.server.screenshot().pixels)
        self.server.press(error[0], "Return")
        self.server.wait_for_window("ERROR", gone=True)
        time.sleep(1.0)
        self.assertFalse([w for w in self.server.windows() if w[1] == "ERROR"])
        self.server.hold(window[0], "F1")
        time.sleep(0.3)
        self.assertIsNone(self.game.process.poll())
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0, self.game.log())
        self.assertEqual([line for line in self.game.log().splitlines()
                          if line.startswith("zomberquatix: no sound device: ")],
                         ["zomberquatix: no sound device: Audio target 'no-such-driver' not available"])

    def test_a_quit_ends_the_program_while_the_sound_message_is_up(self):
        quits = {
            "F12": lambda window: self.server.press(window[0], "F12"),
            "close request": lambda window: self.server.close_window(window[0]),
        }
        for name, quit in quits.items():
            with self.subTest(quit=name):
                window = self.start(env={"SDL_AUDIODRIVER": "no-such-driver"})
                self.server.wait_for_window("ERROR")
                quit(window)
                self.assertEqual(self.game.wait_exit(2.0), 0, self.game.log())
                self.server.wait_for_window("ERROR", gone=True, timeout=2.0)
                self.assertEqual(self.game.leftover_processes(), [])

    def test_a_game_killed_outright_leaves_no_frozen_window_behind(self):
        window = self.start(env={"SDL_AUDIODRIVER": "no-such-driver"})
        self.server.wait_for_window("ERROR")
        self.game.process.kill()
        self.game.process.wait()
        self.server.wait_for_window(TITLE, gone=True, timeout=2.0)
        self.server.wait_for_window("ERROR", gone=True, timeout=2.0)
        self.assertEqual(self.game.leftover_processes(), [])


if __name__ == "__main__":
    unittest.main()
