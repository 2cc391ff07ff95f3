#!/usr/bin/env bash
# Serves build/web on http://127.0.0.1:8000/ (or the port given) until Ctrl+C. The page needs the
# server's cross-origin isolation headers, so a plain file:// open does not run it, and "Play with
# a friend" needs the signalling exchange that the server keeps beside the page.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
echo "Open the address below in a browser; Ctrl+C stops the server." >&2
exec python3 scripts/serve-web.py --port "$port" build/web
