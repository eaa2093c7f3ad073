#!/bin/sh
# Instructions per frame under callgrind for the frames of bench_frame.cpp:
# a fixed number of iterations, collecting only inside each frame function.
# Prints the frame table of docs/DEVELOPING.md, then fails when a frame takes
# more than its goal. The counts stay the same from run to run to within a
# few instructions, whatever the machine's speed or load: a gate on the
# code, not a timing.
#   bench/callgrind_frames.sh [build-dir] [iterations]
set -e
BUILD=${1:-build}
N=${2:-20}
BENCH="$BUILD/bench/unveil_bench"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
[ -x "$BENCH" ] || { echo "no $BENCH: build it first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "no valgrind (sh scripts/setup.sh bench installs it)" >&2; exit 1; }

# 1234567 -> 1,234,567
thousands() {
    echo "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'
}

echo "| Frame | Instructions | Goal |"
echo "|---|---:|---:|"
missed=""
# name:benchmark:goal (instructions, or -):what the frame is
for frame in \
    "menu:BM_MenuFrame:340000:title menu" \
    "typical:BM_PlayFrame_Typical:185000:typical play: a third uncovered, three henchmen, their bursts in flight" \
    "halves:BM_PlayFrame_Halves:-:a line down the middle closes; 10,000 particles, five henchmen" \
    "edge:BM_PlayFrame_Edge:1780000:a line along column 1 closes; 10,000 particles, five henchmen: **the costliest**" \
    "levelOver:BM_LevelOverFrame:-:level-over show" \
    "floor:BM_PlayFrame_Floor:-:the floor: copying the picture and the mask once"; do
    name=${frame%%:*}
    rest=${frame#*:}
    bench=${rest%%:*}
    rest=${rest#*:}
    goal=${rest%%:*}
    what=${rest#*:}
    UNVEIL_BENCH_ITERATIONS=$N SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        valgrind --tool=callgrind --collect-atstart=no "--toggle-collect=*${name}Frame*" \
        --callgrind-out-file="$OUT/$name.out" "$BENCH" "--benchmark_filter=^${bench}(/|\$)" >/dev/null 2>&1 ||
        { echo "callgrind could not run $bench" >&2; exit 1; }
    total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p; s/^summary: *\([0-9]*\).*/\1/p' "$OUT/$name.out" | head -1)
    [ -n "$total" ] && [ "$total" -gt 0 ] || { echo "callgrind counted nothing in $bench" >&2; exit 1; }
    perFrame=$((total / N))
    shown=""
    if [ "$goal" != - ]; then
        shown=$(thousands "$goal")
        [ "$perFrame" -le "$goal" ] ||
            missed="$missed
MISSED: $name takes $(thousands "$perFrame") instructions a frame, over its goal of $shown"
    fi
    echo "| $what | $(thousands "$perFrame") | $shown |"
    [ -z "${KEEP:-}" ] || cp "$OUT/$name.out" "callgrind.$name.out"
done
echo "($N frames each, under callgrind)"
if [ -n "$missed" ]; then
    echo "$missed" | sed '/^$/d'
    exit 1
fi
echo "every frame within its goal"
