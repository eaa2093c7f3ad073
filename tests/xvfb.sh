# Sourced by the real-window tests: starts a private Xvfb and points DISPLAY
# at it. The caller defines fail() and TMP, and ends XPID and the game whose
# pid it writes to TMP/game.pid.
#
#   start_xvfb WIDTHxHEIGHT

start_xvfb() {
    # -displayfd lets the server pick a free display itself: no race with
    # other servers started at the same time.
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$TMP/display" >"$TMP/xvfb.log" 2>&1 &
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
    echo "Xvfb $1 on $DISPLAY"
}
