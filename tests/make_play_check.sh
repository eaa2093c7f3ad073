#!/bin/bash
# What `make play` says once the game has ended, with a stand-in game that
# ends as the real one can: 1 after its own "Unable to open audio!" or after
# Xlib's message when the X connection dies, 255 after a silent failed
# start-up, 0 after a quit. Make's own rules (build, setup) are not run.
#
#   make_play_check.sh SOURCE_DIR
set -u

SRC=$(cd "${1:?source directory}" && pwd) || exit 1
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-play.XXXXXX") || exit 1
trap 'rm -rf "$TMP"' EXIT

failed=0

# check NAME STATUS GAME_SAYS WANTED UNWANTED: WANTED and UNWANTED are
# fixed strings; an empty WANTED asks for nothing beyond what the game said.
check() {
    local name=$1 status=$2 says=$3 wanted=$4 unwanted=$5 out rc bad=0
    printf '%s' "$says" >"$TMP/says"
    printf '#!/bin/sh\n[ -s "%s" ] && { cat "%s"; echo; } >&2\nexit %s\n' \
        "$TMP/says" "$TMP/says" "$status" >"$TMP/unveil"
    chmod +x "$TMP/unveil"
    # Not a sub-make of whatever runs the test (`make test`).
    out=$(cd "$SRC" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
        make -s -o build -o setup play BUILD="$TMP" 2>&1 <&-)
    rc=$?
    out=$(printf '%s\n' "$out" | grep -Ev '^make(\[[0-9]+\])?: \*\*\*')
    if [ "$status" -eq 0 ] && [ "$rc" -ne 0 ]; then
        echo "FAIL: $name: make play failed ($rc) after a quit"; bad=1
    elif [ "$status" -ne 0 ] && [ "$rc" -eq 0 ]; then
        echo "FAIL: $name: make play succeeded after status $status"; bad=1
    fi
    if [ -n "$wanted" ] && ! printf '%s' "$out" | grep -qF -- "$wanted"; then
        echo "FAIL: $name: no \"$wanted\" in:"; printf '%s\n' "$out" | sed 's/^/  | /'; bad=1
    fi
    if [ -z "$wanted" ] && [ "$out" != "$says" ]; then
        echo "FAIL: $name: more than the game's own words:"; printf '%s\n' "$out" | sed 's/^/  | /'; bad=1
    fi
    if [ -n "$unwanted" ] && printf '%s' "$out" | grep -qF -- "$unwanted"; then
        echo "FAIL: $name: it says \"$unwanted\":"; printf '%s\n' "$out" | sed 's/^/  | /'; bad=1
    fi
    if [ "$bad" -eq 0 ]; then echo "ok: $name"; else failed=1; fi
}

xlib='XIO:  fatal IO error 11 (Resource temporarily unavailable) on X server ":1"'
check "X connection lost" 1 "$xlib" "the message above" "audio device"
check "no audio device" 1 "Unable to open audio!" "the message above" ""
check "failed start-up" 255 "" "did not start" ""
check "quit" 0 "" "" ""
check "other status" 3 "" "" ""
exit $failed
