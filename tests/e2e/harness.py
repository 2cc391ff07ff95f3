"""Drives the real game executable under Xvfb the way a player does: real key presses through
the X server (xdotool), real screenshots of the screen (ImageMagick's import)."""

import os
import re
import subprocess
import tempfile
import time

GAME = os.environ.get("ZQ_GAME", "zomberquatix")
XCLOSE = os.environ.get("ZQ_XCLOSE", "zq-xclose")
ARTIFACTS = os.environ.get("ZQ_ARTIFACTS", tempfile.gettempdir())


class XServer:
    """A private Xvfb display of the given size."""

    def __init__(self, width=1024, height=768):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)

    def run(self, *command, check=True):
        return subprocess.run(command, env=self.env, check=check, capture_output=True, text=True)

    def windows(self):
        """Top-level windows as (id, name, width, height, x, y)."""
        tree = self.run("xwininfo", "-root", "-children").stdout
        found = []
        for match in re.finditer(
                r'^\s+(0x[0-9a-f]+) "(.*)": .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree, re.M):
            found.append((int(match.group(1), 16), match.group(2), int(match.group(3)),
                          int(match.group(4)), int(match.group(5)), int(match.group(6))))
        return found

    def wait_for_window(self, name, timeout=20.0, gone=False):
        """Waits until a mapped window with exactly this name appears (or, with gone, vanishes)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            matches = [w for w in self.windows() if w[1] == name and self.is_viewable(w[0])]
            if gone and not matches:
                return None
            if matches and not gone:
                return matches[0]
            time.sleep(0.1)
        raise AssertionError(f"window {name!r} {'still there' if gone else 'never appeared'}")

    def is_viewable(self, window):
        info = self.run("xwininfo", "-id", str(window), check=False).stdout
        return "IsViewable" in info

    def press(self, window, *keys):
        """Gives the window the keyboard focus, then presses and releases each key."""
        self.run("xdotool", "windowfocus", "--sync", str(window))
        self.run("xdotool", "key", "--delay", "60", *keys)

    def key_down(self, window, key):
        self.run("xdotool", "windowfocus", "--sync", str(window))
        self.run("xdotool", "keydown", key)

    def key_up(self, key):
        self.run("xdotool", "keyup", key)

    def close_window(self, window):
        self.run(XCLOSE, str(window))

    def screenshot(self, name=None):
        """The whole screen as an Image; also saved as a PNG beside the test results."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env, check=True,
                              capture_output=True).stdout
        image = Image.from_ppm(data)
        if name:
            subprocess.run(["convert", "ppm:-", os.path.join(ARTIFACTS, name + ".png")],
                           input=data, check=False)
        return image

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Image:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @staticmethod
    def from_ppm(data):
        fields = []
        position = 0
        while len(fields) < 4:
            while data[position:position + 1].isspace():
                position += 1
            if data[position:position + 1] == b"#":
                position = data.index(b"\n", position)
                continue
            start = position
            while not data[position:position + 1].isspace():
                position += 1
            fields.append(data[start:position])
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        pixels = data[position + 1:position + 1 + width * height * 3]
        return Image(width, height, pixels)

    def at(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])


def close_to(colour, expected, tolerance=2):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Game:
    """The game executable running on an X server."""

    def __init__(self, server):
        self.server = server
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen([GAME], env=server.env, stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)

    def wait_exit(self, timeout):
        """The exit code, or None if the game is still running after timeout seconds."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
