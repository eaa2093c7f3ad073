#!/bin/bash
# Tests the handheld port, PORT_BUILD/unveil.zip, under qemu-user on stand-ins
# for firmwares: for each CPU, a root of Debian 11 (glibc 2.31, old firmware)
# and of Debian 12 (glibc 2.36, current firmware), each holding only glibc,
# libstdc++ and SDL2 with what SDL2 needs (firmware_root.sh).
#
# For each root: every program and library of that CPU meets the loader's
# demands there (check_elves.sh); then the port, unzipped into a card's
# ports folder, is started by its launch script, once through a stand-in
# ports framework (framework/) and once by hand from the port's folder. The
# game must start on the SDL 1.2 the script chose for that glibc (its
# mapped files are read while it runs), show its title (a frame saved by
# frame_tap.c, compared with the host's), end with status 0 on SIGTERM, and
# leave nothing outside its folder. A game that cannot start hands its
# status back through the script.
#
# The host's bash runs the script; exec_arm.c, preloaded into it, hands the
# script's ARM programs to qemu (no binfmt_misc registration is made).
#
#   run_port_tests.sh PORT_BUILD SOURCE_DIR
set -u
PORT=$(cd "${1:?port build directory}" && pwd) || exit 1
SOURCE=$(cd "${2:?source directory}" && pwd) || exit 1
HERE="$SOURCE/tests/port"
WORK="$PORT/test"
ZIP="$PORT/unveil.zip"
[ -f "$ZIP" ] || { echo "no $ZIP: make port first" >&2; exit 1; }
# The title must be on screen by then; the tap saves that frame.
TITLE_FRAME=30
# Only a hang can reach this; an emulated start takes seconds.
LIMIT_S=600

passed=0
failed=0
verdict() {   # verdict NAME STATUS [DETAIL]
    if [ "$2" = 0 ]; then
        passed=$((passed + 1))
        echo "ok $1${3:+: $3}"
    else
        failed=$((failed + 1))
        echo "FAILED $1${3:+: $3}"
    fi
}

for d in /opt/system/Tools/PortMaster /opt/tools/PortMaster /roms/ports/PortMaster; do
    if [ -d "$d" ]; then
        echo "$d exists on this machine: the launch script would take it for the framework" >&2
        exit 1
    fi
done

rm -rf "$WORK"
mkdir -p "$WORK"
gcc -O2 -Wall -Wextra -shared -fPIC -o "$WORK/exec_arm.so" "$HERE/exec_arm.c" -ldl || exit 1

# expect NAME CONDITION...: one check, its verdict from the condition's status.
expect() {
    local name=$1
    shift
    "$@" >/dev/null 2>&1
    verdict "$name" $?
}

snapshot() {   # the files of each directory, but the port's own folder
    for d in "$@"; do
        find "$d" -path "$d/ports/unveil" -prune -o -printf '%p %s %T@ %m\n'
    done | sort
}

# title_matches BMP: the static parts of the title (logo, figure, menu) are
# where the saved frame and the host's title screen agree; the scroller and
# the drifting backdrop differ with the moment.
title_matches() {
    local differing
    # The fuzz takes up the ways the two SDLs widen 16-bit colours.
    differing=$(compare -fuzz 4% -metric AE "$1" "$SOURCE/docs/title.png" null: 2>&1 >/dev/null)
    echo "$differing differing pixels of 76800"
    [ "${differing%%.*}" -lt 38400 ] 2>/dev/null
}

# sdl_for SUITE: the SDL 1.2 the launch script picks for that release's glibc.
sdl_for() { if [ "$1" = bullseye ]; then echo sdl-classic; else echo sdl12-compat; fi; }

# run_case NAME ARCH SUITE MODE [VIDEO_DRIVER EXPECTED_STATUS]
#   MODE framework: the stand-in framework starts it; alone: from a shell
#   in the port's folder. With a video driver that cannot open, the game
#   ends by itself and its status must come back through the script.
run_case() {
    local name=$1 arch=$2 suite=$3 mode=$4 video=${5:-dummy} want=${6:-0}
    local device qemu cpu sdl
    case $arch in
    arm64) device=aarch64 qemu=qemu-aarch64 cpu=aarch64 ;;
    armhf) device=armhf qemu=qemu-arm cpu=armv7l ;;
    esac
    sdl=$(sdl_for "$suite")
    local root="$PORT/roots/$suite-$arch" t="$WORK/$name" failed_before=$failed
    local card="$t/card" home="$t/home" record="$t/record"
    mkdir -p "$card/ports" "$home" "$record" "$t/bin"
    (cd "$card/ports" && unzip -q "$ZIP") || { verdict "$name: unzip" 1; return; }
    if [ "$mode" = framework ]; then
        mkdir -p "$home/.local/share"
        cp -r "$HERE/framework" "$home/.local/share/PortMaster"
    fi
    # The device's uname, for the script started by hand.
    printf '#!/bin/sh\necho %s\n' "$cpu" >"$t/bin/uname"
    chmod +x "$t/bin/uname"
    local before
    before=$(snapshot "$card" "$root" "$home")
    : >"$record/calls"

    local game_dir="$card/ports/unveil" script
    if [ "$mode" = framework ]; then
        script="$card/ports/Unveil.sh"
    else
        script="../Unveil.sh"
    fi
    (cd "$game_dir" && exec env -i HOME="$home" PATH="$t/bin:$PATH" TERM=dumb \
        SDL_VIDEODRIVER="$video" SDL_AUDIODRIVER=dummy \
        UNVEIL_TEST_CARD="$card" UNVEIL_TEST_ARCH="$device" UNVEIL_TEST_RECORD="$record" \
        LD_PRELOAD="$WORK/exec_arm.so" UNVEIL_QEMU="$(command -v $qemu)" UNVEIL_FIRMWARE_ROOT="$root" \
        UNVEIL_EXEC_LOG="$record/exec" UNVEIL_GUEST_PRELOAD="$WORK/frame_tap.$device.so" \
        UNVEIL_TAP_FRAME=$TITLE_FRAME UNVEIL_TAP_BMP="$t/title.bmp" \
        bash "$script" >"$t/out" 2>&1) &
    local script_pid=$!

    local waited=0 game_pid=""
    if [ "$want" = 0 ]; then
        while [ ! -f "$t/title.bmp" ] && kill -0 "$script_pid" 2>/dev/null && [ $waited -lt $LIMIT_S ]; do
            sleep 1
            waited=$((waited + 1))
        done
        game_pid=$(awk '/\/game\./ { print $1 }' "$record/exec" 2>/dev/null | tail -n1)
        local maps=""
        [ -n "$game_pid" ] && maps=$(cat "/proc/$game_pid/maps" 2>/dev/null)
        expect "$name: the game runs on the port's $sdl" \
            grep -qF "$game_dir/libs.$device/$sdl/libSDL-1.2.so.0" <<<"$maps"
        expect "$name: and the port's SDL_mixer, not a firmware's" \
            grep -qF "$game_dir/libs.$device/libSDL_mixer-1.2.so.0" <<<"$maps"
        if [ "$sdl" = sdl12-compat ]; then
            expect "$name: sdl12-compat runs on the firmware's SDL2" grep -qF "$root/usr/lib/" <<<"$(grep libSDL2 <<<"$maps")"
        fi
        if [ -f "$t/title.bmp" ]; then
            local match
            match=$(title_matches "$t/title.bmp")
            verdict "$name: frame $TITLE_FRAME shows the title" $? "$match"
        else
            verdict "$name: frame $TITLE_FRAME shows the title" 1 "no frame $TITLE_FRAME within ${LIMIT_S}s"
        fi
        [ -n "$game_pid" ] && kill -TERM "$game_pid" 2>/dev/null
    fi
    local waited_end=0
    while kill -0 "$script_pid" 2>/dev/null && [ $waited_end -lt $LIMIT_S ]; do
        sleep 1
        waited_end=$((waited_end + 1))
    done
    kill -0 "$script_pid" 2>/dev/null && kill -KILL "$script_pid"
    wait "$script_pid"
    local status=$?
    verdict "$name: the script ends with the game's status $want" $((status != want)) "status $status"
    # tee, which writes log.txt for the script, may end a moment after it.
    local tries=0
    while ! grep -qx "Unveil ended with status [0-9]*" "$game_dir/log.txt" 2>/dev/null && [ $tries -lt 300 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    expect "$name: log.txt names glibc and the SDL chosen" grep -q "^Unveil on $device, glibc [0-9.]*: $sdl\$" "$game_dir/log.txt"
    expect "$name: log.txt ends with the game's status" grep -qx "Unveil ended with status $want" "$game_dir/log.txt"

    local calls
    calls=$(cat "$record/calls")
    if [ "$mode" = framework ]; then
        # The key mapper runs beside the script: its line may come anywhere.
        expect "$name: the key mapper is started on the game with the port's map" \
            grep -qx "gptokeyb game.$device -c ./unveil.gptk" <<<"$calls"
        local want_calls
        want_calls="mod_standin
get_controls
pm_platform_helper $game_dir/game.$device LD_LIBRARY_PATH=$game_dir/libs.$device/$sdl:$game_dir/libs.$device SDL_GAMECONTROLLERCONFIG=03000000000000000000000000000000,Stand-in pad,a:b0,b:b1,platform:Linux,
pm_finish"
        expect "$name: the framework's steps, in order" \
            diff <(grep -v '^map\|^gptokeyb' <<<"$calls") <(echo "$want_calls")
        expect "$name: the key mapper knows every line of the map" \
            grep -qx "map: $(grep -c '^ *[a-z]' "$game_dir/unveil.gptk") lines" <<<"$calls"
    else
        expect "$name: no framework step is taken" test -z "$calls"
    fi

    local new_in_port
    new_in_port=$(cd "$t" && unzip -Z1 "$ZIP" | sed 's|/$||' | sort >zip.list &&
        (cd "$card/ports" && find Unveil.sh unveil | sort) | comm -13 zip.list -)
    expect "$name: the game wrote nothing outside its folder" \
        diff <(echo "$before") <(snapshot "$card" "$root" "$home")
    verdict "$name: its folder gained log.txt alone" $([ "$new_in_port" = unveil/log.txt ]; echo $?) \
        "$(echo $new_in_port)"
    [ "$failed" -gt "$failed_before" ] && { echo "--- $name: the script's output"; cat "$t/out"; }
    if [ "$name" = aarch64-bookworm-framework ] && [ -f "$t/title.bmp" ]; then
        convert "$t/title.bmp" "$PORT/title-aarch64.png" && echo "   the title under emulation: $PORT/title-aarch64.png"
    fi
}

# The zip as the framework's catalogue and installer take it: the two items
# its port.json names, and in the folder what a player and the catalogue need.
unzip -Z1 "$ZIP" >"$WORK/zip.list"
expect "the zip holds Unveil.sh and unveil/ alone, the items of port.json" \
    diff <(sed 's|/.*||' "$WORK/zip.list" | sort -u) <(printf 'Unveil.sh\nunveil\n')
for item in '"name": "unveil.zip"' '"Unveil.sh",' '"unveil"' '"aarch64",' '"armhf"'; do
    expect "port.json names $item" grep -qF "$item" "$PORT/zip/unveil/port.json"
done
for f in port.json README.md screenshot.png LICENSE unveil.gptk gfx/ sound/ game.aarch64 game.armhf \
    libs.aarch64/libc-version libs.armhf/libc-version; do
    expect "the zip holds unveil/$f" grep -qx "unveil/$f" "$WORK/zip.list"
done
# The buttons: D-pad and left stick are the arrows, A and B the action key
# (left Ctrl), start and back Escape.
want_map="a leftctrl
b leftctrl
back esc
down down
left left
left_analog_down down
left_analog_left left
left_analog_right right
left_analog_up up
right right
start esc
up up"
expect "the key map gives the game's keys to the buttons" diff <(echo "$want_map") \
    <(sed 's/#.*//' "$PORT/zip/unveil/unveil.gptk" | awk -F '[ \t]*=[ \t]*' 'NF == 2 { gsub(/[ \t]/, ""); print $1, $2 }' | sort)

for arch in arm64 armhf; do
    case $arch in
    arm64) device=aarch64 triplet=aarch64-linux-gnu qemu=qemu-aarch64 ;;
    armhf) device=armhf triplet=arm-linux-gnueabihf qemu=qemu-arm ;;
    esac
    sysroot="$PORT/$arch/sysroot"
    # The tap is built as the port is, to load on either root.
    "$triplet-gcc" $(sh "$SOURCE/scripts/sysroot_libc_flags.sh" "$triplet" "$sysroot" c) \
        $(sh "$SOURCE/scripts/sysroot_libc_flags.sh" "$triplet" "$sysroot" link) \
        -O2 -Wall -Wextra -shared -fPIC -o "$WORK/frame_tap.$device.so" "$HERE/frame_tap.c" -ldl || exit 1
    for suite in bullseye bookworm; do
        root="$PORT/roots/$suite-$arch"
        sh "$HERE/firmware_root.sh" "$arch" "$suite" "$root" "$PORT/apt/$arch-$suite" || exit 1
        glibc=$("$(command -v $qemu)" -L "$root" "$PORT/zip/unveil/libs.$device/libc-version")
        echo "== $device on Debian's $suite (glibc $glibc): $(wc -l <"$root/.complete") packages"
        sdl=$(sdl_for "$suite")
        rm -rf "$WORK/elves" && mkdir -p "$WORK/elves" && (cd "$WORK/elves" && unzip -q "$ZIP")
        out=$(bash "$HERE/check_elves.sh" "$WORK/elves/unveil" "$device" "$root" "$sdl")
        verdict "$device-$suite: every program and library loads there with its $sdl" $? "
$out"
        if [ "$suite" = bullseye ]; then
            # What the script's choice keeps from old firmwares.
            out=$(bash "$HERE/check_elves.sh" "$WORK/elves/unveil" "$device" "$root" sdl12-compat)
            verdict "$device-$suite: sdl12-compat would not load there" $((! $?)) "
$(grep FAILED <<<"$out" | sed 's/FAILED/  as it must, refused/')"
        fi
        run_case "$device-$suite-framework" "$arch" "$suite" framework
        run_case "$device-$suite-alone" "$arch" "$suite" alone
    done
    run_case "$device-bookworm-no-display" "$arch" bookworm framework nosuchdriver 255
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
