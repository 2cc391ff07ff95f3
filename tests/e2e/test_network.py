"""Network play between two real game processes on the loopback address, each on a display of its
own, through a small UDP relay in the test that delays, drops, duplicates and reorders datagrams
(the kernel here has no network emulation): keys typed into each machine, and both recordings the
same run; the other player killed; another protocol version; a host that nobody joins."""

import heapq
import os
import random
import re
import socket
import tempfile
import threading
import time
import unittest

from harness import TITLE, Game, View, XServer, is_glyph_grey, same_run



class Relay:
    """Forwards datagrams between a joiner and the host on 127.0.0.1, each one late by a random
    delay (so some overtake others), some dropped and some twice. `rewrite` may change what the
    joiner sends."""

    def __init__(self, host_port, seed, delay=(0.03, 0.07), loss=0.05, duplicate=0.03,
                 rewrite=None):
        self.random = random.Random(seed)
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.settimeout(0.005)
        self.port = self.socket.getsockname()[1]
        self.host = ("127.0.0.1", host_port)
        self.joiner = None
        self.delay, self.loss, self.duplicate, self.rewrite = delay, loss, duplicate, rewrite
        self.queue = []
        self.count = 0
        self.stopping = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        # Bounded by the test: at most ten minutes, whatever happens.
        deadline = time.monotonic() + 600
        while not self.stopping and time.monotonic() < deadline:
            try:
                data, sender = self.socket.recvfrom(2048)
            except socket.timeout:
                data = None
            if data is not None:
                if sender == self.host:
                    target = self.joiner
                else:
                    self.joiner = sender
                    target = self.host
                    if self.rewrite:
                        data = self.rewrite(data)
                if target is not None and self.random.random() >= self.loss:
                    copies = 2 if self.random.random() < self.duplicate else 1
                    for _ in range(copies):
                        due = time.monotonic() + self.random.uniform(*self.delay)
                        self.count += 1
                        heapq.heappush(self.queue, (due, self.count, target, data))
            now = time.monotonic()
            while self.queue and self.queue[0][0] <= now:
                _, _, target, data = heapq.heappop(self.queue)
                self.socket.sendto(data, target)

    def stop(self):
        self.stopping = True
        self.thread.join(5)
        self.socket.close()


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class NetworkTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zq-network-")
        self.port = free_udp_port()

    def machine(self, *args):
        """A game on a display of its own, past the start-up question."""
        server = XServer(1024, 768)
        self.addCleanup(server.stop)
        game = Game(server, args=args)
        self.addCleanup(game.kill)
        question = server.wait_for_window("Start FullScreen?")
        server.press(question[0], "Escape")
        window = server.wait_for_window(TITLE)
        return server, game, window

    def wait_for_log(self, game, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        while text not in game.log():
            if time.monotonic() > deadline:
                self.fail(f"no '{text}' in: {game.log()}")
            time.sleep(0.05)
        return time.monotonic()

    def test_two_machines_play_one_game_through_a_bad_network(self):
        host_recording = os.path.join(self.folder, "host.zqr")
        join_recording = os.path.join(self.folder, "join.zqr")
        host_server, host, host_window = self.machine("--host", str(self.port), "--record",
                                                      host_recording)
        self.wait_for_log(host, f"waiting for the other player on UDP port {self.port}")
        relay = Relay(self.port, seed=2026)
        self.addCleanup(relay.stop)
        join_server, join, join_window = self.machine("--join", f"127.0.0.1:{relay.port}",
                                                      "--record", join_recording)
        self.wait_for_log(host, "connected to")
        self.wait_for_log(join, "connected to")

        # The joiner starts a two-player game with F2, as on one keyboard; each player moves and
        # fires with their own player-1 keys.
        join_server.hold(join_window[0], "F2")
        time.sleep(0.5)
        host_server.hold(host_window[0], "Right", seconds=0.6)
        join_server.hold(join_window[0], "Left", seconds=0.6)
        for _ in range(3):
            host_server.hold(host_window[0], "x")
            join_server.hold(join_window[0], "space")
            time.sleep(0.3)
        time.sleep(1.0)
        self.wait_for_log(host, "round trip to the other player")

        join_server.press(join_window[0], "F12")
        self.assertEqual(join.wait_exit(5.0), 0, join.log())
        self.wait_for_log(host, "The other player has left the game.", timeout=5.0)
        box = host_server.wait_for_window("NETWORK")
        host_server.press(box[0], "Return")
        time.sleep(0.3)
        host_server.press(host_window[0], "F12")
        self.assertEqual(host.wait_exit(5.0), 0, host.log())
        self.assertNotIn("out of step", host.log() + join.log())

        # Both recordings are the same run, as far as the shorter one goes, and replay in step.
        join_lines = same_run(self, host_recording, join_recording)
        # The game was played: a two-player game started, and both players' keys are in it.
        text = "\n".join(join_lines)
        self.assertRegex(text, r"\n\d+ 0x71 1\n")   # F2
        self.assertRegex(text, r"\n\d+ 0x27 1\n")   # the host's Right, as player 1's
        self.assertRegex(text, r"\n\d+ 0x61 1\n")   # the joiner's Left, as player 2's keypad 1

    def test_p_on_either_machine_pauses_both_and_either_goes_on(self):
        host_recording = os.path.join(self.folder, "host.zqr")
        join_recording = os.path.join(self.folder, "join.zqr")
        host_server, host, host_window = self.machine("--host", str(self.port), "--record",
                                                      host_recording)
        relay = Relay(self.port, seed=7)
        self.addCleanup(relay.stop)
        join_server, join, join_window = self.machine("--join", f"127.0.0.1:{relay.port}",
                                                      "--record", join_recording)
        connected = self.wait_for_log(join, "connected to")
        self.wait_for_log(host, "connected to")
        join_server.hold(join_window[0], "F2")
        time.sleep(0.5)
        join_server.hold(join_window[0], "Left", seconds=0.6)
        time.sleep(1.0)

        # The joiner pauses: both machines stop after the same frame, and stay there.
        join_server.press(join_window[0], "p")
        paused_at = time.monotonic()
        for game in (host, join):
            self.wait_for_log(game, "paused after frame", timeout=3.0)
        frames = [re.findall(r"paused after frame (\d+)", game.log()) for game in (host, join)]
        self.assertEqual(frames[0], frames[1])
        self.assertEqual(len(frames[0]), 1)
        # The game keys do nothing meanwhile: the host's Right would move its ship.
        host_server.hold(host_window[0], "Right", seconds=0.5)
        pictures = [server.screenshot() for server in (host_server, join_server)]
        time.sleep(3.5)  # longer than the silence after which the other counts as gone
        for server, picture in zip((host_server, join_server), pictures):
            self.assertTrue(server.screenshot().pixels == picture.pixels, "a paused game moved")
        self.assertNotIn("left the game", host.log() + join.log())

        # The host goes on, for both.
        host_server.press(host_window[0], "p")
        went_on = time.monotonic()
        for game in (host, join):
            self.wait_for_log(game, "the game goes on", timeout=3.0)
        for _ in range(3):
            host_server.hold(host_window[0], "x")
            time.sleep(0.8)
        join_server.press(join_window[0], "F12")
        self.assertEqual(join.wait_exit(5.0), 0, join.log())
        ended = time.monotonic()
        self.wait_for_log(host, "The other player has left the game.", timeout=5.0)
        host_server.press(host_server.wait_for_window("NETWORK")[0], "Return")
        time.sleep(0.3)
        host_server.press(host_window[0], "F12")
        self.assertEqual(host.wait_exit(5.0), 0, host.log())
        self.assertNotIn("out of step", host.log() + join.log())

        # The recordings are the same run and replay in step; they hold the frames played, at
        # about 66 a second, and none for the seconds paused.
        join_lines = same_run(self, host_recording, join_recording)
        last_frame = max(int(line.split()[1] if line.startswith("check") else line.split()[0])
                         for line in join_lines[1:])
        played = (ended - connected) - (went_on - paused_at)
        self.assertGreater(last_frame, int(frames[0][0]))
        self.assertLess(last_frame, (played + 1.0) * 67)
        self.assertNotRegex("\n".join(join_lines), r"\n\d+ 0x27 1\n")  # the Right held paused

    def test_a_killed_peer_is_told_within_four_seconds_and_the_game_goes_on(self):
        host_server, host, host_window = self.machine("--host", str(self.port))
        join_server, join, join_window = self.machine("--join", f"[::1]:{self.port}")
        self.wait_for_log(host, "connected to")
        join.kill()
        killed = time.monotonic()
        told = self.wait_for_log(host, "The other player has left the game.", timeout=6.0)
        self.assertLess(told - killed, 4.0)
        # The frames go on behind the box: the attract mode's balls move.
        first = View(host_server.screenshot(), host_window)
        time.sleep(0.5)
        second = View(host_server.screenshot(), host_window)
        moved = sum(first.pixel(x, y) != second.pixel(x, y) for y in range(0, 600, 4)
                    for x in range(0, 800, 4))
        self.assertGreater(moved, 20, "the host stopped drawing")
        host_server.press(host_window[0], "F12")
        box = [w for w in host_server.windows() if w[1] == "NETWORK"]
        if box:
            host_server.press(box[0][0], "Return")
        self.assertEqual(host.wait_exit(5.0), 0, host.log())

    def test_another_protocol_version_is_refused_at_once(self):
        def other_protocol(data):
            # The header: "ZQNP", then the protocol version, little-endian.
            return data[:4] + (99).to_bytes(2, "little") + data[6:] if data[:4] == b"ZQNP" else data

        host_server, host, host_window = self.machine("--host", str(self.port))
        relay = Relay(self.port, seed=1, delay=(0.0, 0.001), loss=0.0, duplicate=0.0,
                      rewrite=other_protocol)
        self.addCleanup(relay.stop)
        join_server, join, join_window = self.machine("--join", f"127.0.0.1:{relay.port}")
        self.wait_for_log(host, "another version of the game")
        self.assertRegex(host.log(), r"protocol 99, rules \d+ there, protocol 2, rules \d+ here")
        self.wait_for_log(join, "another version of the game")
        # The joiner's game ends once told; the host's waits on for a player it can play with.
        box = join_server.wait_for_window("NETWORK")
        join_server.press(box[0], "Return")
        self.assertEqual(join.wait_exit(5.0), 0, join.log())
        box = host_server.wait_for_window("NETWORK")
        host_server.press(box[0], "Return")
        host_server.wait_for_window("NETWORK", gone=True)
        self.assertIn("waiting for the other player", host.log())
        host_server.press(host_window[0], "F12")
        self.assertEqual(host.wait_exit(5.0), 0, host.log())

    def test_a_join_that_gets_no_answer_ends_with_a_message(self):
        server, join, window = self.machine("--join", f"127.0.0.1:{self.port}")
        started = time.monotonic()
        box = server.wait_for_window("NETWORK", timeout=25)
        self.assertGreater(time.monotonic() - started, 10)
        self.assertIn(f"No answer from 127.0.0.1:{self.port}.", join.log())
        server.press(box[0], "Return")
        self.assertEqual(join.wait_exit(5.0), 0, join.log())

    def test_a_host_nobody_joins_ends_on_f12(self):
        server, host, window = self.machine("--host", str(self.port))
        self.wait_for_log(host, "--join THIS-MACHINE:" + str(self.port))
        time.sleep(0.5)
        waiting = View(server.screenshot("network-waiting"), window)
        # The window says it waits: a line of text over the middle of the playfield.
        text = sum(is_glyph_grey(waiting.pixel(x, y)) for y in range(280, 330)
                   for x in range(100, 700))
        self.assertGreater(text, 500, "the window does not show that it waits")
        server.press(window[0], "F12")
        self.assertEqual(host.wait_exit(3.0), 0, host.log())


if __name__ == "__main__":
    unittest.main()
