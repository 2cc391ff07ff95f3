"""The Windows build under Wine: the same questions, picture, keys and sound as the Linux build."""

import array
import math
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

from harness import (ARTIFACTS, RECORDING, RECORDING_FRAMES, TITLE, Game, View, XServer,
                     offline_render, playfield_problems, same_run, title_shown)

EXE = os.environ.get("ZQ_WINDOWS_GAME", "")
RATE = 44100
SECONDS = 10
TICKS = SECONDS * 50
FRAMES = TICKS * 882
# Wine's DirectSound plays a buffer made with the 3D flag as a sound at the listener's own
# position: each channel keeps its own samples but at 1/sqrt(2) of their level (-3 dB). An 8-bit
# sample b reaches the float device as (b - 128) / 128 / sqrt(2).
THREE_D_GAIN = 1 / math.sqrt(2)


def first_sound(data, frame_bytes, silence):
    """The first frame holding anything but the silence byte, or None."""
    offset = len(data) - len(data.lstrip(silence))
    return offset // frame_bytes if offset < len(data) else None


def as_samples(data):
    samples = array.array("f")
    samples.frombytes(data[:len(data) // 8 * 8])
    return samples


class PulseServer:
    """A PulseAudio server of the test's own on a private socket, with one null sink that takes
    float stereo at the song's rate in real time; its monitor records what the sink plays."""

    SINK = "zq_test"

    def __init__(self, scratch):
        self.scratch = tempfile.mkdtemp(prefix="pulse-", dir=scratch)
        runtime = os.path.join(self.scratch, "runtime")
        home = os.path.join(self.scratch, "home")
        os.makedirs(runtime)
        os.makedirs(home)
        socket = os.path.join(runtime, "native")
        client_config = os.path.join(self.scratch, "client.conf")
        with open(client_config, "w") as config:
            config.write("autospawn = no\n")
        # What a client needs to reach this server and no other.
        self.client_env = {"PULSE_SERVER": "unix:" + socket,
                           "PULSE_CLIENTCONFIG": client_config}
        server_env = {name: value for name, value in os.environ.items()
                      if name not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")
                      and not name.startswith("PULSE_")}
        server_env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                          XDG_CONFIG_HOME=os.path.join(home, "config"),
                          XDG_STATE_HOME=os.path.join(home, "state"),
                          PULSE_RUNTIME_PATH=os.path.join(runtime, "pulse"),
                          PULSE_STATE_PATH=os.path.join(home, "state", "pulse"))
        self.log_path = os.path.join(self.scratch, "pulseaudio.log")
        with open(self.log_path, "w") as log:
            # No start-up script: only the socket and the sink. The socket lies in a directory
            # that only this user can enter, so it takes any client that reaches it.
            self.process = subprocess.Popen(
                ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                 "--use-pid-file=no", "--log-target=stderr",
                 f"--load=module-native-protocol-unix socket={socket} auth-anonymous=1",
                 f"--load=module-null-sink sink_name={self.SINK} rate={RATE} "
                 "format=float32le channels=2"],
                env=server_env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        self.recorder = self.recording = None
        deadline = time.monotonic() + 30
        while not self.answers():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise AssertionError(f"the PulseAudio server did not start:\n{self.log()}")
            time.sleep(0.1)

    def env(self):
        return dict(os.environ, **self.client_env)

    def answers(self):
        return subprocess.run(["pactl", "info"], env=self.env(), capture_output=True,
                              timeout=10).returncode == 0

    def record(self, path):
        """Records the sink's monitor as float32le stereo frames into path until stop."""
        self.recording = path
        with open(path, "wb") as output:
            self.recorder = subprocess.Popen(
                ["parec", f"--device={self.SINK}.monitor", "--format=float32le",
                 f"--rate={RATE}", "--channels=2", "--raw", "--latency-msec=50"],
                env=self.env(), stdin=subprocess.DEVNULL, stdout=output,
                stderr=subprocess.DEVNULL)

    def recorded(self):
        with open(self.recording, "rb") as recording:
            return recording.read()

    def log(self):
        with open(self.log_path) as log:
            return log.read()

    def stop(self):
        for process in (self.recorder, self.process):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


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
        # Wine prefers a PulseAudio server when it reaches one: by default it reaches none (a
        # socket that is not there, and no starting of a server of its own), so it plays
        # through ALSA. The sound test gives it a server of its own.
        no_pulse_config = os.path.join(cls.scratch, "no-pulse.conf")
        with open(no_pulse_config, "w") as config:
            config.write("autospawn = no\n")
        cls.no_pulse = {"PULSE_SERVER": "unix:" + os.path.join(cls.scratch, "no-pulse-server"),
                        "PULSE_CLIENTCONFIG": no_pulse_config}
        # No Mono or Gecko installers, no debug chatter: a bare Windows for one program.
        cls.wine_env = dict(cls.no_pulse, WINEPREFIX=cls.prefix, WINEDEBUG="-all",
                            WINEDLLOVERRIDES="mscoree,mshtml=", HOME=cls.home)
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

    def end_wine_session(self):
        environment = dict(os.environ, **self.wine_env)
        subprocess.run(["wineserver", "-k"], env=environment, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=environment, capture_output=True, timeout=60)

    def start(self, env=None, args=(), size=(1024, 768)):
        self.server = XServer(*size)
        self.addCleanup(self.server.stop)
        if os.path.exists(self.captured):
            os.remove(self.captured)
        self.game = Game(self.server, ["wine", EXE, *args], dict(self.wine_env, **(env or {})))
        self.addCleanup(self.game.kill)
        return self.server.wait_for_window("Start FullScreen?", timeout=60)

    def test_a_recording_made_on_linux_replays_in_step(self):
        # A two-player game of about 85 seconds, played and recorded by the Linux build.
        question = self.start(args=["--replay", "Z:" + RECORDING.replace("/", "\\")])
        self.server.press(question[0], "n")
        window = self.server.wait_for_window(TITLE, timeout=30)
        # Three separate presses: the game sees a key's release before the next press.
        for _ in range(3):
            self.server.hold(window[0], "f")
            time.sleep(0.15)
        deadline = time.monotonic() + 120
        while "the game goes on live" not in self.game.log() and time.monotonic() < deadline:
            time.sleep(0.5)
        log = self.game.log()
        self.assertIn("at 8x", log)
        self.assertIn(f"the recording ends at frame {RECORDING_FRAMES}", log)
        self.assertNotIn("out of step", log)
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(10.0), 0, self.game.log())

    def test_the_linux_build_hosts_and_the_windows_build_joins(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        host_recording = os.path.join(self.scratch, "host.zqr")
        join_recording = os.path.join(self.scratch, "join.zqr")
        for old in (host_recording, join_recording):
            if os.path.exists(old):
                os.remove(old)
        linux_server = XServer(1024, 768)
        self.addCleanup(linux_server.stop)
        host = Game(linux_server, args=("--host", str(port), "--record", host_recording))
        self.addCleanup(host.kill)
        question = linux_server.wait_for_window("Start FullScreen?")
        linux_server.press(question[0], "Escape")
        host_window = linux_server.wait_for_window(TITLE)

        question = self.start(args=["--join", f"127.0.0.1:{port}", "--record",
                                    "Z:" + join_recording.replace("/", "\\")])
        self.server.press(question[0], "n")
        join_window = self.server.wait_for_window(TITLE, timeout=30)
        deadline = time.monotonic() + 30
        while "connected to" not in host.log() + self.game.log():
            self.assertLess(time.monotonic(), deadline, host.log() + self.game.log())
            time.sleep(0.1)
        time.sleep(1.0)
        self.server.hold(join_window[0], "F2")
        time.sleep(0.5)
        linux_server.hold(host_window[0], "Right", seconds=0.6)
        self.server.hold(join_window[0], "Left", seconds=0.6)
        linux_server.hold(host_window[0], "x")
        self.server.hold(join_window[0], "x")
        time.sleep(1.5)
        self.server.press(join_window[0], "F12")
        self.assertEqual(self.game.wait_exit(10.0), 0, self.game.log())
        box = linux_server.wait_for_window("NETWORK", timeout=10)
        linux_server.press(box[0], "Return")
        linux_server.wait_for_window("NETWORK", gone=True)
        linux_server.press(host_window[0], "F12")
        self.assertEqual(host.wait_exit(10.0), 0, host.log())
        self.assertNotIn("out of step", host.log() + self.game.log())

        # Both recordings are the same run, as far as the shorter one goes, and replay in step.
        join_lines = same_run(self, host_recording, join_recording)
        self.assertRegex("\n".join(join_lines), r"\n\d+ 0x61 1\n")  # the joiner's Left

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

    def test_the_song_reaches_the_sound_server_as_rendered(self):
        reference = offline_render(TICKS)
        self.assertEqual(len(reference), FRAMES * 2)
        song_start = first_sound(reference, 2, b"\x80")
        pulse = PulseServer(self.scratch)
        self.addCleanup(pulse.stop)
        pulse.record(os.path.join(pulse.scratch, "played.raw"))

        # Wine's sound threads share the two cores with the frames that the game draws in
        # software, and now and then they are late: with the 25 ms or so of sound that Wine's stream
        # keeps queued by default, the server then plays 5 or 10 ms of silence and the song goes
        # on from a later point. Asked for 100 ms of latency, the server keeps some 65 ms queued,
        # which outlasts such a delay even with the other core busy; what Wine plays is the same.
        question = self.start(dict(pulse.client_env, PULSE_LATENCY_MSEC="100"))
        self.server.press(question[0], "n")
        window = self.server.wait_for_window(TITLE, timeout=30)
        # The sink plays in real time: wait for the song's first seconds and half a second more,
        # or for half a minute of nothing but silence.
        shown = time.monotonic()
        while time.monotonic() < shown + 90:
            played = pulse.recorded()
            start = first_sound(played, 8, b"\0")
            if start is None and time.monotonic() > shown + 30:
                break
            if start is not None and len(played) // 8 >= start + FRAMES + RATE // 2:
                break
            time.sleep(0.5)
        self.assertFalse([w for w in self.server.windows() if w[1] == "ERROR"])
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(10.0), 0, self.game.log())
        pulse.stop()

        played = as_samples(pulse.recorded())
        start = first_sound(played.tobytes(), 8, b"\0")
        if start is None:
            self.fail(f"only silence reached the sound server ({len(played) / 2 / RATE:.1f} s "
                      "recorded)")
        # Both begin with silence while the replay counts in; line them up at the first sound.
        start -= song_start
        self.assertGreaterEqual(start, 0, "the recording begins inside the song")
        self.assertGreaterEqual(len(played) // 2, start + FRAMES,
                                f"only {(len(played) // 2 - start) / RATE:.2f} s of the song "
                                "were recorded")
        # Every sample, scaled back to the 8-bit steps, lands on the rendered one.
        steps_per_unit = 128 / THREE_D_GAIN
        for index in range(start * 2, (start + FRAMES) * 2):
            heard = played[index] * steps_per_unit
            expected = reference[index - start * 2] - 128
            if round(heard) != expected:
                frame = index // 2 - start
                channel = ("left", "right")[index % 2]
                kept = os.path.join(ARTIFACTS, "windows-played.raw")
                shutil.copyfile(pulse.recording, kept)
                self.fail(f"the played sound differs from the render at frame {frame} "
                          f"({frame / RATE:.3f} s into the song), {channel} channel: "
                          f"{heard:.4f} steps where the render has {expected} (the recording, "
                          f"float32le stereo at {RATE} Hz, is kept as {kept})")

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

    def test_alt_enter_switches_to_full_screen_and_back_to_the_window(self):
        # A Wine session goes on from one test to the next and keeps the size of the display it
        # began on; this test's display is smaller than the others', so it has a session of its
        # own, as a player's Wine begins on the display it runs on.
        self.end_wine_session()
        self.addCleanup(self.end_wine_session)
        question = self.start(size=(800, 600))
        self.server.press(question[0], "n")
        window = self.server.wait_for_window(TITLE, timeout=30)
        # Wine keeps the framed window inside the screen.
        windowed = window[2:]
        self.assertNotEqual(windowed, (800, 600, 0, 0))
        for place, name in (((800, 600, 0, 0), "windows-switched-full-screen"),
                            (windowed, "windows-switched-back")):
            with self.subTest(name):
                self.server.press(window[0], "alt+Return")
                deadline = time.monotonic() + 10.0
                while self.server.wait_for_window(TITLE)[2:] != place:
                    self.assertLess(time.monotonic(), deadline, self.server.wait_for_window(TITLE))
                    time.sleep(0.2)
                time.sleep(0.5)
                # Frames go on being drawn: the attract mode moves.
                first = self.server.screenshot()
                time.sleep(0.5)
                shot = self.server.screenshot(name)
                self.assertNotEqual(first.pixels, shot.pixels)
                if place == (800, 600, 0, 0):
                    view = View(shot, self.server.wait_for_window(TITLE))
                    self.assertEqual(playfield_problems(view), [])
                    self.assertTrue(title_shown(view), "no title in full screen")
        self.assertFalse([w for w in self.server.windows() if w[1] in ("ERROR", "Open GL")])
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(10.0), 0, self.game.log())

    def test_m_turns_the_music_off_and_on_again(self):
        question = self.start()
        self.server.press(question[0], "n")
        window = self.server.wait_for_window(TITLE, timeout=30)

        def played():
            # The sound server makes the file when the game first plays into it.
            try:
                with open(self.captured, "rb") as device:
                    return device.read()
            except FileNotFoundError:
                return b""

        deadline = time.monotonic() + 30
        while sum(1 for byte in played() if byte != 0) < 10000:
            self.assertLess(time.monotonic(), deadline, "no music reached the device")
            time.sleep(0.5)
        # Where the device stood just before each M (Wine writes ahead of what it plays, so
        # later the change may already be there); half of each stretch after it is long past
        # the sound already queued at the press.
        marks = []
        for _ in range(2):
            marks.append(len(played()))
            self.server.press(window[0], "m")
            time.sleep(2.5)
        marks.append(len(played()))
        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(10.0), 0, self.game.log())
        sound = played()
        off = sound[(marks[0] + marks[1]) // 2:marks[1]]
        on = sound[(marks[1] + marks[2]) // 2:marks[2]]
        self.assertGreater(len(off), 10000)
        self.assertEqual(set(off), {0}, "the music played on after M")
        self.assertGreater(sum(1 for byte in on if byte != 0), len(on) // 10,
                           "the music stayed off after M again")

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

    def test_a_pad_through_xinput_starts_moves_and_ends_a_game(self):
        # The game looks for XInput beside itself first: a copy of the game with a scripted
        # XInput next to it, which Wine is told to prefer to its own.
        folder = os.path.join(self.scratch, "pad")
        os.makedirs(folder, exist_ok=True)
        game = os.path.join(folder, "zomberquatix.exe")
        shutil.copy(EXE, game)
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_xinput.c")
        subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", "-shared", "-o",
                        os.path.join(folder, "xinput1_4.dll"), source], check=True)
        buttons = os.path.join(folder, "buttons")

        def hold(mask):
            with open(buttons + ".new", "w") as pad:
                pad.write(f"{mask:04x}\n")
            os.replace(buttons + ".new", buttons)

        hold(0)
        self.server = XServer(1024, 768)
        self.addCleanup(self.server.stop)
        env = dict(self.wine_env, WINEDLLOVERRIDES="mscoree,mshtml=;xinput1_4=n,b",
                   ZQ_FAKE_PAD="Z:" + buttons.replace("/", "\\"))
        self.game = Game(self.server, ["wine", game], env)
        self.addCleanup(self.game.kill)
        question = self.server.wait_for_window("Start FullScreen?", timeout=60)
        self.server.press(question[0], "n")
        window = self.server.wait_for_window(TITLE, timeout=30)
        self.game.wait_exit(1.5)
        self.assertTrue(title_shown(View(self.server.screenshot(), window)))

        def player_one_at_start():
            view = View(self.server.screenshot("windows-pad-game"), window)
            return view.count(0.3, -5.05, 0.6, -5.4, 0.0, is_player_one_ship)[0]

        hold(0x0010)  # Start: a one-player game
        time.sleep(0.5)
        hold(0)
        self.assertFalse(title_shown(View(self.server.screenshot(), window)), "no game started")
        self.assertGreater(player_one_at_start(), 20)

        hold(0x0008)  # d-pad right: the ship leaves its starting place
        time.sleep(1.0)
        hold(0)
        self.assertLess(player_one_at_start(), 5)

        hold(0x0020)  # Back ends the game
        time.sleep(0.5)
        hold(0)
        self.assertTrue(title_shown(View(self.server.screenshot(), window)), "game not ended")

        self.server.press(window[0], "F12")
        self.assertEqual(self.game.wait_exit(10.0), 0, self.game.log())


if __name__ == "__main__":
    unittest.main()
