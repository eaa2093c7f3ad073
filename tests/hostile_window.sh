#!/bin/bash
# The real program in a real X window (Xvfb) where its surroundings turn
# hostile, each tried RUNS times (6 by default):
#
#   closed-stdout   started with standard output closed and the title tune
#                   missing: its message must not land in the X connection
#                   (the game then waits in XSync for ever); it must show its
#                   window and quit on SIGTERM with 0;
#   x-server-dies   the X server killed under a running game: Xlib ends the
#                   program with exit(1), and the status must stay 1, not a
#                   crash of the audio thread (139);
#   empty-driver    started with SDL_VIDEODRIVER set but empty: that names no
#                   driver, so SDL must pick x11 (classic SDL looked for a
#                   driver of no name and ended with 255);
#   launcher-killed the build's launcher killed with SIGKILL under a running
#                   game (and, on classic SDL's pass, with --classic-sdl):
#                   the game must end too, not run on with its parent gone.
#
#   hostile_window.sh BUILD_DIR SOURCE_DIR [CASE] [RUNS]
#
# Prints one line per run and a count per case.
set -u

BUILD=$(cd "${1:?build directory}" && pwd) || exit 1
SRC=$(cd "${2:?source directory}" && pwd) || exit 1
ONLY=${3:-}
RUNS=${4:-6}
cd "$BUILD" || exit 1

for tool in Xvfb xdpyinfo xdotool timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (sh scripts/setup.sh installs it)"; exit 1; }
done
[ -x ./game ] || { echo "FAIL: $BUILD/game is not built"; exit 1; }

TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-hostile-window.XXXXXX") || exit 1
XPID=""
GPID=""
WATCH=""
source "$SRC/tests/xvfb.sh"
source "$SRC/tests/game_process.sh"   # fail, has_ended
trap end_window_test EXIT
trap 'exit 130' INT TERM HUP

echo "the game runs on: $("$BUILD/tests/sdl_probe" | head -n1)"

# A data directory of links to the build's data, less the title tune.
title=$("$BUILD/tests/game_facts" title-tune) || fail "tests/game_facts cannot name the title tune"
mkdir -p "$TMP/data/sound" && ln -s "$BUILD/gfx" "$TMP/data/gfx" || fail "cannot make $TMP/data"
for f in "$BUILD"/sound/*; do ln -s "$f" "$TMP/data/sound/"; done
rm "$TMP/data/$title" || fail "the build has no $title"

# Ends this run's Xvfb and its watcher; the game is already gone.
end_run() {
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
    [ -n "$WATCH" ] && kill "$WATCH" 2>/dev/null
    XPID=""
    WATCH=""
}

# No sound card here; SDL_VIDEODRIVER stays unset so that SDL picks x11.
game=(env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$BUILD/game")

failures=0
verdict() {
    echo "$1"
    case $1 in *PASS) ;; *) failures=$((failures + 1)) ;; esac
}

# expect_end LABEL STATUS EVENT: the game must end within 20 s of EVENT with
# STATUS; a pass counts in $passed, a game still running is killed.
expect_end() {
    if has_ended "$GPID" 20; then
        wait "$GPID"
        status=$?
        GPID=""
        [ "$status" -eq "$2" ] && passed=$((passed + 1)) &&
            verdict "$1: ended with $status after $3: PASS" ||
            verdict "$1: ended with $status after $3, not $2: FAIL"
    else
        kill -KILL "$GPID" 2>/dev/null
        wait "$GPID" 2>/dev/null
        GPID=""
        verdict "$1: still running 20 s after $3 (stuck): FAIL"
    fi
}

if [ -z "$ONLY" ] || [ "$ONLY" = closed-stdout ]; then
    passed=0
    for run in $(seq "$RUNS"); do
        start_xvfb 320x240 >/dev/null
        # The log holds standard error only.
        cd "$TMP/data" || fail "cannot enter $TMP/data"
        start_game "$TMP/game.log" bash -c 'exec "$@" >&-' - "${game[@]}"
        started=$?
        cd "$BUILD" || exit 1
        if [ "$started" -ne 0 ]; then
            verdict "closed-stdout run $run: no window within 20 s: FAIL"
        else
            kill -TERM "$GPID"
            expect_end "closed-stdout run $run" 0 SIGTERM
        fi
        end_run
    done
    echo "closed-stdout: $passed of $RUNS runs quit with 0"
fi

if [ -z "$ONLY" ] || [ "$ONLY" = x-server-dies ]; then
    passed=0
    for run in $(seq "$RUNS"); do
        start_xvfb 320x240 >/dev/null
        if ! start_game "$TMP/game.log" "${game[@]}"; then
            verdict "x-server-dies run $run: no window within 20 s: FAIL"
        else
            # Let the title tune play for a moment, then take the server away.
            sleep 0.5
            kill -KILL "$XPID"
            wait "$XPID" 2>/dev/null
            XPID=""
            expect_end "x-server-dies run $run" 1 "the X server died"
        fi
        end_run
    done
    echo "x-server-dies: $passed of $RUNS runs ended with 1"
fi

if [ -z "$ONLY" ] || [ "$ONLY" = empty-driver ]; then
    passed=0
    for run in $(seq "$RUNS"); do
        start_xvfb 320x240 >/dev/null
        if ! start_game "$TMP/game.log" env SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy "$BUILD/game"; then
            verdict "empty-driver run $run: no window within 20 s: FAIL"
        else
            kill -TERM "$GPID"
            expect_end "empty-driver run $run" 0 SIGTERM
        fi
        end_run
    done
    echo "empty-driver: $passed of $RUNS runs showed the window and quit with 0"
fi

if [ -z "$ONLY" ] || [ "$ONLY" = launcher-killed ]; then
    options=("")
    case $("$BUILD/tests/sdl_probe" | head -n1) in
    classic*) options+=(--classic-sdl) ;;
    esac
    passed=0
    for run in $(seq "$RUNS"); do
        for option in "${options[@]}"; do
            label="launcher-killed${option:+ $option} run $run"
            start_xvfb 320x240 >/dev/null
            if ! start_game "$TMP/game.log" env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$BUILD/unveil" ${option:+"$option"} ||
                ! sdl_listens "$GPID" "$BUILD/game"; then
                verdict "$label: no window within 20 s: FAIL"
            else
                kill -KILL "$GPID"
                { wait "$GPID"; } 2>/dev/null
                GPID=""
                if has_ended "$LISTENER" 20; then
                    passed=$((passed + 1))
                    verdict "$label: the game ended with its launcher: PASS"
                else
                    kill -KILL "$LISTENER" 2>/dev/null
                    verdict "$label: the game runs on 20 s after its launcher was killed: FAIL"
                fi
            fi
            end_run
        done
    done
    echo "launcher-killed: $passed of $((RUNS * ${#options[@]})) runs ended the game"
fi

[ "$failures" -eq 0 ] || { echo "FAIL: $failures runs"; exit 1; }
echo PASS
