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

# name:benchmark:goal (instructions, or -):what the frame is
for frame in \
    "menu:BM_MenuFrame:450000:a title-menu frame" \
    "typical:BM_PlayFrame_Typical:200000:a typical frame of play" \
    "halves:BM_PlayFrame_Halves:-:a line down the middle closes, 10000 particles" \
    "edge:BM_PlayFrame_Edge:1800000:a line along column 1 closes, 10000 particles: the costliest" \
    "levelOver:BM_LevelOverFrame:-:a frame of the level-over show" \
    "floor:BM_PlayFrame_Floor:-:copying the picture and the mask once"; do
    name=${frame%%:*}
    rest=${frame#*:}
    bench=${rest%%:*}
    rest=${rest#*:}
    goal=${rest%%:*}
    what=${rest#*:}
    UNVEIL_BENCH_ITERATIONS=$N SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        valgrind --tool=callgrind --collect-atstart=no "--toggle-collect=*${name}Frame*" \
        --callgrind-out-file="$OUT/$name.out" "$BENCH" "--benchmark_filter=^${bench}(/|\$)" >/dev/null 2>&1
    total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p; s/^summary: *\([0-9]*\).*/\1/p' "$OUT/$name.out" | head -1)
    perFrame=$((total / N))
    verdict=""
    if [ "$goal" != - ]; then
        if [ "$perFrame" -le "$goal" ]; then verdict=" [goal <= $goal: met]"; else verdict=" [goal <= $goal: MISSED]"; fi
    fi
    printf '%-10s %9d instructions per frame (%d frames), %s%s\n' "$name:" "$perFrame" "$N" "$what" "$verdict"
    [ -z "$KEEP" ] || cp "$OUT/$name.out" "callgrind.$name.out"
done
