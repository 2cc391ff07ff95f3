"""Drives the real game executable under Xvfb the way a player does: real key presses through
the X server (xdotool), real screenshots of the screen (ImageMagick's import)."""

import math
import os
import re
import subprocess
import tempfile
import time

GAME = os.environ.get("ZQ_GAME", "zomberquatix")
MODULE_TOOL = os.environ.get("ZQ_MODULE", "zq-module")
XCLOSE = os.environ.get("ZQ_XCLOSE", "zq-xclose")
ARTIFACTS = os.environ.get("ZQ_ARTIFACTS", tempfile.gettempdir())
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def window_title():
    with open(os.path.join(ROOT, "app", "title.h")) as header:
        return re.search(r'WINDOW_TITLE = "([^"]*)"', header.read()).group(1)


TITLE = window_title()

# A two-player game of about 85 seconds, played and recorded by the Linux build, which every
# build must replay in step, and its last frame.
RECORDING = os.path.join(ROOT, "tests", "e2e", "recordings", "two-players.zqr")
RECORDING_FRAMES = 5121


def same_run(test, host_recording, join_recording):
    """Checks that two machines' recordings of one network game both replay in step in zq-sim
    and are the same run as far as the shorter goes (the joiner's, when it leaves first; of two
    saved while the game goes on, either); returns the shorter's lines without its end line."""
    simulator = os.environ.get("ZQ_SIM", "zq-sim")
    for recording in (host_recording, join_recording):
        replay = subprocess.run([simulator, "--replay", recording], capture_output=True,
                                text=True)
        test.assertEqual(replay.returncode, 0, replay.stderr)
    kept = []
    for recording in (host_recording, join_recording):
        with open(recording) as text:
            kept.append([line for line in text.read().splitlines() if not line.startswith("end")])
    shorter = min(kept, key=len)
    test.assertGreater(len(shorter), 10)
    for lines in kept:
        test.assertEqual(lines[:len(shorter)], shorter)
    return shorter


def offline_render(ticks, module="--embedded"):
    """The song's first ticks as the game mixes them, 8-bit unsigned stereo frames, from
    zq-module on its standard output."""
    return subprocess.run([MODULE_TOOL, "render", module, "--ticks", str(ticks), "--raw", "-"],
                          check=True, capture_output=True).stdout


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

    def hold(self, window, key, seconds=0.15):
        """Holds a key down for a while: the game reads the keys once a frame, so a tap shorter
        than a frame can pass unseen, as it would for a player."""
        self.key_down(window, key)
        time.sleep(seconds)
        self.key_up(key)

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
    """The game executable running on an X server (by default the Linux build; a command such
    as ["wine", "zomberquatix.exe"] runs another)."""

    def __init__(self, server, command=None, env=None, args=()):
        self.server = server
        self.output = tempfile.TemporaryFile()
        environment = dict(server.env)
        if command is None:
            # The Linux build plays its music into a file through SDL's disk driver, unless the
            # test chooses another driver.
            self.audio = tempfile.NamedTemporaryFile(prefix="zq-audio-", suffix=".raw")
            environment.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=self.audio.name)
        environment.update(env or {})
        self.process = subprocess.Popen(command or [GAME, *args], env=environment,
                                        stdin=subprocess.DEVNULL, stdout=self.output,
                                        stderr=subprocess.STDOUT)

    def audio_bytes(self):
        """What the game has played so far, as SDL's disk driver wrote it."""
        with open(self.audio.name, "rb") as played:
            return played.read()

    def wait_exit(self, timeout):
        """The exit code, or None if the game is still running after timeout seconds."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def leftover_processes(self, timeout=2.0):
        """Processes of the game's executable other than the game itself (a message box's
        helper, say) still alive after timeout seconds, as a list of process numbers."""
        executable = os.path.realpath(self.process.args[0] if isinstance(self.process.args, list)
                                      else self.process.args)
        deadline = time.monotonic() + timeout
        while True:
            found = []
            for entry in os.listdir("/proc"):
                if not entry.isdigit() or int(entry) == self.process.pid:
                    continue
                try:
                    if os.readlink(f"/proc/{entry}/exe") == executable:
                        with open(f"/proc/{entry}/stat") as stat:
                            if stat.read().rsplit(")", 1)[1].split()[0] != "Z":
                                found.append(int(entry))
                except OSError:
                    pass
            if not found or time.monotonic() >= deadline:
                return found
            time.sleep(0.1)

    def kill(self):
        """Ends the game if it still runs and lets go of its files; the last thing a test does."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()
        if hasattr(self, "audio"):
            self.audio.close()


def project(x, y, z):
    """Where a world point lands in the 800 by 600 view, from the fixed camera at (4, -3, 7.8)
    with a 45 degree vertical field of view and an 800 / 600 aspect."""
    focal = 1.0 / math.tan(math.radians(22.5))
    depth = 7.8 - z
    ndc_x = (x - 4.0) * focal / (800.0 / 600.0) / depth
    ndc_y = (y + 3.0) * focal / depth
    return (ndc_x + 1.0) * 400.0, (1.0 - ndc_y) * 300.0


class View:
    """A screenshot seen through the game window: pixels by world position."""

    def __init__(self, shot, window):
        self.shot = shot
        self.left, self.top = window[4], window[5]

    def pixel(self, x, y):
        return self.shot.at(self.left + int(x), self.top + int(y))

    def at(self, x, y, z):
        px, py = project(x, y, z)
        return self.pixel(px, py)

    def count(self, x0, y0, x1, y1, z, test):
        """How many pixels of the world rectangle (x0, y0)-(x1, y1) at depth z pass the test,
        and how many there are."""
        left, top = project(x0, y0, z)
        right, bottom = project(x1, y1, z)
        passed = total = 0
        for py in range(int(top), int(bottom)):
            for px in range(int(left), int(right)):
                total += 1
                passed += bool(test(self.pixel(px, py)))
        return passed, total


DARK_BLUE = (0, 0, 77)
BLACK = (0, 0, 0)
BAND_FRONT = (115, 115, 230)  # the light-blue band's front face: 0.9 of (0.5, 0.5, 1)


def is_glyph_grey(colour):
    r, g, b = colour
    return r == g == b and r >= 0x63


def title_shown(view):
    """The white title line floats at depth 2 in front of the playfield."""
    passed, total = view.count(1.6, -1.8, 6.4, -2.2, 2.0, is_glyph_grey)
    return passed > total // 10


def score_shown(view, player):
    """Player 1's or 2's score line, at the bottom left or right, in the grey of the font."""
    x = 0.05 if player == 1 else 5.85
    passed, total = view.count(x, -5.98, x + 1.65, -6.22, 0.0, is_glyph_grey)
    return passed > total // 5


def playfield_problems(view):
    """What is wrong with the picture of the playfield, as a list (empty when it is right): the
    dark blue background between the parked balls' strip and the title, the light-blue band in
    front of the floor, and the black clear colour below it between the scores."""
    problems = []
    for x in (1.0, 2.5, 4.0, 5.5, 7.0):
        if not close_to(view.at(x, -1.0, -0.5), DARK_BLUE):
            problems.append(("background", x, view.at(x, -1.0, -0.5)))
    for x in (1.0, 4.0, 7.0):
        if not close_to(view.at(x, -5.63, 0.5), BAND_FRONT, 3):
            problems.append(("band", x, view.at(x, -5.63, 0.5)))
    if not close_to(view.at(4.0, -6.15, 0.0), BLACK):
        problems.append(("below", view.at(4.0, -6.15, 0.0)))
    return problems
