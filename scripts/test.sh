#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test tier:
#   unit and render tests in a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer,
#   and the threaded ones again under ThreadSanitizer;
#   end-to-end tests against the Release executable under Xvfb, and against the cross-built
#   Windows executable under Wine;
#   the browser build in headless Chromium, played and listened to;
#   the Debian package made from the Release build, unpacked, validated and its game started;
#   the fuzzers of the module loader and the recording reader over their seed corpora and a
#   short run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows web-tests
jobs=$(nproc)

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_BENCHMARKS=OFF
cmake --build build/debug -j "$jobs"
(cd build/debug && ctest -L 'unit|render' --output-on-failure -j "$jobs")

# The music thread and the kernel services once more under ThreadSanitizer.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQ_TSAN=ON -DZQ_BENCHMARKS=OFF
cmake --build build/tsan -j "$jobs" --target zq_music_thread_tests platform_tests
build/tsan/tests/audio/zq_music_thread_tests
build/tsan/tests/platform/platform_tests

scripts/build-windows.sh
scripts/build-web.sh
# The browser tests' driver, at the versions the lock file pins.
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error

# Tests and benchmarks on explicitly: scripts/play.sh may have configured this build without them.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=ON -DZQ_BENCHMARKS=ON \
  -DZQ_WINDOWS_GAME="$PWD/build/windows/app/zomberquatix.exe" -DZQ_WEB_BUILD="$PWD/build/web"
cmake --build build/release -j "$jobs"
(cd build/release && ctest -L e2e --output-on-failure)
(cd build/release && ctest -L web --output-on-failure --no-tests=error)
(cd build/release && ctest -L package --output-on-failure --no-tests=error)

scripts/fuzz.sh
