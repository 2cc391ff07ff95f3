"""The game's music as it leaves the program: SDL's disk driver writes the real output stream to
a file, which must hold the offline render of the song byte for byte."""

import math
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import ROOT, TITLE, Game, View, XServer, offline_render

SONG_COMPILER = os.environ.get("ZQ_SONGC", "zq-songc")
SECONDS = 10
TICKS = SECONDS * 50
STEREO_TICK_BYTES = 1764
SECOND = 50 * STEREO_TICK_BYTES
# Long enough for the music keys' test: the opening silence, the song's first seconds and four
# keys two seconds apart.
LONG_TICKS = 20 * 50
# How long a change of the mix takes to reach the device: the ring's 32,768 bytes, the device's
# own buffer, and room to spare.
RING_DELAY = SECOND * 6 // 10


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

    def start(self, env=None, args=()):
        self.server = XServer(1024, 768)
        self.addCleanup(self.server.stop)
        self.game = Game(self.server, env=env, args=args)
        self.addCleanup(self.game.kill)
        question = self.server.wait_for_window("Start FullScreen?")
        self.server.press(question[0], "Escape")
        return self.server.wait_for_window(TITLE)

    def assert_plays_the_song(self, reference=None, args=()):
        reference = reference or self.reference
        window = self.start(args=args)
        # Enough output for the song's first seconds after the ring's opening silence.
        needed = len(reference) + 4 * 32768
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
        start = first_sound(played) - first_sound(reference)
        self.assertGreaterEqual(start, 0)
        segment = played[start:start + len(reference)]
        if segment != reference:
            wrong = next(i for i, (a, b) in enumerate(zip(segment, reference)) if a != b)
            self.fail(f"the played song differs from the render at byte {wrong} "
                      f"({wrong / 88200:.3f} s in)")

    def test_the_game_plays_the_song_exactly_as_rendered(self):
        self.assert_plays_the_song()

    def test_the_song_plays_unbroken_while_the_other_core_is_busy(self):
        busy = subprocess.Popen(["python3", "-c", "while True: pass"])
        self.addCleanup(busy.wait)  # cleanups run last first: killed, then reaped
        self.addCleanup(busy.kill)
        self.assert_plays_the_song()

    def test_a_song_given_on_the_command_line_plays_exactly_as_rendered(self):
        # The game's own song with a softer bass wave: a different song, compiled to a module.
        scratch = tempfile.mkdtemp(prefix="zq-song-")
        self.addCleanup(shutil.rmtree, scratch)
        with open(os.path.join(ROOT, "assets", "song", "song.txt")) as original:
            text = original.read()
        changed = text.replace("table bass_saw      = saw period 32 amplitude 120",
                               "table bass_saw      = saw period 32 amplitude 90")
        self.assertNotEqual(changed, text)
        source = os.path.join(scratch, "variant.txt")
        module = os.path.join(scratch, "variant.qx")
        with open(source, "w") as variant:
            variant.write(changed)
        subprocess.run([SONG_COMPILER, source, "-o", module], check=True)
        reference = offline_render(TICKS, module)
        self.assertNotEqual(reference, self.reference)
        self.assert_plays_the_song(reference, args=("--song", module))

    def test_m_and_the_volume_keys_change_the_music_and_the_song_goes_on_where_it_got_to(self):
        reference = offline_render(LONG_TICKS)
        window = self.start()
        # The song's first two seconds, after the ring's opening silence.
        deadline = time.monotonic() + 30
        while len(self.game.audio_bytes()) < 4 * 32768 + 2 * SECOND and \
                time.monotonic() < deadline:
            time.sleep(0.2)
        # Where the stream the device has played stands just before each key.
        marks = []
        for keys in (["m"], ["m"], ["KP_Subtract", "minus"], ["KP_Add", "equal"]):
            marks.append(len(self.game.audio_bytes()))
            self.server.press(window[0], *keys)
            time.sleep(2.0)
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(5.0), 0, self.game.log())
        played = self.game.audio_bytes()

        start = first_sound(played) - first_sound(reference)
        self.assertGreater(start, 0)
        self.assertGreaterEqual(len(reference), len(played) - start, "the render is too short")
        song = reference[:len(played) - start]
        heard = played[start:]
        # The sound mixed before a key still plays after it for as long as the ring holds.
        marks = [mark - start for mark in marks]
        settled = [mark + RING_DELAY for mark in marks]

        def same(first, last):
            return heard[first:last] == song[first:last]

        self.assertTrue(same(0, marks[0]), "the song before M")
        self.assertEqual(set(heard[settled[0]:marks[1]]), {128}, "M left sound on")
        self.assertNotEqual(set(song[settled[0]:marks[1]]), {128}, "the song itself was silent")
        # On again, the song goes on where the mixer has got to, byte for byte.
        self.assertTrue(same(settled[1], marks[2]), "the song after M again")
        # Two steps down: 6 dB quieter, nothing louder and no sign turned.
        quieter, loud = heard[settled[2]:marks[3]], song[settled[2]:marks[3]]
        self.assertTrue(all(abs(q - 128) <= abs(s - 128) and (q - 128) * (s - 128) >= 0
                            for q, s in zip(quieter, loud)))
        ratio = sum((q - 128) ** 2 for q in quieter) / sum((s - 128) ** 2 for s in loud)
        self.assertAlmostEqual(10 * math.log10(ratio), -6.0, delta=1.0)
        # Two steps up again: the song as rendered.
        self.assertTrue(same(settled[3], len(heard)), "the song back at its loudest")
        self.assertIn("zomberquatix: music off", self.game.log())

    def test_a_song_file_that_is_no_module_is_told_and_the_game_plays_on(self):
        scratch = tempfile.mkdtemp(prefix="zq-song-")
        self.addCleanup(shutil.rmtree, scratch)
        notes = os.path.join(scratch, "notes.txt")
        with open(notes, "w") as text:
            text.write("my shopping list\n")
        window = self.start(args=("--song", notes))
        error = self.server.wait_for_window("ERROR")
        self.server.press(error[0], "Return")
        self.server.wait_for_window("ERROR", gone=True)
        self.server.hold(window[0], "F1")
        time.sleep(0.3)
        self.assertIsNone(self.game.process.poll())
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(2.0), 0, self.game.log())
        # The terminal names the place where the text stops being a song.
        self.assertIn(f"zomberquatix: {notes}:1:1: ", self.game.log())
        # Nothing reached the sound device but the silence of no music.
        self.assertEqual(set(self.game.audio_bytes()) - {128}, set())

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
