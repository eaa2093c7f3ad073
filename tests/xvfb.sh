# shellcheck shell=bash
# Sourced by the real-window tests: starts a private Xvfb and points DISPLAY
# at it, and starts the game in it; end_window_test, the caller's EXIT trap,
# ends them. The caller defines fail() and TMP, and sets XPID, GPID and WATCH
# empty before it sets the trap.
#
#   start_xvfb WIDTHxHEIGHT [WIDTHxHEIGHT...]   one X screen of each size
#   start_game LOG COMMAND...
#   end_window_test

# Ends the game and Xvfb, both signalled before either is waited for, then
# the watcher, and removes TMP.
end_window_test() {
    [ -n "$GPID" ] && kill "$GPID" 2>/dev/null
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null
    [ -n "$GPID" ] && wait "$GPID" 2>/dev/null
    [ -n "$XPID" ] && wait "$XPID" 2>/dev/null
    [ -n "$WATCH" ] && kill "$WATCH" 2>/dev/null
    rm -rf "$TMP"
}

start_xvfb() {
    local screens=() size
    for size; do screens+=(-screen $((${#screens[@]} / 3)) "${size}x24"); done
    # -displayfd lets the server pick a free display itself: no race with
    # other servers started at the same time.
    Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp 3>"$TMP/display" >"$TMP/xvfb.log" 2>&1 &
    XPID=$!

    # Should the test's shell be killed outright (a ctest timeout), still end
    # the server and the game.
    (
        trap '' INT TERM HUP
        while kill -0 $$ 2>/dev/null; do sleep 1; done
        kill "$XPID" 2>/dev/null
        g=$(cat "$TMP/game.pid" 2>/dev/null)
        [ -n "$g" ] && kill "$g" 2>/dev/null
        rm -rf "$TMP"
    ) >/dev/null 2>&1 &
    WATCH=$!

    local n=""
    for _ in $(seq 100); do
        n=$(head -n1 "$TMP/display" 2>/dev/null)
        if [ -n "$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
            break
        fi
        n=""
        kill -0 "$XPID" 2>/dev/null || { cat "$TMP/xvfb.log"; fail "Xvfb did not start"; }
        sleep 0.1
    done
    [ -n "$n" ] || fail "Xvfb did not answer within 10 s"
    export DISPLAY=":$n"
    echo "Xvfb $* on $DISPLAY"
}

# Starts the game (COMMAND) with its output in LOG and waits up to 20 s for
# its window, named Unveil; sets GPID and W. On a loaded machine an X
# connection can fail for a moment (XOpenDisplay meets EAGAIN), and the game
# then ends with 255 before any window (here about one start in seven
# against an idle Xvfb): such a start is tried again, up to five starts in
# all, and said so. With FIRST_START_FAILS set, the first start ends
# that way at once, to check the retry.
start_game() {
    local log=$1 try status
    shift
    for try in 1 2 3 4 5; do
        if [ "$try" -eq 1 ] && [ -n "${FIRST_START_FAILS:-}" ]; then
            sh -c 'exit 255' >"$log" 2>&1 &
        else
            "$@" >"$log" 2>&1 &
        fi
        GPID=$!
        echo "$GPID" >"$TMP/game.pid"
        W=""
        for _ in $(seq 200); do
            W=$(xdotool search --onlyvisible --name '^Unveil$' 2>/dev/null | head -n1)
            [ -n "$W" ] && return 0
            kill -0 "$GPID" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$GPID" 2>/dev/null && return 1
        wait "$GPID"
        status=$?
        GPID=""
        echo "the game ended with status $status before its window appeared (start $try of 5)"
        [ -s "$log" ] && sed 's/^/  | /' "$log"
        [ "$try" -lt 5 ] && echo "starting it again: an X connection can fail for a moment" && sleep 0.2
    done
    return 1
}
