# shellcheck shell=bash
# Sourced by the tests that start the real game through a launcher and end it
# with SIGTERM, as a desktop session would; the launcher passes it on.

# fail MESSAGE: the verdict, with what the game wrote to TMP/game.log.
fail() {
    echo "FAIL: $*"
    [ -s "$TMP/game.log" ] && { echo "--- game output:"; cat "$TMP/game.log"; }
    exit 1
}

# running PID PROGRAM: prints the process that runs PROGRAM, PID itself (a
# launcher that exec'd it) or a child of PID (a launcher that waits for it).
running() {
    local pid=$1 program=$2 child children=""
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] && echo "$pid" && return 0
    read -r children <"/proc/$pid/task/$pid/children" 2>/dev/null
    for child in $children; do
        [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$program" ] && echo "$child" && return 0
    done
    return 1
}

# sdl_listens PID PROGRAM: waits, 20 s at most, until PROGRAM runs as PID
# or its child (see running) with a SIGTERM handler in place, which the game
# installs as it starts: from then on SIGTERM is a quit request, not death.
# Sets LISTENER to the process. Fails when PID ends first or the time runs out.
sdl_listens() {
    local pid=$1 program mask
    program=$(readlink -f "$2")
    LISTENER=""
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || return 1
        LISTENER=$(running "$pid" "$program")
        if [ -n "$LISTENER" ]; then
            mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$LISTENER/status" 2>/dev/null)
            # Signal n is bit n-1 of the mask; SIGTERM is 15.
            [ -n "$mask" ] && (((16#$mask >> 14) & 1)) && return 0
        fi
        sleep 0.1
    done
    return 1
}

# has_ended PID [SECONDS]: waits at most SECONDS (20 by default) for process
# PID to end; a zombie has ended, whoever is left to reap it.
has_ended() {
    for _ in $(seq $((${2:-20} * 10))); do
        kill -0 "$1" 2>/dev/null || return 0
        [ "$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null)" = Z ] && return 0
        sleep 0.1
    done
    return 1
}

# expect_listening WHAT PROGRAM: the game started as GPID must come to run
# PROGRAM with SDL listening; when it does not, fails saying how WHAT ended.
expect_listening() {
    sdl_listens "$GPID" "$2" && return 0
    kill -0 "$GPID" 2>/dev/null && fail "the $1 did not start SDL within 20 s"
    wait "$GPID"
    status=$?
    GPID=""
    fail "the $1 ended at start with status $status (255: display or pictures, 1: audio)"
}

# quits_on_sigterm WHAT [SECONDS]: sends SIGTERM to the game started as GPID,
# which must end with status 0 within SECONDS (20 by default); a failure
# names WHAT.
quits_on_sigterm() {
    local seconds=${2:-20}
    # SDL turns SIGTERM into a quit request, which the menu obeys.
    kill -TERM "$GPID"
    has_ended "$GPID" "$seconds" || fail "the $1 did not quit within $seconds s of SIGTERM"
    wait "$GPID"
    status=$?
    GPID=""
    [ "$status" -eq 0 ] || fail "the $1 quit with status $status"
}
