"""Plays the browser build the way a player does: a local server with the isolation headers
(scripts/serve-web.py), Debian's Chromium driven by browser.mjs, real key presses, and
screenshots of the canvas checked with the desktop tests' own pixel probes."""

import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import Image, View  # noqa: E402  the desktop probes, shared

WEB_BUILD = os.environ.get("ZQ_WEB_BUILD", os.path.join(ROOT, "build", "web"))
ARTIFACTS = os.environ.get("ZQ_ARTIFACTS", tempfile.gettempdir())
# The download for static hosts that scripts/build-web.sh writes beside the build.
WEB_ZIP = os.environ.get("ZQ_WEB_ZIP", os.path.join(os.path.dirname(WEB_BUILD),
                                                    "zomberquatix-1.0.0-web.zip"))

# The canvas as the desktop tests see the game window: the view's top left corner at (0, 0).
CANVAS_WINDOW = (0, "canvas", 800, 600, 0, 0)


def in_private_network(command):
    """The command in a network of its own that reaches no other machine (private_network.py).
    Needs the right to make network namespaces and TUN interfaces: root, as the tests' machines
    run them."""
    return ["unshare", "--net", "--", sys.executable, os.path.join(HERE, "private_network.py")
            ] + command


def in_network_of(process, command):
    """The command in the network namespace the process runs in."""
    return ["nsenter", f"--net=/proc/{process.pid}/ns/net", "--"] + command


class Server:
    """scripts/serve-web.py on a free port; isolated=False serves without the headers.
    private_network=True runs it in a network of its own (see in_private_network); browsers that
    are to reach it are started in that network too."""

    def __init__(self, isolated=True, folder=WEB_BUILD, private_network=False):
        if isolated:
            command = [sys.executable, os.path.join(ROOT, "scripts", "serve-web.py"), "--port", "0",
                       folder]
        else:
            command = [sys.executable, "-u", "-c",
                       "import functools, http.server, sys\n"
                       "handler = functools.partial(http.server.SimpleHTTPRequestHandler, "
                       "directory=sys.argv[1])\n"
                       "handler.func.log_message = lambda *args: None\n"
                       "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
                       "print(f'http://127.0.0.1:{server.server_address[1]}/', flush=True)\n"
                       "server.serve_forever()\n", folder]
        if private_network:
            command = in_private_network(command)
        self.private_network = private_network
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        if not self.url.startswith("http://127.0.0.1:"):
            self.stop()
            raise RuntimeError("the web server did not start")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


class Browser:
    """Chromium with the page open, through browser.mjs."""

    def __init__(self, url, flags=(), script=None, touch=None, server=None, window=None):
        """touch=(width, height) opens it on a phone's touch screen of that size, window=(width,
        height) in a desktop window of that size; a server in a
        private network is reached from inside that network."""
        command = ["node", os.path.join(HERE, "browser.mjs")]
        if server is not None and server.private_network:
            command = in_network_of(server.process, command)
        self.process = subprocess.Popen(command, cwd=HERE, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.command("open", url=url, flags=list(flags), script=script,
                     touch=list(touch) if touch else None, window=list(window) if window else None)

    def command(self, op, **arguments):
        self.process.stdin.write(json.dumps(dict(op=op, **arguments)) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError(f"the browser driver ended during {op}")
        answer = json.loads(line)
        if not answer["ok"]:
            raise RuntimeError(f"{op} failed: {answer['error']}")
        return answer["value"]

    def eval(self, expression):
        return self.command("eval", expression=expression)

    def press(self, key):
        self.command("press", key=key)

    def hold(self, key, seconds=0.15):
        self.command("keydown", key=key)
        time.sleep(seconds)
        self.command("keyup", key=key)

    def tap(self, selector):
        self.command("tap", selector=selector)

    def wait_for(self, expression, timeout=20.0, what=None):
        """Polls until the expression is truthy in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.eval(expression)
            except RuntimeError as error:
                # A page that reloads itself (to be isolated) is waited for, as a player would.
                if "context was destroyed" not in str(error):
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what or expression}; "
                                     f"page log: {self.log()}")
            time.sleep(0.1)

    def view(self, name):
        """The canvas now, as the desktop tests' View of a game window."""
        path = os.path.join(ARTIFACTS, f"web-{name}.png")
        self.command("screenshot", path=path)
        # A canvas scaled back from a fraction of a pixel may come back a row or a column over.
        ppm = subprocess.run(["convert", path, "-crop", "800x600+0+0", "+repage", "ppm:-"],
                             check=True, capture_output=True).stdout
        return View(Image.from_ppm(ppm), CANVAS_WINDOW)

    def log(self):
        return self.command("log")

    def another(self, url, script=None):
        """A second page in the same Chromium, in a window and profile of its own (as another
        player's browser), driven as this one is."""
        return OtherPage(self, self.command("another", url=url, script=script))

    def close(self):
        if self.process.poll() is None:
            try:
                self.command("close")
            finally:
                self.process.stdin.close()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
                self.process.stdout.close()


class OtherPage(Browser):
    """Another page of a Browser's Chromium; it closes with the browser."""

    def __init__(self, browser, number):
        self.browser = browser
        self.number = number

    def command(self, op, **arguments):
        return self.browser.command(op, page=self.number, **arguments)

    def close(self):
        pass


def dialog(browser):
    """The message box on the page as (caption, text), or None when none is up."""
    return browser.eval("document.getElementById('dialog').hidden ? null : "
                        "[document.getElementById('dialog-caption').textContent, "
                        "document.getElementById('dialog-text').textContent]")


def notes(browser):
    """The lines the page has said below the canvas."""
    return browser.eval("[...document.querySelectorAll('#notes p')].map(p => p.textContent)")


def fnv1a(data):
    """The worklet's running hash: 32-bit FNV-1a."""
    value = 0x811C9DC5
    for byte in data:
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value
