#!/bin/bash
# The build's launcher on a 1920x1080 X screen: on sdl12-compat the window
# comes out scaled (960x720 or larger), on classic SDL at 320x240; either way
# it shows the game and quits with status 0 on SIGTERM.
#
#   launcher_window.sh BUILD_DIR SOURCE_DIR [--first-start-fails]
#
# --first-start-fails: the first start ends at once with status 255, as on a
# transient X connection failure, so the start must be tried again.
set -u

BUILD=$(cd "${1:?build directory}" && pwd) || exit 1
SRC=$(cd "${2:?source directory}" && pwd) || exit 1
FIRST_START_FAILS=""
[ "${3:-}" = --first-start-fails ] && FIRST_START_FAILS=1
for tool in Xvfb xdpyinfo xdotool xwininfo xwd convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (sh scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$BUILD/unveil" ] || { echo "FAIL: $BUILD/unveil (the build's launcher) is missing"; exit 1; }

TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-scale.XXXXXX") || exit 1
XPID=""
GPID=""
WATCH=""
source "$SRC/tests/game_process.sh"
source "$SRC/tests/xvfb.sh"
trap end_window_test EXIT
trap 'exit 130' INT TERM HUP

start_xvfb 1920x1080

flavour=$("$BUILD/tests/sdl_probe" | head -n1)
case $flavour in
sdl12-compat*) min_w=960 min_h=720 max_w=1920 max_h=1080 ;;
*) min_w=320 min_h=240 max_w=320 max_h=240 ;;
esac
echo "the game runs on: $flavour"

start_game "$TMP/game.log" env -u SDL_VIDEODRIVER -u SDL12COMPAT_WINDOW_SCALING SDL_AUDIODRIVER=dummy \
    "$BUILD/unveil" || fail "no window named Unveil within 20 s"
# The title screen's backdrop band lies across rows 80-179 of 240: once the
# window shows it, the game has drawn a frame at its final size.
for _ in $(seq 50); do
    size=$(xwininfo -id "$W" | sed -n 's/^ *Width: *\([0-9]*\)/\1/p; s/^ *Height: *\([0-9]*\)/\1/p' | tr '\n' ' ')
    set -- $size
    w=$1 h=$2
    timeout 10 xwd -silent -id "$W" >"$TMP/shot.xwd" 2>/dev/null &&
        lit=$(convert "xwd:$TMP/shot.xwd" -crop "${w}x$((h * 100 / 240))+0+$((h * 80 / 240))" +repage \
            -threshold 5% -format '%[fx:mean]' info: 2>/dev/null)
    [ -n "${lit:-}" ] && awk -v m="$lit" 'BEGIN { exit !(m > 0.8) }' && break
    sleep 0.1
done
echo "window ${w}x${h}, backdrop band ${lit:-?} lit"
[ "$w" -ge "$min_w" ] && [ "$h" -ge "$min_h" ] && [ "$w" -le "$max_w" ] && [ "$h" -le "$max_h" ] ||
    fail "window ${w}x${h}, expected ${min_w}x${min_h} to ${max_w}x${max_h} on $flavour"
[ $((w * 3)) -eq $((h * 4)) ] || fail "window ${w}x${h} is not 4:3"
awk -v m="${lit:-0}" 'BEGIN { exit !(m > 0.8) }' || fail "the window does not show the title screen's backdrop"

quits_on_sigterm game 5
echo "quit with status 0"
echo PASS
