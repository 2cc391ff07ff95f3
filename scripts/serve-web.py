#!/usr/bin/env python3
"""Serves the browser build with the two headers that isolate the page from other origins, and
the small signalling exchange through which two browsers find each other for "Play with a
friend". Browsers share memory between a page's threads only in an isolated page, and the game's
music thread needs that; a page opened from a file:// address never is.

usage: serve-web.py [--bind ADDRESS] [--port PORT] [DIRECTORY]

It listens on 127.0.0.1 only unless --bind names another address (IPv6 too, e.g. ::1; 0.0.0.0
or :: for every one). PORT 0 picks a free port. The address is printed on the first line of
standard output. The signalling requests are POSTs under signal/ (see web_signalling.py); every
other path is a file of DIRECTORY."""

import argparse
import functools
import http.server
import ipaddress
import os
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import web_signalling  # noqa: E402  beside this script


class IsolatedHandler(web_signalling.SignallingRequests, http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    """The files of one folder and one signalling exchange, on an IPv4 or IPv6 address."""

    def __init__(self, directory, bind="127.0.0.1", port=0, exchange=None):
        self.address_family = socket.AF_INET6 if ipaddress.ip_address(bind).version == 6 \
            else socket.AF_INET
        self.exchange = exchange or web_signalling.Exchange()
        super().__init__((bind, port), functools.partial(IsolatedHandler, directory=directory))

    @property
    def url(self):
        host, port = self.server_address[:2]
        if self.address_family == socket.AF_INET6:
            host = f"[{host}]"
        return f"http://{host}:{port}/"


def address(text):
    try:
        return str(ipaddress.ip_address(text))
    except ValueError:
        raise argparse.ArgumentTypeError(f"not an IPv4 or IPv6 address: {text}") from None


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build with cross-origin "
                                     "isolation, and the signalling exchange of two browsers "
                                     "that play together.")
    parser.add_argument("--bind", type=address, default="127.0.0.1", metavar="ADDRESS",
                        help="address to listen on (default 127.0.0.1, this machine only; "
                        "IPv6 too, e.g. ::1)")
    parser.add_argument("--port", type=int, default=8000, help="port to listen on (default 8000; "
                        "0 picks a free one)")
    parser.add_argument("directory", nargs="?", default="build/web",
                        help="the build to serve (default build/web)")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.directory, "index.html")):
        print(f"serve-web: no index.html in {options.directory}; build it with "
              "scripts/build-web.sh", file=sys.stderr)
        return 1
    try:
        server = Server(options.directory, options.bind, options.port)
    except OSError as error:
        print(f"serve-web: cannot listen on {options.bind} port {options.port}: "
              f"{error.strerror}", file=sys.stderr)
        return 1
    print(server.url, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
