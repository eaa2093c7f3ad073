#!/bin/bash
# The build's launcher on a 1920x1080 X screen, as `make play` starts it: the
# game runs on sdl12-compat (the build's fetched copy, or the pass's own) in
# a 960x720 window of class "unveil"; with --classic-sdl, where this pass's
# SDL 1.2 is the classic library, on that one in a 320x240 window of the same
# class. Each shows the title screen and quits with status 0 on SIGTERM.
# Then the scale for the X server's second screen, an 800x600 one, when the
# DISPLAY names it.
#
#   launcher_window.sh BUILD_DIR SOURCE_DIR [--first-start-fails]
#
# --first-start-fails: the first start ends at once with status 255, as on a
# transient X connection failure, so the start must be tried again; the test
# ends after the first window.
set -u

BUILD=$(cd "${1:?build directory}" && pwd) || exit 1
SRC=$(cd "${2:?source directory}" && pwd) || exit 1
FIRST_START_FAILS=""
[ "${3:-}" = --first-start-fails ] && FIRST_START_FAILS=1
for tool in Xvfb xdpyinfo xdotool xwininfo xprop xwd convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (sh scripts/setup.sh test installs it)"; exit 1; }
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

start_xvfb 1920x1080 800x600

pass=$("$BUILD/tests/sdl_probe" | head -n1)
echo "this pass's SDL 1.2: $pass"

# window WHAT FLAVOUR WIDTHxHEIGHT [OPTIONS...]: starts the build's launcher
# with OPTIONS; the game must run on FLAVOUR (classic or sdl12-compat) in a
# window of that size and class "unveil", show the title screen, and quit
# with status 0 when the launcher gets SIGTERM.
window() {
    local what=$1 flavour=$2 want=$3 lib got size lit w h
    shift 3
    start_game "$TMP/game.log" env -u SDL_VIDEODRIVER -u SDL12COMPAT_WINDOW_SCALING -u SDL_VIDEO_X11_WMCLASS \
        SDL_AUDIODRIVER=dummy "$BUILD/unveil" "$@" || fail "$what: no window named Unveil within 20 s"
    expect_listening "$what" "$BUILD/game"
    # The library the game has loaded.
    lib=$(sed -n 's|.* \(/.*/libSDL-1\.2\.so[.0-9]*\)$|\1|p' "/proc/$LISTENER/maps" | head -n1)
    got=classic
    grep -q SDL12COMPAT_WINDOW_SCALING "$lib" && got=sdl12-compat
    [ "$got" = "$flavour" ] || fail "$what: the game runs on $got ($lib), not $flavour"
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
    class=$(xprop -id "$W" WM_CLASS)
    echo "$what: $got ($lib), window ${w}x${h}, backdrop band ${lit:-?} lit, $class"
    [ "${w}x${h}" = "$want" ] || fail "$what: window ${w}x${h}, not $want"
    awk -v m="${lit:-0}" 'BEGIN { exit !(m > 0.8) }' || fail "$what: the window does not show the title screen's backdrop"
    [ "$class" = 'WM_CLASS(STRING) = "unveil", "unveil"' ] || fail "$what: the window's class is not unveil: $class"
    quits_on_sigterm "$what" 5
}

window "default start" sdl12-compat 960x720
[ -n "$FIRST_START_FAILS" ] && echo PASS && exit 0
case $pass in
classic*) window "--classic-sdl" classic 320x240 --classic-sdl ;;
*) echo "--classic-sdl: no classic library in this pass" ;;
esac

# The window opens on the DISPLAY's screen, and is scaled for that one: a
# stand-in game (sdl_probe) prints the scale it was given.
sed "s|^program=.*|program='$BUILD/tests/sdl_probe'|" "$BUILD/unveil" >"$TMP/probe-launcher" &&
    chmod +x "$TMP/probe-launcher" || exit 1
for screen in 0:3 1:2; do
    got=$(DISPLAY="$DISPLAY.${screen%:*}" env -u SDL12COMPAT_WINDOW_SCALING "$TMP/probe-launcher" |
        sed -n 's/^SDL12COMPAT_WINDOW_SCALING=//p')
    echo "screen ${screen%:*} of $DISPLAY: scale $got"
    [ "$got" = "${screen#*:}" ] || fail "screen ${screen%:*}: scale '$got', not ${screen#*:}"
done
echo PASS
