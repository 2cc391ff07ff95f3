#!/usr/bin/env python3
"""Serves the browser build on this machine only, with the two headers that isolate the page
from other origins. Browsers share memory between a page's threads only in such a page, and the
game's music thread needs that; a page opened from a file:// address never is.

usage: serve-web.py [--port PORT] [DIRECTORY]

PORT 0 picks a free port. The address is printed on the first line of standard output."""

import argparse
import functools
import http.server
import os
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build on 127.0.0.1 with "
                                     "cross-origin isolation.")
    parser.add_argument("--port", type=int, default=8000, help="port to listen on (default 8000; "
                        "0 picks a free one)")
    parser.add_argument("directory", nargs="?", default="build/web",
                        help="the build to serve (default build/web)")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.directory, "index.html")):
        print(f"serve-web: no index.html in {options.directory}; build it with "
              "scripts/build-web.sh", file=sys.stderr)
        return 1
    handler = functools.partial(IsolatedHandler, directory=options.directory)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    except OSError as error:
        print(f"serve-web: cannot listen on 127.0.0.1:{options.port}: {error.strerror}",
              file=sys.stderr)
        return 1
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
