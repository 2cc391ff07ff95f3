"""The signalling exchange of scripts/serve-web.py, spoken to over loopback HTTP as the two pages
speak to it. Time is a fake clock moved on by the tests, so the time-outs are the real ones."""

import http.client
import json
import os
import re
import runpy
import secrets
import socket
import subprocess
import sys
import tempfile
import threading
import time
import types
import unittest
from unittest import mock

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "serve-web.py")
serve_web = types.SimpleNamespace(**runpy.run_path(SCRIPT, run_name="serve_web"))
signalling = serve_web.web_signalling

ISOLATION = {"Cross-Origin-Opener-Policy": "same-origin",
             "Cross-Origin-Embedder-Policy": "require-corp"}


def sdp(size=None, tag="offer"):
    """A session description shaped like a browser's, padded to exactly size bytes if given."""
    text = f"v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns={tag}\r\nt=0 0\r\n"
    if size is not None:
        text += "a=x-pad:" + "p" * (size - len(text) - len("a=x-pad:\r\n")) + "\r\n"
        assert len(text) == size
    return text


class Clock:
    def __init__(self):
        self.now = 1000.0

    def __call__(self):
        return self.now


def raw_exchange(port, request, timeout=5.0):
    """Sends request bytes as they are and returns (status, body) of the answer."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        connection.sendall(request)
        received = b""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            chunk = connection.recv(65536)
            if not chunk:
                break
            received += chunk
    head, _, body = received.partition(b"\r\n\r\n")
    return int(head.split()[1]), body


class SignallingTest(unittest.TestCase):
    """serve-web.py's server in a thread of this process, with a fresh exchange."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "index.html"), "w") as page:
            page.write("<!doctype html>")
        self.clock = Clock()
        self.server = serve_web.Server(self.folder.name, "127.0.0.1", 0,
                                       signalling.Exchange(clock=self.clock))
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, args=(0.05,),
                                       daemon=True)
        self.thread.start()

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(5)
        self.folder.cleanup()

    def request(self, method, path, body=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, response.headers, response.read()
        finally:
            connection.close()

    def post(self, action, fields):
        """(status, reply) of a signalling request; fields may be raw bytes."""
        body = fields if isinstance(fields, bytes) else json.dumps(fields).encode()
        status, headers, data = self.request("POST", "/signal/" + action, body)
        self.assertEqual(headers["Content-Type"], "application/json")
        reply = json.loads(data)
        if status != 200:
            self.assertEqual(set(reply), {"error"}, reply)
            self.assertIsInstance(reply["error"], str)
        return status, reply

    def ok(self, action, fields):
        status, reply = self.post(action, fields)
        self.assertEqual(status, 200, f"{action}: {reply}")
        return reply

    def host(self, offer=None):
        made = self.ok("new", {"offer": offer or sdp()})
        return made["game"], made["key"]

    def join(self, game):
        return self.ok("join", {"game": game})["key"]

    def later(self, seconds):
        self.clock.now += seconds


class ExchangeTest(SignallingTest):
    def test_a_whole_exchange_hands_each_side_the_others_description_then_forgets_the_game(self):
        offer, answer = sdp(signalling.MAX_SDP, "offer"), sdp(tag="answer")
        game, host_key = self.host(offer)
        self.assertEqual(self.ok("wait", {"game": game, "key": host_key}), {"waiting": True})
        joined = self.ok("join", {"game": game})
        self.assertEqual(joined["offer"], offer)
        self.assertNotEqual(joined["key"], host_key)
        self.assertEqual(self.ok("wait", {"game": game, "key": host_key}), {"waiting": True})
        self.assertEqual(self.ok("answer", {"game": game, "key": joined["key"], "answer": answer}),
                         {})
        self.assertEqual(self.ok("wait", {"game": game, "key": host_key}), {"answer": answer})
        for action, fields in [("join", {"game": game}),
                               ("wait", {"game": game, "key": host_key}),
                               ("answer", {"game": game, "key": joined["key"], "answer": answer})]:
            with self.subTest(action):
                self.assertEqual(self.post(action, fields)[0], 404)

    def test_a_game_has_two_players_and_one_answer(self):
        game, host_key = self.host()
        join_key = self.join(game)
        self.assertEqual(self.post("join", {"game": game})[0], 409)
        self.ok("answer", {"game": game, "key": join_key, "answer": sdp(tag="first")})
        self.assertEqual(self.post("join", {"game": game})[0], 409)
        self.assertEqual(self.post("answer", {"game": game, "key": join_key,
                                              "answer": sdp(tag="second")})[0], 409)
        self.assertEqual(self.ok("wait", {"game": game, "key": host_key}),
                         {"answer": sdp(tag="first")})

    def test_a_key_works_only_for_its_own_player_and_game(self):
        game, host_key = self.host()
        join_key = self.join(game)
        other_game, other_host_key = self.host()
        other_join_key = self.join(other_game)
        stranger = secrets.token_urlsafe(16)
        for action, key in [("answer", host_key), ("answer", stranger),
                            ("answer", other_join_key), ("wait", join_key), ("wait", stranger),
                            ("wait", other_host_key), ("leave", stranger),
                            ("leave", other_host_key), ("leave", other_join_key)]:
            with self.subTest(action=action, key=key):
                fields = {"game": game, "key": key}
                if action == "answer":
                    fields["answer"] = sdp(tag="intruder")
                self.assertEqual(self.post(action, fields)[0], 403)
        # None of that changed the game.
        self.ok("answer", {"game": game, "key": join_key, "answer": sdp(tag="answer")})
        self.assertEqual(self.ok("wait", {"game": game, "key": host_key}),
                         {"answer": sdp(tag="answer")})

    def test_leaving(self):
        # (who leaves, then: the old joiner's answer, the host's wait, a new player's join)
        for leaver, answered, waited, joined in [("host", 404, 404, 404),
                                                 ("joiner", 403, 200, 200)]:
            with self.subTest(leaver):
                game, host_key = self.host()
                join_key = self.join(game)
                self.ok("answer", {"game": game, "key": join_key, "answer": sdp(tag="gone")})
                self.ok("leave", {"game": game,
                                  "key": host_key if leaver == "host" else join_key})
                self.assertEqual(self.post("answer", {"game": game, "key": join_key,
                                                      "answer": sdp()})[0], answered)
                status, reply = self.post("wait", {"game": game, "key": host_key})
                self.assertEqual(status, waited)
                if status == 200:
                    # The answer of a joiner who left does not reach the host.
                    self.assertEqual(reply, {"waiting": True})
                self.assertEqual(self.post("join", {"game": game})[0], joined)

    def test_a_malformed_request_is_refused_and_changes_nothing(self):
        game, host_key = self.host()
        join_key = self.join(game)
        answer = {"game": game, "key": join_key}
        cases = [
            ("join", b"not json"),
            ("join", b""),
            ("join", b"[]"),
            ("join", json.dumps(game).encode()),
            ("new", b'{"offer": "v=0\\r\\n"'),
            ("join", b"\xff\xfe{}"),
            ("join", b'{"game": NaN}'),
            ("join", ('{"game": "%s", "game": "%s"}' % (game, game)).encode()),
            ("join", {}),
            ("wait", {"game": game}),
            ("join", {"game": game, "extra": "x"}),
            ("wait", {"game": game, "key": host_key, "answer": sdp()}),
            ("join", {"game": 5}),
            ("new", {"offer": None}),
            ("new", {"offer": ["v=0"]}),
            ("answer", dict(answer, answer=5)),
            ("answer", dict(answer, answer="hello")),
            ("answer", dict(answer, answer="")),
            ("answer", dict(answer, answer=" v=0\r\n")),
            ("answer", dict(answer, answer=sdp() + "a=x\x00\r\n")),
            ("answer", dict(answer, answer=sdp() + "a=x\t1\r\n")),
            ("answer", dict(answer, answer=sdp() + "s=caf\u00e9\r\n")),
            ("answer", dict(answer, answer=sdp(signalling.MAX_SDP + 1))),
            ("join", {"game": game + "A"}),
            ("join", {"game": game[:-1]}),
            ("join", {"game": game[:-1] + "="}),
            ("join", {"game": "../../" + game[6:]}),
            ("wait", {"game": game, "key": "short"}),
            ("leave", {"game": game, "key": host_key[:-1] + "\u00e9"}),
        ]
        for action, body in cases:
            with self.subTest(action=action, body=body):
                self.assertEqual(self.post(action, body)[0], 400)
        self.assertEqual(self.post("join", {"game": game})[0], 409)
        self.ok("answer", dict(answer, answer=sdp(tag="answer")))
        self.assertEqual(self.ok("wait", {"game": game, "key": host_key}),
                         {"answer": sdp(tag="answer")})

    def test_only_post_to_the_five_requests_is_signalling(self):
        cases = [("GET", "/signal/new", 405), ("HEAD", "/signal/wait", 405),
                 ("PUT", "/signal/join", 405), ("DELETE", "/signal/leave", 405),
                 ("OPTIONS", "/signal/answer", 405), ("GET", "/signal/", 404),
                 ("POST", "/signal/", 404), ("POST", "/signal", 404),
                 ("POST", "/signal/games", 404), ("POST", "/signal/new/x", 404),
                 ("GET", "/signal/index.html", 404)]
        for method, path, expected in cases:
            with self.subTest(method=method, path=path):
                status, headers, _ = self.request(method, path, b"{}" if method == "POST" else None)
                self.assertEqual(status, expected)
                self.assertEqual(headers["Content-Type"], "application/json")
                if status == 405:
                    self.assertEqual(headers["Allow"], "POST")

    def test_files_are_still_served_with_the_isolation_headers(self):
        status, headers, body = self.request("GET", "/index.html")
        self.assertEqual((status, body), (200, b"<!doctype html>"))
        for name, value in ISOLATION.items():
            self.assertEqual(headers[name], value)


class BodySizeTest(SignallingTest):
    def test_the_length_is_checked_before_the_body_is_read(self):
        # No body follows these heads: a server that waited for it would not answer in time.
        head = b"POST /signal/new HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        cases = [(b"Content-Length: %d\r\n" % (signalling.MAX_BODY + 1), 413),
                 (b"Content-Length: 1000000000000\r\n", 413),
                 (b"", 411),
                 (b"Transfer-Encoding: chunked\r\n", 411),
                 (b"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", 411),
                 (b"Content-Length: ten\r\n", 400),
                 (b"Content-Length: -1\r\n", 400)]
        for header, expected in cases:
            with self.subTest(header=header):
                status, body = raw_exchange(self.port, head + header + b"\r\n")
                self.assertEqual(status, expected)
                self.assertIn("error", json.loads(body))
        self.host()

    def test_an_oversized_body_is_refused_and_the_server_goes_on(self):
        body = json.dumps({"offer": "v=0" + "a" * signalling.MAX_BODY}).encode()
        try:
            status, _, _ = self.request("POST", "/signal/new", body)
            self.assertEqual(status, 413)
        except ConnectionError:
            pass  # the server may close before the client has sent the rest; it still refused
        self.host()

    def test_a_body_of_the_largest_size_is_read(self):
        # The largest body passes the size check and is refused only for its long SDP.
        prefix, suffix = b'{"offer": "v=0', b'"}'
        body = prefix + b"a" * (signalling.MAX_BODY - len(prefix) - len(suffix)) + suffix
        self.assertEqual(self.post("new", body)[0], 400)

    def test_a_stalled_client_is_dropped(self):
        with mock.patch.object(signalling, "CONNECTION_TIMEOUT", 0.5):
            with socket.create_connection(("127.0.0.1", self.port), timeout=5) as connection:
                connection.sendall(b"POST /signal/new HTTP/1.1\r\nContent-Length: 100\r\n\r\n{")
                started = time.monotonic()
                self.assertEqual(connection.recv(65536), b"")
                self.assertLess(time.monotonic() - started, 4)
        self.host()


class TimeOutTest(SignallingTest):
    def test_a_host_that_stops_waiting_loses_its_game(self):
        game, host_key = self.host()
        self.later(signalling.HOST_SILENCE - 1)
        self.ok("wait", {"game": game, "key": host_key})
        self.later(signalling.HOST_SILENCE - 1)
        self.join(game)
        self.later(1)
        self.assertEqual(self.post("join", {"game": game})[0], 404)

    def test_a_host_that_has_its_answer_waiting_still_loses_it_when_silent(self):
        game, host_key = self.host()
        self.ok("answer", {"game": game, "key": self.join(game), "answer": sdp()})
        self.later(signalling.HOST_SILENCE)
        self.assertEqual(self.post("wait", {"game": game, "key": host_key})[0], 404)

    def test_a_joiner_that_does_not_answer_loses_its_place(self):
        game, host_key = self.host()
        slow_key = self.join(game)
        self.later(signalling.JOINER_SILENCE - 1)
        self.ok("wait", {"game": game, "key": host_key})
        self.assertEqual(self.post("join", {"game": game})[0], 409)
        self.later(1)
        self.ok("wait", {"game": game, "key": host_key})
        quick_key = self.join(game)
        self.assertEqual(self.post("answer", {"game": game, "key": slow_key,
                                              "answer": sdp(tag="slow")})[0], 403)
        self.ok("answer", {"game": game, "key": quick_key, "answer": sdp(tag="quick")})
        self.assertEqual(self.ok("wait", {"game": game, "key": host_key}),
                         {"answer": sdp(tag="quick")})

    def test_a_joiner_that_has_answered_keeps_its_place(self):
        game, host_key = self.host()
        join_key = self.join(game)
        self.later(signalling.JOINER_SILENCE / 3)
        self.ok("wait", {"game": game, "key": host_key})
        self.later(signalling.JOINER_SILENCE / 3)
        self.ok("answer", {"game": game, "key": join_key, "answer": sdp(tag="kept")})
        self.later(signalling.JOINER_SILENCE / 3)
        self.assertEqual(self.post("join", {"game": game})[0], 409)
        self.assertEqual(self.ok("wait", {"game": game, "key": host_key}),
                         {"answer": sdp(tag="kept")})

    def test_a_game_is_forgotten_after_its_lifetime_however_busy(self):
        game, host_key = self.host()
        step = signalling.HOST_SILENCE / 2
        while self.clock.now + step < 1000.0 + signalling.GAME_LIFETIME:
            self.later(step)
            self.assertEqual(self.ok("wait", {"game": game, "key": host_key}), {"waiting": True})
        self.clock.now = 1000.0 + signalling.GAME_LIFETIME
        self.assertEqual(self.post("wait", {"game": game, "key": host_key})[0], 404)

    def test_only_so_many_games_wait_at_once(self):
        games = [self.host() for _ in range(signalling.MAX_GAMES)]
        self.assertEqual(self.post("new", {"offer": sdp()})[0], 503)
        # A game forgotten at the end of an exchange, by leaving, or by time-out frees its slot.
        game, host_key = games.pop()
        self.ok("answer", {"game": game, "key": self.join(game), "answer": sdp()})
        self.ok("wait", {"game": game, "key": host_key})
        games.append(self.host())
        self.assertEqual(self.post("new", {"offer": sdp()})[0], 503)
        game, host_key = games.pop()
        self.ok("leave", {"game": game, "key": host_key})
        games.append(self.host())
        self.assertEqual(self.post("new", {"offer": sdp()})[0], 503)
        self.later(signalling.HOST_SILENCE - 1)
        for game, host_key in games[1:]:
            self.ok("wait", {"game": game, "key": host_key})
        self.later(1)
        self.host()
        self.assertEqual(self.post("new", {"offer": sdp()})[0], 503)


class ServeWebTest(unittest.TestCase):
    """serve-web.py run as players run it."""

    def serve(self, *options):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        with open(os.path.join(folder.name, "index.html"), "w") as page:
            page.write("<!doctype html>")
        process = subprocess.Popen([sys.executable, SCRIPT, *options, "--port", "0", folder.name],
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(process.stdout.close)
        self.addCleanup(process.wait, 5)
        self.addCleanup(process.terminate)
        return process.stdout.readline().strip()

    def check_serves(self, url, host):
        port = int(re.fullmatch(r"http://.*:(\d+)/", url).group(1))
        connection = http.client.HTTPConnection(host, port, timeout=10)
        try:
            connection.request("GET", "/")
            response = connection.getresponse()
            response.read()
            self.assertEqual(response.status, 200)
            for name, value in ISOLATION.items():
                self.assertEqual(response.headers[name], value)
            connection.request("POST", "/signal/new", json.dumps({"offer": sdp()}))
            response = connection.getresponse()
            self.assertEqual(response.status, 200)
            self.assertEqual(set(json.loads(response.read())), {"game", "key"})
        finally:
            connection.close()

    def test_it_listens_on_127_0_0_1_by_default(self):
        url = self.serve()
        self.assertRegex(url, r"^http://127\.0\.0\.1:\d+/$")
        self.check_serves(url, "127.0.0.1")

    def test_it_listens_on_an_ipv6_address_when_told(self):
        try:
            with socket.socket(socket.AF_INET6) as probe:
                probe.bind(("::1", 0))
        except OSError:
            self.skipTest("this machine has no IPv6 loopback")
        url = self.serve("--bind", "::1")
        self.assertRegex(url, r"^http://\[::1\]:\d+/$")
        self.check_serves(url, "::1")


if __name__ == "__main__":
    unittest.main()
