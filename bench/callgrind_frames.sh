#!/bin/sh
# Instructions per frame under callgrind for the frames of bench_frame.cpp:
# a fixed number of iterations, collecting only inside each frame function.
#   bench/callgrind_frames.sh [build-dir] [iterations]
set -e
BUILD=${1:-build}
N=${2:-20}
BENCH="$BUILD/bench/unveil_bench"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
[ -x "$BENCH" ] || { echo "no $BENCH: build it first" >&2; exit 1; }

for frame in menu:BM_MenuFrame typical:BM_PlayFrame_Typical worst:BM_PlayFrame_Worst floor:BM_PlayFrame_Floor; do
    name=${frame%%:*}
    bench=${frame#*:}
    UNVEIL_BENCH_ITERATIONS=$N SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        valgrind --tool=callgrind --collect-atstart=no "--toggle-collect=*${name}Frame*" \
        --callgrind-out-file="$OUT/$name.out" "$BENCH" "--benchmark_filter=^${bench}(/|\$)" >/dev/null 2>&1
    total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p; s/^summary: *\([0-9]*\).*/\1/p' "$OUT/$name.out" | head -1)
    echo "$name: $((total / N)) instructions per frame ($N frames)"
    [ -z "$KEEP" ] || cp "$OUT/$name.out" "callgrind.$name.out"
done
