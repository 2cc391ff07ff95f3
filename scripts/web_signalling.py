"""The rendezvous where two browsers that play together swap their WebRTC session descriptions.

Each page sends one whole description (all its candidates inside), so a game needs only these
five requests, all POST with a JSON object body, answered with JSON ({"error": "..."} when
refused):

  signal/new     {"offer": SDP}                        -> {"game": ID, "key": HOSTKEY}
  signal/join    {"game": ID}                          -> {"offer": SDP, "key": JOINKEY}
  signal/answer  {"game": ID, "key": JOINKEY, "answer": SDP}   -> {}
  signal/wait    {"game": ID, "key": HOSTKEY}          -> {"answer": SDP} or {"waiting": true}
  signal/leave   {"game": ID, "key": HOSTKEY or JOINKEY}       -> {}

It relays nothing else: bodies are small and of exactly that shape, a game is forgotten once the
host has the answer, when a player leaves, or after the time-outs below, and only MAX_GAMES wait
at once. Nothing runs between requests; every request first forgets what has expired."""

import hmac
import json
import re
import secrets
import threading
import time
import urllib.parse

# Seconds, the defaults of an Exchange. A game lives this long at most, whatever happens.
GAME_LIFETIME = 600.0
# The host page polls wait about twice a second; one silent this long has gone.
HOST_SILENCE = 30.0
# A joiner that has not answered this long loses its place to the next one.
JOINER_SILENCE = 30.0
MAX_GAMES = 32
MAX_BODY = 16 * 1024
MAX_SDP = 12 * 1024
# A connection silent this long is dropped, so that a stalled client does not keep a thread.
CONNECTION_TIMEOUT = 10.0

PREFIX = "/signal/"
ACTIONS = ("new", "join", "answer", "wait", "leave")

# What secrets.token_urlsafe(16) makes: 16 bytes in unpadded base64url.
_TOKEN = re.compile(r"[A-Za-z0-9_-]{22}", re.ASCII)
# Printable ASCII, CR and LF only.
_SDP = re.compile(r"v=0[\x20-\x7e\r\n]*", re.ASCII)


def _is_token(value):
    return _TOKEN.fullmatch(value) is not None


def _is_sdp(value):
    return len(value) <= MAX_SDP and _SDP.fullmatch(value) is not None


_FIELDS = {
    "new": {"offer": _is_sdp},
    "join": {"game": _is_token},
    "answer": {"game": _is_token, "key": _is_token, "answer": _is_sdp},
    "wait": {"game": _is_token, "key": _is_token},
    "leave": {"game": _is_token, "key": _is_token},
}


class Refused(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status
        self.message = message


def _unique_keys(pairs):
    keys = [key for key, _ in pairs]
    if len(set(keys)) != len(keys):
        raise Refused(400, "The request names a field twice.")
    return dict(pairs)


def parse(action, body):
    """The fields of a request body, or Refused(400) for anything but the one right shape."""
    try:
        fields = json.loads(body.decode("utf-8"), object_pairs_hook=_unique_keys)
    except (UnicodeDecodeError, ValueError):
        raise Refused(400, "The request body is not JSON.") from None
    expected = _FIELDS[action]
    if not isinstance(fields, dict) or set(fields) != set(expected):
        raise Refused(400, f"A {action} request takes exactly the fields "
                      f"{', '.join(sorted(expected))}.")
    for name, valid in expected.items():
        if not isinstance(fields[name], str) or not valid(fields[name]):
            raise Refused(400, f"The field {name} is malformed.")
    return fields


class _Game:
    def __init__(self, offer, host_key, now):
        self.offer = offer
        self.host_key = host_key
        self.made = now
        self.host_seen = now
        self.join_key = None
        self.joined = None
        self.answer = None


def _same(key, expected):
    return expected is not None and hmac.compare_digest(key, expected)


class Exchange:
    """The games waiting for their second player. Thread-safe; the clock is injectable so that
    tests can move time on."""

    def __init__(self, lifetime=GAME_LIFETIME, host_silence=HOST_SILENCE,
                 joiner_silence=JOINER_SILENCE, max_games=MAX_GAMES, clock=time.monotonic):
        self.lifetime = lifetime
        self.host_silence = host_silence
        self.joiner_silence = joiner_silence
        self.max_games = max_games
        self.clock = clock
        self.games = {}
        self.lock = threading.Lock()

    def request(self, action, body):
        """(HTTP status, reply object) for one request body of the given action."""
        try:
            fields = parse(action, body)
            with self.lock:
                now = self.clock()
                self._expire(now)
                return 200, getattr(self, "_" + action)(now, **fields)
        except Refused as refusal:
            return refusal.status, {"error": refusal.message}

    def _expire(self, now):
        for game_id, game in list(self.games.items()):
            if now - game.made >= self.lifetime or now - game.host_seen >= self.host_silence:
                del self.games[game_id]
            elif game.answer is None and game.join_key is not None \
                    and now - game.joined >= self.joiner_silence:
                game.join_key = None

    def _game(self, game_id):
        game = self.games.get(game_id)
        if game is None:
            raise Refused(404, "There is no such game; it may have ended or timed out.")
        return game

    def _new(self, now, offer):
        if len(self.games) >= self.max_games:
            raise Refused(503, "Too many games are waiting for players; try again shortly.")
        game_id = secrets.token_urlsafe(16)
        while game_id in self.games:
            game_id = secrets.token_urlsafe(16)
        host_key = secrets.token_urlsafe(16)
        self.games[game_id] = _Game(offer, host_key, now)
        return {"game": game_id, "key": host_key}

    def _join(self, now, game):
        joined = self._game(game)
        if joined.join_key is not None:
            raise Refused(409, "This game already has its second player.")
        joined.join_key = secrets.token_urlsafe(16)
        joined.joined = now
        return {"offer": joined.offer, "key": joined.join_key}

    def _answer(self, now, game, key, answer):
        answered = self._game(game)
        if not _same(key, answered.join_key):
            raise Refused(403, "That key does not belong to this game's second player.")
        if answered.answer is not None:
            raise Refused(409, "This game has already been answered.")
        answered.answer = answer
        return {}

    def _wait(self, now, game, key):
        waiting = self._game(game)
        if not _same(key, waiting.host_key):
            raise Refused(403, "That key does not belong to this game's host.")
        waiting.host_seen = now
        if waiting.answer is None:
            return {"waiting": True}
        # The host has all it needs: the exchange is over.
        del self.games[game]
        return {"answer": waiting.answer}

    def _leave(self, now, game, key):
        left = self._game(game)
        if _same(key, left.host_key):
            del self.games[game]
        elif _same(key, left.join_key):
            # The joiner's answer went with its page; the place is open again.
            left.join_key = left.joined = left.answer = None
        else:
            raise Refused(403, "That key does not belong to this game.")
        return {}


class SignallingRequests:
    """Mixed into an http.server request handler, before it, to answer the paths under /signal/
    from the server's `exchange` and leave every other path to the handler."""

    @property
    def timeout(self):
        # Read for each connection, so that a test can shorten it.
        return CONNECTION_TIMEOUT

    def _signal_action(self):
        """The action a /signal/ path names ("" for an unknown one), or None for other paths."""
        path = urllib.parse.urlsplit(self.path).path
        if path == PREFIX.rstrip("/") or path.startswith(PREFIX):
            action = path[len(PREFIX):]
            return action if action in ACTIONS else ""
        return None

    def _reply(self, status, reply, close=False):
        data = json.dumps(reply).encode("ascii")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        if status == 405:
            self.send_header("Allow", "POST")
        if close:
            # The body was left unread, so the connection cannot carry another request.
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def _not_signalling(self, action):
        if action == "":
            self._reply(404, {"error": "There is no such signalling request."})
        else:
            self._reply(405, {"error": "Signalling requests are sent with POST."})

    def _other_method(self):
        action = self._signal_action()
        if action is None:
            self.send_error(501, f"Unsupported method ({self.command!r})")
        else:
            self._not_signalling(action)

    do_PUT = do_DELETE = do_PATCH = do_OPTIONS = _other_method

    def do_POST(self):
        action = self._signal_action()
        if not action:
            self._other_method()
            return
        length = self.headers.get("Content-Length")
        if length is None or "Transfer-Encoding" in self.headers:
            self._reply(411, {"error": "The request needs a Content-Length."}, close=True)
            return
        if not length.isascii() or not length.isdigit():
            self._reply(400, {"error": "The Content-Length is not a number."}, close=True)
            return
        if int(length) > MAX_BODY:
            self._reply(413, {"error": "The request body is too large."}, close=True)
            return
        body = self.rfile.read(int(length))
        if len(body) != int(length):
            self._reply(400, {"error": "The request body ended early."}, close=True)
            return
        self._reply(*self.server.exchange.request(action, body))

    def do_GET(self):
        action = self._signal_action()
        if action is None:
            super().do_GET()
        else:
            self._not_signalling(action)

    def do_HEAD(self):
        action = self._signal_action()
        if action is None:
            super().do_HEAD()
        else:
            self._not_signalling(action)
