"""zq-module play on a terminal, as a musician runs it: a status line rewritten in place, fitted
to the terminal's width, and Ctrl+C typed at the keyboard ends it at once with the terminal as it
was."""

import fcntl
import os
import pty
import re
import select
import shutil
import struct
import tempfile
import termios
import time
import unittest

from harness import MODULE_TOOL

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def set_width(terminal, columns):
    """Sets the terminal's size, as a window resized by hand does; the kernel tells the program
    with SIGWINCH."""
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))


def read_for(terminal, seconds):
    shown = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if select.select([terminal], [], [], 0.1)[0]:
            shown += os.read(terminal, 65536)
    return shown


def status_lines(shown):
    """The status lines written in place: each starts after a carriage return and ends where the
    old line's end is cleared."""
    return [line.decode() for line in re.findall(rb"\r(step [^\r\n]*?)\x1b\[K", shown)]


class ModulePlayTerminalTest(unittest.TestCase):
    def test_ctrl_c_ends_play_and_leaves_the_terminal_as_it_was(self):
        audio = tempfile.NamedTemporaryFile(prefix="zq-play-", suffix=".raw")
        self.addCleanup(audio.close)
        pid, terminal = pty.fork()
        if pid == 0:
            os.environ.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio.name)
            os.execv(MODULE_TOOL, [MODULE_TOOL, "play", "--embedded"])
        self.addCleanup(os.close, terminal)
        settings = termios.tcgetattr(terminal)

        shown = b""
        deadline = time.monotonic() + 10
        while shown.count(b"\rstep") < 3 and time.monotonic() < deadline:
            if select.select([terminal], [], [], 0.5)[0]:
                shown += os.read(terminal, 4096)
        # The status line is written over itself: a carriage return, the line, its old end
        # cleared, and no new line until the end. (SDL's disk driver announces itself first.)
        self.assertIn(b"\rstep  0/48  row ", shown)
        status = shown[shown.index(b"\rstep"):]
        self.assertGreaterEqual(status.count(b"\r"), 3, shown)
        self.assertIn(b"\x1b[K", status)
        self.assertNotIn(b"\n", status)

        os.write(terminal, b"\x03")  # Ctrl+C, turned into SIGINT by the terminal itself
        asked = time.monotonic()
        _, status = os.waitpid(pid, 0)
        self.assertLess(time.monotonic() - asked, 0.5)
        self.assertTrue(os.WIFEXITED(status), status)
        self.assertEqual(os.WEXITSTATUS(status), 0)
        self.assertEqual(termios.tcgetattr(terminal), settings)
        rest = b""
        while select.select([terminal], [], [], 0.2)[0]:
            try:
                rest += os.read(terminal, 4096)
            except OSError:
                break
        # It leaves the cursor on a line of its own.
        self.assertTrue(rest.endswith(b"\r\n"), rest)

    def test_a_long_error_under_watch_is_shown_whole_once_and_the_status_line_fits(self):
        folder = tempfile.TemporaryDirectory(prefix="zq-watch-")
        self.addCleanup(folder.cleanup)
        song = os.path.join(folder.name, "song.txt")
        shutil.copyfile(os.path.join(SOURCE_DIR, "assets", "song", "song.txt"), song)
        with open(song) as text:
            lines = text.read().count("\n")
        audio = os.path.join(folder.name, "audio.raw")
        pid, terminal = pty.fork()
        if pid == 0:
            set_width(0, 80)
            os.environ.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio)
            os.execv(MODULE_TOOL, [MODULE_TOOL, "play", "--watch", song])
        self.addCleanup(os.close, terminal)
        shown = read_for(terminal, 1.0)
        self.assertGreaterEqual(len(status_lines(shown)), 3, shown)

        # An edit that does not compile: its message is far wider than the terminal.
        with open(song, "a") as text:
            text.write("garbage\n")
        error = (f"{song}:{lines + 1}:1: expected title, table, synth, sample, patterns or "
                 "sequence, found 'garbage'")
        shown = read_for(terminal, 1.5)
        # The whole message once, on a line of its own; the status line is then rewritten in
        # place, never scrolling, each time shortened to the 79 columns that do not wrap.
        self.assertEqual(shown.count(error.encode()), 1, shown)
        after = shown[shown.index(error.encode()) + len(error):]
        self.assertTrue(after.startswith(b"\x1b[K\r\n"), after)
        after = after[len(b"\x1b[K\r\n"):]
        self.assertNotIn(b"\n", after)
        narrow = status_lines(after)
        self.assertGreaterEqual(len(narrow), 3, after)
        for line in narrow:
            self.assertEqual(len(line), 79, line)
            self.assertTrue(line.endswith("..."), line)
            self.assertIn(f"  {song}:{lines + 1}:1:"[:20], line)

        # The window made wider: the line follows, with more of the message.
        set_width(terminal, 120)
        shown = read_for(terminal, 1.0)
        self.assertNotIn(b"\n", shown)
        wide = status_lines(shown)
        self.assertGreaterEqual(len(wide), 3, shown)
        self.assertEqual(len(wide[-1]), 119, wide[-1])
        self.assertTrue(wide[-1].endswith("..."), wide[-1])

        os.write(terminal, b"\x03")
        _, status = os.waitpid(pid, 0)
        self.assertTrue(os.WIFEXITED(status), status)
        self.assertEqual(os.WEXITSTATUS(status), 0)


if __name__ == "__main__":
    unittest.main()
