"""zq-module play on a terminal, as a musician runs it: a status line rewritten in place, and
Ctrl+C typed at the keyboard ends it at once with the terminal as it was."""

import os
import pty
import select
import tempfile
import termios
import time
import unittest

from harness import MODULE_TOOL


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


if __name__ == "__main__":
    unittest.main()
