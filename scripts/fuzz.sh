#!/usr/bin/env bash
# Builds the module fuzzer with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
# in its own build directory, runs it over the committed seed corpus, then fuzzes for a short
# while. Exits non-zero on any crash, leak or sanitizer report.
#   ZQ_FUZZ_BUILD_DIR  build directory (default: build-fuzz in the source tree)
#   ZQ_FUZZ_SECONDS    length of the fuzzing run (default: 60)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${ZQ_FUZZ_SECONDS:-60}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
ninja -C "$build" module_fuzz

echo "fuzz: replaying the seed corpus"
"$build/module_fuzz" -runs=0 -rss_limit_mb=2048 "$root/fuzz/corpus"

# New inputs go to a scratch corpus, so the committed one stays as it is.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "fuzz: fuzzing for $seconds seconds"
"$build/module_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$build/" "$scratch" "$root/fuzz/corpus"
echo "fuzz: no crash"

# The network datagram decoder: its own seed corpus (fuzz/packet_corpus, written by
# make_packet_seeds) and a run of its own.
#   ZQ_PACKET_FUZZ_SECONDS  length of that run (default: 30)
ninja -C "$build" packet_fuzz
echo "fuzz: replaying the datagram seed corpus"
"$build/packet_fuzz" -runs=0 "$root/fuzz/packet_corpus"
packet_scratch="$build/packet-scratch"
rm -rf "$packet_scratch" && mkdir -p "$packet_scratch"
echo "fuzz: fuzzing datagrams for ${ZQ_PACKET_FUZZ_SECONDS:-30} seconds"
"$build/packet_fuzz" -max_total_time="${ZQ_PACKET_FUZZ_SECONDS:-30}" -timeout=20 -max_len=256 \
    -print_final_stats=1 -artifact_prefix="$build/packet-" "$packet_scratch" \
    "$root/fuzz/packet_corpus"
echo "fuzz: no crash in the datagram decoder"
