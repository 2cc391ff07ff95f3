#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test, when any are missing.
# Arguments add more: "windows" those of the Windows cross build and its tests under Wine; "web"
# Emscripten for the browser build; "web-tests" that and the browser its tests drive.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # the game: window, OpenGL and GLU, and the Mesa drivers that draw without a GPU
  libsdl2-dev libx11-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libpng-dev
  # tests and benchmarks
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  # end-to-end tests: a virtual display with its fonts and GLX, key presses, screenshots, sound
  xvfb xfonts-base libglx-mesa0 xdotool imagemagick x11-utils python3 libasound2
  # the Debian package: manual pages from the tools' help, dependencies from the binaries, and
  # the checkers the tests run over it
  help2man dpkg-dev file man-db lintian desktop-file-utils appstream
)

# The Windows build and its tests under Wine, when asked for: the tests play the game's sound
# into a throwaway PulseAudio server's null sink and record it back with parec.
# The browser build: Debian's Emscripten (with its clang, lld, binaryen and Node.js modules) and
# npm for the page's service worker; its tests drive Debian's Chromium from Node.js.
for extra in "$@"; do
  case "$extra" in
    windows) packages+=(g++-mingw-w64-x86-64 wine wine64 pulseaudio pulseaudio-utils) ;;
    web|web-tests)
      packages+=(emscripten nodejs)
      # Two browsers playing each other are tested in a network of their own that reaches no
      # other machine (unshare and nsenter from util-linux, ip from iproute2).
      if [[ "$extra" == web-tests ]]; then packages+=(chromium util-linux iproute2); fi
      # Debian's npm only where no Node.js of another origin brought its own.
      command -v npm >/dev/null || packages+=(npm)
      ;;
    *) echo "install-deps: unknown set of packages: $extra" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
