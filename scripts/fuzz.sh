#!/usr/bin/env bash
# Builds the fuzzers with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) in
# their own build directory, runs each over its committed seed corpus, then fuzzes each for a
# share of a short while: the module loader and replay, and the recording reader and replay.
# Exits non-zero on any crash, leak or sanitizer report.
#   ZQ_FUZZ_BUILD_DIR  build directory (default: build-fuzz in the source tree)
#   ZQ_FUZZ_SECONDS    length of the fuzzing, both targets together (default: 60)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${ZQ_FUZZ_SECONDS:-60}
# Modules are the larger inputs with the deeper code: they get two thirds of the time.
module_seconds=$(( (seconds * 2 + 2) / 3 ))
recording_seconds=$(( seconds - module_seconds > 0 ? seconds - module_seconds : 1 ))

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
ninja -C "$build" module_fuzz recording_fuzz

echo "fuzz: replaying the seed corpora"
"$build/module_fuzz" -runs=0 -rss_limit_mb=2048 "$root/fuzz/corpus"
"$build/recording_fuzz" -runs=0 -rss_limit_mb=2048 "$root/fuzz/recording_corpus"

# New inputs go to scratch corpora, so the committed ones stay as they are.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/module" "$scratch/recording"
echo "fuzz: fuzzing modules for $module_seconds seconds"
"$build/module_fuzz" -max_total_time="$module_seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$build/module-" "$scratch/module" \
    "$root/fuzz/corpus"
echo "fuzz: fuzzing recordings for $recording_seconds seconds"
"$build/recording_fuzz" -max_total_time="$recording_seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len=4096 -dict="$root/fuzz/recording.dict" -print_final_stats=1 \
    -artifact_prefix="$build/recording-" "$scratch/recording" "$root/fuzz/recording_corpus"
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
