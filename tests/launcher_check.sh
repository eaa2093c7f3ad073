#!/bin/bash
# The launcher's choices, with the screen's size given by a stand-in
# xdpyinfo and a stand-in game (sdl_probe, which links SDL 1.2 as the game
# does and prints the scaling settings it was started with).
#
#   launcher_check.sh SOURCE_DIR PROBE
set -u

SRC=$(cd "${1:?source directory}" && pwd) || exit 1
PROBE=${2:?sdl_probe}
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-launcher.XXXXXX") || exit 1
trap 'rm -rf "$TMP"' EXIT

source "$(dirname "$0")/game_process.sh"   # fail

# Data and program directories apart, with a blank and a quote, as the
# installed ones may have.
DATA="$TMP/data dir's"
PROGRAM="$TMP/lib dir's/game"
mkdir -p "$DATA" "${PROGRAM%/game}" "$TMP/bin" || exit 1
cp "$PROBE" "$PROGRAM" || exit 1
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
template=$(cat "$SRC/pkg/unveil.in")
template=${template//@UNVEIL_DATA_DIR_QUOTED@/$(quote "$DATA")}
printf '%s\n' "${template//@UNVEIL_PROGRAM_QUOTED@/$(quote "$PROGRAM")}" >"$TMP/unveil"
chmod +x "$TMP/unveil"

cat >"$TMP/bin/xdpyinfo" <<'XEOF'
#!/bin/sh
[ -n "${FAKE_SCREEN:-}" ] || exit 1
echo "name of display:    :0"
echo "screen #0:"
echo "  dimensions:    ${FAKE_SCREEN} pixels (508x285 millimeters)"
XEOF
chmod +x "$TMP/bin/xdpyinfo"

flavour=$("$PROBE" | head -n1)
echo "the game would run on: $flavour"
compat=no
case $flavour in sdl12-compat*) compat=yes ;; esac

# launch [ENV=VALUE...] -- [ARGS...]: sets status, and got to the probe's
# two setting lines, joined.
launch() {
    local envs=()
    while [ "$1" != -- ]; do envs+=("$1"); shift; done
    shift
    (cd "$TMP" && env -u SDL12COMPAT_WINDOW_SCALING -u SDL12COMPAT_SCALE_METHOD \
        PATH="$TMP/bin:$PATH" "${envs[@]}" "$TMP/unveil" "$@") >"$TMP/out" 2>"$TMP/err"
    status=$?
    got=$(tail -n +2 "$TMP/out" | tr '\n' ' ' | sed 's/ $//')
    return $status
}

# Screen -> the scale sdl12-compat gets; classic SDL gets none.
cases="1920x1080:3 1366x768:2 1280x720:2 2560x1440:5 3840x2160:7 800x600:2 640x480:1 320x240:1 1080x1920:3 :1"
for c in $cases; do
    screen=${c%%:*}
    want=${c##*:}
    if [ $compat = yes ]; then
        expect="SDL12COMPAT_WINDOW_SCALING=$want SDL12COMPAT_SCALE_METHOD=nearest"
    else
        expect="SDL12COMPAT_WINDOW_SCALING= SDL12COMPAT_SCALE_METHOD="
    fi
    launch FAKE_SCREEN="$screen" -- || fail "screen '$screen': status $status: $(cat "$TMP/err")"
    [ "$got" = "$expect" ] || fail "screen '${screen:-unknown}': got '$got', want '$expect'"
done
echo "scale by screen: ok ($cases)"

# The player's own choices win, on either flavour.
launch FAKE_SCREEN=1920x1080 -- --scale 4 || fail "--scale 4: status $status"
[ "$got" = "SDL12COMPAT_WINDOW_SCALING=4 SDL12COMPAT_SCALE_METHOD=nearest" ] || fail "--scale 4 gave '$got'"
launch FAKE_SCREEN=1920x1080 -- --scale=2 || fail "--scale=2: status $status"
[ "$got" = "SDL12COMPAT_WINDOW_SCALING=2 SDL12COMPAT_SCALE_METHOD=nearest" ] || fail "--scale=2 gave '$got'"
launch FAKE_SCREEN=1920x1080 SDL12COMPAT_WINDOW_SCALING=1.5 SDL12COMPAT_SCALE_METHOD=linear -- ||
    fail "preset scaling: status $status"
[ "$got" = "SDL12COMPAT_WINDOW_SCALING=1.5 SDL12COMPAT_SCALE_METHOD=linear" ] || fail "preset scaling gave '$got'"
echo "--scale and SDL12COMPAT_WINDOW_SCALING: ok"

# Mistakes are refused before the game starts.
for args in "--scale" "--scale 0" "--scale x" "--scale -2" "--fullscreen"; do
    launch FAKE_SCREEN=1920x1080 -- $args && fail "'$args' was accepted"
    [ "$status" -eq 2 ] || fail "'$args' ended with $status, not 2"
    [ -s "$TMP/out" ] && fail "'$args' still started the game"
    grep -q '^unveil: ' "$TMP/err" || fail "'$args' gave no message"
done
echo "bad options: refused with status 2"

launch -- --help || fail "--help ended with $status"
for word in "--scale N" SDL12COMPAT_WINDOW_SCALING sdl12-compat "85%"; do
    grep -qF -- "$word" "$TMP/out" || fail "--help does not mention $word"
done
echo "--help: ok"
echo PASS
