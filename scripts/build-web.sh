#!/usr/bin/env bash
# Builds the browser game with Debian's Emscripten into build/web/: the page (index.html and its
# script), the program (zomberquatix.js, .wasm, and .worker.js for its threads), the sound
# worklet and the service worker that isolates the page on a host that sends no isolation
# headers. scripts/serve-web.sh serves it. It also writes the download for any static host,
# build/zomberquatix-VERSION-web.zip: that folder and a HOSTING.txt on how to host it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
# The service worker, and the Closure compiler and terser that minify the scripts, come from npm,
# pinned by platform/web/package-lock.json.
npm ci --prefix platform/web --no-audit --no-fund --loglevel=error

# Debian's Emscripten runs its JavaScript tools with Debian's Node modules (acorn among them),
# which Node looks for only where NODE_PATH says.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The page is a file of our own, not emcc's HTML output, so emcc's HTML minifier (which has to be
# off with this version) never runs.
emcmake cmake -S . -B build/web-build -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/web-build --target zomberquatix

site=build/web
mkdir -p "$site"
cp build/web-build/app/zomberquatix.wasm platform/web/page/index.html "$site/"
# The scripts go out minified by terser (pinned with the rest in platform/web), 5 KB less to
# download; the sources stay readable. zomberquatix.js, which the Closure compiler has minified
# as it linked, still loses another 1 KB to it.
for script in platform/web/page/zomberquatix-page.js platform/web/page/ring-player.js \
              platform/web/node_modules/coi-serviceworker/coi-serviceworker.js \
              build/web-build/app/zomberquatix.js build/web-build/app/zomberquatix.worker.js; do
  platform/web/node_modules/.bin/terser "$script" --compress --mangle --ecma 2020 \
    --output "$site/$(basename "$script")"
done
cp assets/icons/zomberquatix-32.png "$site/icon-32.png"
echo "Wrote $site/; serve it with scripts/serve-web.sh"

# The version the build was configured with, from the project's CMake version.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=\(.*\)$/\1/p' build/web-build/CMakeCache.txt)
[[ -n "$version" ]] || { echo "build-web: no version in build/web-build/CMakeCache.txt" >&2; exit 1; }
folder=zomberquatix-$version
zip=build/$folder-web.zip
stage=$(mktemp -d build/web-zip.XXXXXX)
trap 'rm -rf "$stage"' EXIT
cp -r "$site" "$stage/$folder"
cp scripts/web-hosting.txt "$stage/$folder/HOSTING.txt"
# Written beside the old zip and renamed over it, so the zip is whole or absent.
(cd "$stage" && cmake -E tar cf download.zip --format=zip "$folder")
mv "$stage/download.zip" "$zip"
echo "Wrote $zip"
