"""The Windows build under Wine: the same questions, picture and keys as the Linux build."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import TITLE, Game, View, XServer, playfield_problems, title_shown

EXE = os.environ.get("ZQ_WINDOWS_GAME", "")


def is_player_one_ship(colour):
    r, g, b = colour
    return g >= 140 and g > r + 25 and g > b + 10


class WindowsBuildTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(EXE):
            raise AssertionError(f"no Windows executable at {EXE!r}")
        cls.scratch = tempfile.mkdtemp(prefix="zq-wine-")
        cls.prefix = os.path.join(cls.scratch, "prefix")
        # A throwaway ALSA set-up in a home of the tests' own: the default device writes what it
        # plays to a file through the null device, so Wine's DirectSound has a device to open.
        cls.home = os.path.join(cls.scratch, "home")
        os.makedirs(cls.home)
        cls.captured = os.path.join(cls.scratch, "played.raw")
        with open(os.path.join(cls.home, ".asoundrc"), "w") as config:
            config.write('pcm.!default {\n  type file\n  slave.pcm "null"\n'
                         f'  file "{cls.captured}"\n  format "raw"\n}}\n')
        # And one where the default device does not exist at all.
        cls.silent_home = os.path.join(cls.scratch, "silent-home")
        os.makedirs(cls.silent_home)
        with open(os.path.join(cls.silent_home, ".asoundrc"), "w") as config:
            config.write("pcm.!default {\n  type hw\n  card 99\n}\n")
        # No Mono or Gecko installers, no debug chatter: a bare Windows for one program.
        cls.wine_env = {"WINEPREFIX": cls.prefix, "WINEDEBUG": "-all",
                        "WINEDLLOVERRIDES": "mscoree,mshtml=", "HOME": cls.home}
        server = XServer(1024, 768)
        try:
            subprocess.run(["wineboot", "-i"], env=dict(server.env, **cls.wine_env), check=True,
                           capture_output=True, timeout=300)
        finally:
            server.stop()

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, **cls.wine_env),
                       capture_output=True)
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def start(self, env=None):
        self.server = XServer(1024, 768)
        self.addCleanup(self.server.stop)
        if os.path.exists(self.captured):
            os.remove(self.captured)
        self.game = Game(self.server, ["wine", EXE], dict(self.wine_env, **(env or {})))
        self.addCleanup(self.game.kill)
        return self.server.wait_for_window("Start FullScreen?", timeout=60)

    def test_answering_no_plays_in_a_window_and_f12_quits(self):
        question = self.start()
        # A Yes/No box takes its answer from the button's letter.
        self.server.press(question[0], "n")
        window = self.server.wait_for_window(TITLE, timeout=30)
        self.assertEqual(window[2:4], (800, 600))
        self.game.wait_exit(1.5)
        attract = View(self.server.screenshot("windows-attract"), window)
        self.assertEqual(playfield_problems(attract), [])
        self.assertTrue(title_shown(attract), "no title in attract mode")

        self.server.hold(window[0], "F1")
        time.sleep(0.5)
        game = View(self.server.screenshot("windows-game"), window)
        self.assertFalse(title_shown(game), "title still shown in a game")
        self.assertGreater(game.count(0.3, -5.05, 0.6, -5.4, 0.0, is_player_one_ship)[0], 20)

        # DirectSound opened the device and the song reached it: after its opening silence the
        # device's stream carries sound.
        time.sleep(3.0)
        self.assertFalse([w for w in self.server.windows() if w[1] == "ERROR"])
        with open(self.captured, "rb") as played:
            self.assertGreater(sum(1 for byte in played.read() if byte != 0), 10000)

        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(10.0), 0, self.game.log())

    def test_without_a_sound_device_the_game_says_so_once_and_plays_on(self):
        question = self.start({"HOME": self.silent_home})
        self.server.press(question[0], "n")
        window = self.server.wait_for_window(TITLE, timeout=30)
        error = self.server.wait_for_window("ERROR", timeout=30)
        self.server.press(error[0], "Return")
        self.server.wait_for_window("ERROR", gone=True)
        time.sleep(1.0)
        self.assertFalse([w for w in self.server.windows() if w[1] == "ERROR"])
        self.server.hold(window[0], "F1")
        time.sleep(0.5)
        game = View(self.server.screenshot("windows-silent-game"), window)
        self.assertGreater(game.count(0.3, -5.05, 0.6, -5.4, 0.0, is_player_one_ship)[0], 20)
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(10.0), 0, self.game.log())

    def test_a_refused_full_screen_mode_falls_back_to_a_window(self):
        question = self.start()
        self.server.press(question[0], "y")
        fallback = self.server.wait_for_window("Open GL", timeout=30)
        self.server.press(fallback[0], "y")
        window = self.server.wait_for_window(TITLE, timeout=30)
        self.game.wait_exit(1.0)
        self.assertEqual(playfield_problems(View(self.server.screenshot("windows-fallback"),
                                                 window)), [])
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(10.0), 0, self.game.log())


if __name__ == "__main__":
    unittest.main()
