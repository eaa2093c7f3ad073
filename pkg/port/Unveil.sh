#!/bin/bash
# Unveil on a Linux handheld, started from the firmware's Ports menu through
# its ports framework, or by hand from a shell without one.

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
if [ -d "/opt/system/Tools/PortMaster/" ]; then
    controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
    controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
    controlfolder="$XDG_DATA_HOME/PortMaster"
else
    controlfolder="/roms/ports/PortMaster"
fi

if [ -f "$controlfolder/control.txt" ]; then
    # shellcheck source=/dev/null
    source "$controlfolder/control.txt"
    # shellcheck source=/dev/null
    [ -f "$controlfolder/mod_${CFW_NAME}.txt" ] && source "$controlfolder/mod_${CFW_NAME}.txt"
    get_controls
    # shellcheck disable=SC2154 # set by control.txt
    GAMEDIR="/$directory/ports/unveil"
else
    # By hand: the game's folder lies beside this script, for the shell's CPU.
    unset CDPATH
    GAMEDIR="$(cd "$(dirname "$0")" && pwd)/unveil"
    case $(uname -m) in
    aarch64 | arm64) DEVICE_ARCH=aarch64 ;;
    x86_64 | amd64) DEVICE_ARCH=x86_64 ;;
    *) DEVICE_ARCH=$(uname -m) ;;
    esac
fi
# Filled in when the zip is made: the oldest glibc the port loads on.
glibc_floor="@PORT_GLIBC_FLOOR@"
logging=""

# say TEXT: a line on the device's screen (or the terminal) and in the log.
say() {
    if declare -F pm_message >/dev/null; then
        pm_message "Unveil: $*"
    else
        printf 'Unveil: %s\n' "$*" >&2
    fi
    [ -n "$logging" ] && printf 'Unveil: %s\n' "$*" >&3
}

lock="$GAMEDIR/.running"
locked=""
mapper=""
game_pid=""
finish() {
    say "ended with status $1"
    if [ -n "$mapper" ]; then
        kill "$mapper" 2>/dev/null
        wait "$mapper" 2>/dev/null
    fi
    [ -n "$locked" ] && rm -rf "$lock"
    declare -F pm_finish >/dev/null && pm_finish
    exit "$1"
}

cd "$GAMEDIR" || { say "no folder $GAMEDIR"; exit 1; }

# One game at a time: a second start leaves the first, its mapper and its
# log be. A lock whose owner is gone (the power cut mid-game) is taken over.
if ! mkdir "$lock" 2>/dev/null; then
    owner=""
    [ -f "$lock/pid" ] && [ ! -L "$lock/pid" ] && read -r owner <"$lock/pid"
    if [[ $owner =~ ^[0-9]+$ ]] && tr '\0' ' ' <"/proc/$owner/cmdline" 2>/dev/null | grep -q 'Unveil\.sh'; then
        say "already running (process $owner): this start leaves it be"
        exit 1
    fi
    rm -rf "$lock"
    mkdir "$lock" || { say "cannot make $lock"; exit 1; }
fi
locked=1
echo $$ >"$lock/pid"

# The log is a new file of our own, renamed into place: a link or a FIFO
# planted at log.txt is replaced, never followed or opened.
log="$GAMEDIR/log.txt"
new_log="$GAMEDIR/.log.$$"
rm -rf "$new_log"
if (set -C && : >"$new_log") 2>/dev/null && exec 3>>"$new_log" && mv -f "$new_log" "$log" 2>/dev/null; then
    logging=1
else
    rm -f "$new_log"
    exec 3>/dev/null
    say "cannot write $log: no log this time"
fi

# SIGTERM, SIGHUP and SIGINT end the game (SDL turns SIGTERM into a quit),
# the mapper, and the script through the framework's last step.
on_signal() {
    say "stopped by SIG$1"
    local tries=0
    while [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; do
        # In play a quit only leaves for the menu: ask again, then insist.
        if [ $tries -lt 50 ]; then
            [ $((tries % 10)) = 0 ] && kill -TERM "$game_pid" 2>/dev/null
        else
            kill -KILL "$game_pid" 2>/dev/null
        fi
        tries=$((tries + 1))
        sleep 0.1 2>/dev/null || sleep 1
    done
    local status=0
    [ -n "$game_pid" ] && { wait "$game_pid" 2>/dev/null; status=$?; }
    finish "$status"
}
trap 'on_signal TERM' TERM
trap 'on_signal HUP' HUP
trap 'on_signal INT' INT

game="game.$DEVICE_ARCH"
if [ ! -f "$game" ]; then
    builds=$(for f in game.*; do printf ' %s' "${f#game.}"; done)
    say "no build for this CPU ($DEVICE_ARCH); the port has one for:$builds"
    finish 1
fi
if [[ ${CFW_GLIBC:-} =~ ^[0-9]+$ && ${glibc_floor/./} =~ ^[0-9]+$ ]] && [ "$CFW_GLIBC" -lt "${glibc_floor/./}" ]; then
    say "this firmware's glibc ($CFW_GLIBC) is older than the $glibc_floor the game needs"
    finish 1
fi
# The framework's installer may have dropped the exec bits.
chmod +x "$game" "libs.$DEVICE_ARCH/sdlcheck" 2>/dev/null

# sdl12-compat draws through the firmware's SDL2: full screen on the panel,
# 4:3 kept, sharp pixels. Where SDL2 draws in a window (X11, Wayland), the
# window is as large as the panel allows at 4:3, in its middle.
export SDL12COMPAT_SCALE_METHOD=${SDL12COMPAT_SCALE_METHOD:-nearest}
if [ -z "${SDL12COMPAT_WINDOW_SCALING:-}" ] && [[ ${DISPLAY_WIDTH:-} =~ ^[1-9][0-9]{0,4}$ &&
    ${DISPLAY_HEIGHT:-} =~ ^[1-9][0-9]{0,4}$ ]]; then
    # In millionths, rounded up, so that 240 rows times it reach the panel.
    across=$(((DISPLAY_WIDTH * 1000000 + 319) / 320)) down=$(((DISPLAY_HEIGHT * 1000000 + 239) / 240))
    scale=$((across < down ? across : down))
    SDL12COMPAT_WINDOW_SCALING=$((scale / 1000000)).$(printf '%06d' $((scale % 1000000)))
    export SDL12COMPAT_WINDOW_SCALING
    export SDL_VIDEO_CENTERED=1
fi

if [ -n "${GPTOKEYB:-}" ]; then
    # shellcheck disable=SC2086 # a command of several words ("$ESUDO .../gptokeyb")
    $GPTOKEYB "$game" -c "./unveil.gptk" &
    mapper=$!
fi
declare -F pm_platform_helper >/dev/null && pm_platform_helper "$GAMEDIR/$game"

# run_game [AUDIO_DRIVER]: the game, its output into the log; sets status
# and output (what it printed).
run_game() {
    local from=0
    [ -n "$logging" ] && from=$(wc -c <"$log")
    (
        [ -n "$1" ] && export SDL_AUDIODRIVER="$1"
        exec "./$game"
    ) >&3 2>&3 &
    game_pid=$!
    wait "$game_pid"
    status=$?
    game_pid=""
    output=""
    [ -n "$logging" ] && output=$(tail -c +$((from + 1)) "$log")
}

# limited SECONDS COMMAND...: the command's output; it is ended after SECONDS.
limited() {
    local seconds=$1 pid tries=0
    shift
    "$@" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && [ $tries -lt $((seconds * 10)) ]; do
        sleep 0.1 2>/dev/null || sleep 1
        tries=$((tries + 1))
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
}

say "starting $game${SDL12COMPAT_WINDOW_SCALING:+, window scale $SDL12COMPAT_WINDOW_SCALING}"
run_game ""
if [ "$status" = 1 ] && grep -qx 'Unable to open audio!' <<<"$output"; then
    say "no sound device could be opened: starting again without sound"
    run_game dummy
fi
# sdl12-compat says it when it cannot find SDL2, and gives up.
if grep -q 'Failed loading SDL2 library' <<<"$output"; then
    say "this firmware has no SDL2 (libSDL2-2.0.so.0), which the game draws through"
elif too_old=$(grep -o 'SDL2 [0-9.]* library is too old' <<<"$output"); then
    say "this firmware's $too_old: the game needs SDL2 2.0.7 or newer"
elif [ "$status" = 255 ]; then
    # The game says nothing of why; SDL tells its helper.
    check=$(limited 10 "./libs.$DEVICE_ARCH/sdlcheck" | tail -n 1)
    if [[ $check == "SDL opens the screen"* ]]; then
        say "a picture in gfx/ is missing or broken (status 255; $check)"
    else
        say "the screen could not be opened (status 255): ${check:-sdlcheck said nothing}"
    fi
elif [ "$status" != 0 ]; then
    say "the game could not start or failed (status $status): $(tail -n 1 <<<"$output")"
fi
finish "$status"
