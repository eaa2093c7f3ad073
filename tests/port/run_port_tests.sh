#!/bin/bash
# Tests the handheld port, PORT_BUILD/unveil.zip, on stand-ins for firmwares:
# for each CPU of the zip, a root of Debian 11 (glibc 2.31, old firmware) and
# of Debian 12 (glibc 2.36, current firmware), each holding only glibc,
# libstdc++ and SDL2 with what SDL2 needs (firmware_root.sh).
#
# For each root: every program and library of that CPU meets the loader's
# demands there with the port's glibc floor (check_elves.sh); then the port,
# unzipped into a card's ports folder, is started by its launch script,
# through a stand-in ports framework (framework/) and by hand from the port's
# folder. The game must start on the port's sdl12-compat over the root's
# SDL2 (its mapped files are read while it runs), show its title (a frame
# saved by frame_tap.c, compared with the host's), end with status 0 when
# the script gets SIGTERM, leave no process behind and nothing outside its
# folder; with the root's SDL2 removed the script must say so. Then, on the
# x86_64 roots, a table of hostile cases (card paths, planted files, a second
# start, signals, no key mapper, no sound device, an old glibc), and the
# picture on X servers of a handheld's panel sizes (Xvfb, SDL2's own X11
# driver), for both CPUs.
#
# aarch64: the host's bash runs the script; exec_arm.c, preloaded into it,
# hands the script's ARM programs to qemu-user with the root (no binfmt_misc
# registration is made). x86_64: natively inside the root (in_root.sh: a
# mount namespace of its own and chroot, so root is needed), with the root's
# static bash and busybox as the firmware's shell and tools.
#
#   run_port_tests.sh PORT_BUILD SOURCE_DIR
#
# UNVEIL_PORT_CASES, a regular expression, runs only the launch cases whose
# names it matches (the zip's and the loader's checks always run).
set -u
PORT=$(cd "${1:?port build directory}" && pwd) || exit 1
SOURCE=$(cd "${2:?source directory}" && pwd) || exit 1
HERE="$SOURCE/tests/port"
WORK="$PORT/test"
ZIP="$PORT/unveil.zip"
PORT_FACTS="$SOURCE/scripts/port_facts.sh"
# shellcheck source=/dev/null
. "$PORT_FACTS"
[ -f "$ZIP" ] || { echo "no $ZIP: make port first" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "the x86_64 runs chroot into their roots: run as root" >&2; exit 1; }
# The title must be on screen by then; the tap saves that frame.
TITLE_FRAME=30
# Only a hang can reach these; a start takes a second natively, some under qemu.
LIMIT_S=300
END_LIMIT_S=60
SHOTS="$PORT/shots"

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

# expect NAME CONDITION...: one check, its verdict from the condition's status.
expect() {
    local name=$1
    shift
    "$@" >/dev/null 2>&1
    verdict "$name" $?
}

for d in /opt/system/Tools/PortMaster /opt/tools/PortMaster /roms/ports/PortMaster; do
    if [ -d "$d" ]; then
        echo "$d exists on this machine: the launch script would take it for the framework" >&2
        exit 1
    fi
done

rm -rf "$WORK" "$SHOTS"
mkdir -p "$WORK" "$SHOTS" /tmp/.X11-unix
gcc -O2 -Wall -Wextra -shared -fPIC -o "$WORK/exec_arm.so" "$HERE/exec_arm.c" -ldl || exit 1
for cpu in $PORT_ZIP_CPUS; do
    triplet=$(cpu_fact "$cpu" triplet)
    sysroot="$PORT/$cpu/sysroot"
    # The tap is built as the port is, to load on either root.
    # shellcheck disable=SC2046 # the flags are words
    "$triplet-gcc" $(sh "$SOURCE/scripts/sysroot_libc_flags.sh" "$triplet" "$sysroot" c) \
        $(sh "$SOURCE/scripts/sysroot_libc_flags.sh" "$triplet" "$sysroot" link) \
        -O2 -Wall -Wextra -shared -fPIC -o "$WORK/frame_tap.$(cpu_fact "$cpu" device).so" "$HERE/frame_tap.c" -ldl ||
        exit 1
done

# The maths functions glibc 2.29 versioned anew stay at their first
# versions in whatever is built as the port is (cmake/glibc_floor.h): none
# of the port's files calls them today, so a program of its own does.
printf '#include <math.h>\nint main(int c, char **v) { (void)v; return (int)(exp(c) + exp2(c) + log(c) + log2(c) + pow(c, 0.5)); }\n' \
    >"$WORK/maths.c"
for cpu in $PORT_ZIP_CPUS; do
    triplet=$(cpu_fact "$cpu" triplet)
    sysroot="$PORT/$cpu/sysroot"
    # shellcheck disable=SC2046 # the flags are words
    "$triplet-gcc" $(sh "$SOURCE/scripts/sysroot_libc_flags.sh" "$triplet" "$sysroot" c) \
        $(sh "$SOURCE/scripts/sysroot_libc_flags.sh" "$triplet" "$sysroot" link) -O2 -o "$WORK/maths.$cpu" "$WORK/maths.c" -lm
    newest=$(readelf -V -W "$WORK/maths.$cpu" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n1)
    verdict "$cpu: exp, exp2, log, log2 and pow need glibc $PORT_GLIBC_FLOOR at most" \
        "$([ "$(printf '%s\n%s\n' "$newest" "$PORT_GLIBC_FLOOR" | sort -V | tail -n1)" = "$PORT_GLIBC_FLOOR" ]; echo $?)" \
        "glibc $newest"
done

snapshot() {   # the files under each directory but those given with -x
    local skip=()
    while [ "${1:-}" = -x ]; do
        skip+=(-path "$2" -prune -o)
        shift 2
    done
    for d in "$@"; do
        find "$d" "${skip[@]}" -printf '%p %y %s %T@ %m\n'
    done | sort
}

# title_matches BMP: the static parts of the title (logo, figure, menu) are
# where the saved frame and the host's title screen agree; the scroller and
# the drifting backdrop differ with the moment.
title_matches() {
    local differing
    # The fuzz takes up the ways SDLs widen 16-bit colours.
    differing=$(compare -fuzz 4% -metric AE "$1" "$SOURCE/docs/title.png" null: 2>&1 >/dev/null)
    echo "$differing differing pixels of 76800"
    [ "${differing%%.*}" -lt 38400 ] 2>/dev/null
}

# glibc_of ROOT: the root's glibc as the framework's CFW_GLIBC has it (231
# for 2.31), from the banner its libc.so.6 prints when run.
glibc_of() {
    grep -ao 'release version [0-9]*\.[0-9]*' "$(find "$1/usr/lib" -name libc.so.6 | head -n1)" |
        head -n1 | sed 's/.* \([0-9]*\)\.\([0-9]*\)$/\1\2/'
}

# alive PID...: whether any of them still runs.
alive() {
    local p
    for p; do [ -n "$p" ] && kill -0 "$p" 2>/dev/null && return 0; done
    return 1
}

# left_behind DIR: the processes whose working directory lies in DIR.
left_behind() {
    local p cwd
    for p in /proc/[0-9]*; do
        cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
        [[ $cwd == "$1"/* ]] && echo "${p#/proc/} $(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)"
    done
}

# start_x WIDTHxHEIGHT: an X server with one screen of that size, its display
# number in xdisplay and its process in xpid.
start_x() {
    rm -f "$WORK/display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -br -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    xpid=$!
    local tries=0
    while [ ! -s "$WORK/display" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    xdisplay=$(cat "$WORK/display")
    [ -n "$xdisplay" ]
}

# panel_check SHOT WIDTH HEIGHT: the title fills the panel as the launch
# script asks: the largest 4:3 picture that fits (within a pixel of the
# script's scale), in the middle, black around it; it shows the title; its
# pixels are sharp: the picture holds no colour that sampling it back to
# 320 x 240 does not (a smoothing filter blends new ones), and at a whole
# scale it is that sample scaled up again, pixel for pixel.
panel_check() {
    local shot=$1 w=$2 h=$3 box pw ph px py
    local scale=$(( (w * 1000000 + 319) / 320 < (h * 1000000 + 239) / 240 ? (w * 1000000 + 319) / 320 : (h * 1000000 + 239) / 240 ))
    local want_w=$((320 * scale / 1000000)) want_h=$((240 * scale / 1000000))
    box=$(convert "$shot" -fuzz 2% -trim -format '%w %h %X %Y' info: 2>/dev/null)
    read -r pw ph px py <<<"${box//+/}"
    echo "picture ${pw}x${ph} at $px,$py (want ${want_w}x${want_h} in the middle of ${w}x${h})"
    [ $((pw - want_w)) -le 1 ] && [ $((want_w - pw)) -le 1 ] && [ $((ph - want_h)) -le 1 ] &&
        [ $((want_h - ph)) -le 1 ] || return 1
    [ $(((w - pw) / 2 - px)) -le 1 ] && [ $((px - (w - pw) / 2)) -le 1 ] &&
        [ $(((h - ph) / 2 - py)) -le 1 ] && [ $((py - (h - ph) / 2)) -le 1 ] || return 1
    convert "$shot" -crop "${pw}x${ph}+${px}+${py}" +repage "$shot.picture.png" &&
        convert "$shot.picture.png" -sample 320x240\! "$shot.sample.png" || return 1
    title_matches "$shot.sample.png" || return 1
    local in_picture in_sample
    in_picture=$(convert "$shot.picture.png" -format %k info:)
    in_sample=$(convert "$shot.sample.png" -format %k info:)
    echo "$in_picture colours in the picture, $in_sample in its 320x240 sample"
    [ "$in_picture" -le $((in_sample + in_sample / 50)) ] || return 1
    if [ $((scale % 1000000)) = 0 ]; then
        local differing
        differing=$(convert "$shot.sample.png" -sample "${pw}x${ph}"\! png:- |
            compare -metric AE "$shot.picture.png" - null: 2>&1)
        echo "whole scale $((scale / 1000000)): $differing pixels differ from the sample scaled up"
        [ "$differing" = 0 ] || return 1
    fi
}

# run_case NAME CPU SUITE [SETTING=VALUE...]: the launch script started once
# and judged. Settings:
#   mode=framework|alone  through the stand-in framework (its installer's
#                         zip: no exec bits) or by hand from ports/unveil
#   card=PATH             the card's root on the device (/roms)
#   video=DRIVER          SDL_VIDEODRIVER (dummy); x11=WxH: none, on Xvfb
#   audio=DRIVER          SDL_AUDIODRIVER (dummy)
#   want=STATUS           the script's status (0, after SIGTERM to the script)
#   signal=SIG            sent to the script once the title shows (TERM)
#   say=TEXT              a line of log.txt (and pm_message) must hold TEXT
#   shows=0               no title is to be seen (the game cannot start)
#   starts=N              the game starts N times (1; empty: not counted)
#   arch=ARCH             the framework's DEVICE_ARCH (the CPU's)
#   no_sdl2=1             the root's SDL2 removed
#   plant=link|fifo       log.txt is a planted link to a file outside, a FIFO
#   gptokeyb=unset|empty  no key mapper
#   second=1              a second start while the first runs
#   glibc=NNN             the framework's CFW_GLIBC (the root's)
#   decoy=1               a firmware SDL 1.2 in the root and LD_LIBRARY_PATH
#   environ=NAME=VALUE    one more variable for the script
#   sharp=0               the panel's picture must fail the sharpness check
run_case() {
    local name=$1 cpu=$2 suite=$3
    shift 3
    [[ $name =~ ${UNVEIL_PORT_CASES:-.} ]] || return 0
    local mode=framework card=/roms video=dummy audio=dummy want=0 signal=TERM say="" starts=1 shows=1
    local no_sdl2="" plant="" gptokeyb="" second="" glibc="" decoy="" x11="" arch="" environ="" sharp=1
    local setting
    for setting; do local "$setting"; done
    local device t="$WORK/$name" failed_before=$failed
    device=$(cpu_fact "$cpu" device)
    local root="$t/root" home="$t/home" record="$t/record" cardhost="$t/card"
    mkdir -p "$root" "$home" "$record" "$cardhost/ports" "$t/bin"
    cp -al "$PORT/roots/$suite-$cpu/." "$root/"
    [ -n "$glibc" ] || glibc=$(glibc_of "$root")
    [ -n "$no_sdl2" ] && rm -f "$root/usr/lib/$(cpu_fact "$cpu" triplet)"/libSDL2-2.0.so*
    local extra=()
    [ -n "$environ" ] && extra+=("$environ")
    if [ -n "$decoy" ]; then
        # A firmware's own SDL 1.2, first where the loader looks by name.
        mkdir -p "$root/opt/decoy"
        echo "not a library" >"$root/opt/decoy/libSDL-1.2.so.0"
        echo "not a library" >"$root/usr/lib/$(cpu_fact "$cpu" triplet)/libSDL-1.2.so.0"
        extra+=(LD_LIBRARY_PATH=/opt/decoy)
    fi
    # On the device, paths are the root's; the x86_64 runs see the card there.
    local dev_card=$card
    [ "$cpu" = arm64 ] && dev_card=$cardhost
    (cd "$cardhost/ports" && unzip -q "$ZIP") || { verdict "$name: unzip" 1; return; }
    if [ "$mode" = framework ]; then
        mkdir -p "$home/.local/share"
        cp -r "$HERE/framework" "$home/.local/share/PortMaster"
        find "$cardhost/ports" -type f -exec chmod a-x {} +
    fi
    local game_dir="$cardhost/ports/unveil" dev_game_dir="$dev_card/ports/unveil"
    case $plant in
    link) echo "a file of the player's" >"$home/precious" && ln -s "$home/precious" "$game_dir/log.txt" ;;
    fifo) mkfifo "$game_dir/log.txt" ;;
    esac
    local before
    [ "$cpu" = arm64 ] ||
        mkdir -p "$root/dev" "$root/proc" "$root/tmp/.X11-unix" "$root/home/player" "$root/record" "$root$card"
    outside() {
        snapshot -x "$root/dev" -x "$root/proc" -x "$root/tmp" -x "$root/home" -x "$root/record" \
            -x "$root$card" -x "$game_dir" "$root" "$home" "$cardhost"
    }
    before=$(outside)
    : >"$record/calls"
    local env=(TERM=dumb SDL_AUDIODRIVER="$audio" UNVEIL_TEST_CARD="$dev_card" UNVEIL_TEST_ARCH="${arch:-$device}"
        UNVEIL_TEST_GLIBC="$glibc" UNVEIL_TAP_FRAME="$TITLE_FRAME" UNVEIL_TEST_GPTOKEYB="$gptokeyb")
    if [ -n "$x11" ]; then
        start_x "$x11" || { verdict "$name: an X server of ${x11}" 1; return; }
        env+=(DISPLAY=":$xdisplay" UNVEIL_TEST_WIDTH="${x11%x*}" UNVEIL_TEST_HEIGHT="${x11#*x}")
    else
        env+=(SDL_VIDEODRIVER="$video")
    fi
    local script dir
    if [ "$mode" = framework ]; then
        dir=/ script="$dev_card/ports/Unveil.sh"
    else
        dir=$dev_game_dir script=../Unveil.sh
    fi

    # start: the script, in the background; its process in script_pid. A
    # process started so would ignore SIGINT, and the script could not trap
    # it: as on a device, it gets the default.
    start() {
        if [ "$cpu" = arm64 ]; then
            printf '#!/bin/sh\necho aarch64\n' >"$t/bin/uname" && chmod +x "$t/bin/uname"
            (cd "$dir" && exec env -i --default-signal=INT HOME="$home" PATH="$t/bin:$PATH" "${env[@]}" "${extra[@]}" \
                UNVEIL_TEST_RECORD="$record" UNVEIL_TAP_BMP="$t/title.bmp" UNVEIL_TAP_STARTS="$record/starts" \
                LD_PRELOAD="$WORK/exec_arm.so" UNVEIL_QEMU="$(command -v "$(cpu_fact "$cpu" qemu)")" \
                UNVEIL_FIRMWARE_ROOT="$root" UNVEIL_EXEC_LOG="$record/exec" \
                UNVEIL_GUEST_PRELOAD="$WORK/frame_tap.$device.so" bash "$script" >>"$t/out" 2>&1) &
        else
            # A copy of the tap the root can see, made once: the game maps it.
            [ -f "$record/frame_tap.so" ] || cp "$WORK/frame_tap.$device.so" "$record/frame_tap.so"
            env --default-signal=INT unshare -m "$HERE/in_root.sh" "$root" "$cardhost" "$card" "$home" "$record" "$dir" "$script" \
                "${env[@]}" "${extra[@]}" UNVEIL_TEST_RECORD=/record UNVEIL_TAP_BMP=/record/title.bmp \
                UNVEIL_TAP_STARTS=/record/starts LD_PRELOAD=/record/frame_tap.so >>"$t/out" 2>&1 &
        fi
        script_pid=$!
    }
    local script_pid bmp="$t/title.bmp"
    [ "$cpu" = arm64 ] || bmp="$record/title.bmp"
    start
    local first_pid=$script_pid waited=0
    while [ ! -f "$bmp" ] && alive "$script_pid" && [ $waited -lt $((LIMIT_S * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    local game_pid
    game_pid=$(awk '$2 ~ /^game\./ { print $1 }' "$record/starts" 2>/dev/null | tail -n1)
    if [ "$shows" = 1 ]; then
        local maps=""
        [ -n "$game_pid" ] && maps=$(cat "/proc/$game_pid/maps" 2>/dev/null)
        # Seen from outside the x86_64 runs' mount namespace, the card's files
        # show at their place on the device.
        expect "$name: the game runs on the port's sdl12-compat" grep -qF "/ports/unveil/libs.$device/libSDL-1.2.so.0" <<<"$maps"
        expect "$name: and the port's SDL_mixer" grep -qF "/ports/unveil/libs.$device/libSDL_mixer-1.2.so.0" <<<"$maps"
        expect "$name: sdl12-compat runs on the root's SDL2" grep -qF "$root/usr/lib/" <<<"$(grep libSDL2 <<<"$maps")"
        if [ -f "$bmp" ]; then
            local match
            match=$(title_matches "$bmp")
            verdict "$name: frame $TITLE_FRAME shows the title" $? "$match"
        else
            verdict "$name: frame $TITLE_FRAME shows the title" 1 "no frame $TITLE_FRAME within ${LIMIT_S}s"
        fi
        if [ -n "$x11" ] && [ -f "$bmp" ]; then
            local shot="$SHOTS/$name.png" check
            import -display ":$xdisplay" -window root "$shot" 2>/dev/null
            check=$(panel_check "$shot" "${x11%x*}" "${x11#*x}")
            if [ "$sharp" = 1 ]; then
                verdict "$name: the title fills the ${x11} panel, 4:3 and sharp" $? "$(echo $check)"
            else
                verdict "$name: smoothed, the picture fails the check" $((! $?)) "$(echo $check)"
            fi
        fi
        if [ -n "$second" ]; then
            local out_before
            out_before=$(wc -l <"$t/out")
            start
            local second_pid=$script_pid w=0
            while alive "$second_pid" && [ $w -lt $((END_LIMIT_S * 10)) ]; do
                sleep 0.1
                w=$((w + 1))
            done
            wait "$second_pid"
            verdict "$name: a second start says so and leaves" $(($? != 1)) \
                "$(tail -n +$((out_before + 1)) "$t/out" | tr '\n' ' ')"
            expect "$name: the first game still runs" alive "$game_pid"
            script_pid=$first_pid
        fi
        kill -"$signal" "$script_pid" 2>/dev/null
    fi
    local waited_end=0
    while alive "$script_pid" && [ $waited_end -lt $((END_LIMIT_S * 10)) ]; do
        sleep 0.1
        waited_end=$((waited_end + 1))
    done
    alive "$script_pid" && kill -KILL "$script_pid"
    wait "$script_pid"
    local status=$?
    verdict "$name: the script ends with status $want" $((status != want)) "status $status"
    [ -n "$x11" ] && { kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; }

    local lingering p
    sleep 0.5
    lingering=$(left_behind "$t")
    for p in $(awk '{ print $1 }' "$record/starts" 2>/dev/null) $(cat "$record/mapper.pid" 2>/dev/null); do
        alive "$p" && lingering="$lingering $p"
    done
    verdict "$name: no process is left behind" "$([ -z "$lingering" ]; echo $?)" "$lingering"
    [ -n "$starts" ] && expect "$name: the game started $starts time(s)" \
        test "$(cat "$record/starts" 2>/dev/null | grep -c ' game\.')" = "$starts"
    expect "$name: log.txt is a regular file of the port's" test -f "$game_dir/log.txt" -a ! -L "$game_dir/log.txt"
    expect "$name: log.txt ends with the status" grep -qx "Unveil: ended with status $want" "$game_dir/log.txt"
    [ -n "$say" ] && expect "$name: log.txt says \"$say\"" grep -qF "$say" "$game_dir/log.txt"
    [ "$plant" = link ] && expect "$name: the planted link's target is untouched" \
        test "$(cat "$home/precious")" = "a file of the player's"

    local calls
    calls=$(cat "$record/calls")
    if [ "$mode" = framework ]; then
        [ -n "$say" ] && expect "$name: pm_message says \"$say\"" grep -qF "pm_message Unveil: " <<<"$(grep -F "$say" <<<"$calls")"
        if [ -n "$gptokeyb" ]; then
            expect "$name: no key mapper is started" test -z "$(grep '^gptokeyb' <<<"$calls")"
        elif [ "$starts" != 0 ]; then
            expect "$name: the key mapper is started on the game with the port's map" \
                grep -qx "gptokeyb game.$device -c ./unveil.gptk" <<<"$calls"
            expect "$name: the key mapper knows every line of the map" \
                grep -qx "map: $(grep -c '^ *[a-z]' "$game_dir/unveil.gptk") lines" <<<"$calls"
            expect "$name: the key mapper finds Start on the action key" grep -qx "map: start is the action key" <<<"$calls"
            expect "$name: the script ends the key mapper" grep -qx "gptokeyb ended" <<<"$calls"
        fi
        local steps want_steps
        steps=$(grep -v '^map\|^gptokeyb\|^pm_message ' <<<"$calls")
        want_steps="mod_standin
get_controls"
        [ "$starts" != 0 ] && want_steps="$want_steps
pm_platform_helper $dev_game_dir/game.$device SDL_GAMECONTROLLERCONFIG=unset"
        [ -n "$second" ] && want_steps="$want_steps
mod_standin
get_controls
pm_message_end"
        want_steps="$want_steps
pm_finish
pm_message_end"
        verdict "$name: the framework's steps, in order" "$([ "$steps" = "$want_steps" ]; echo $?)" "$(echo $steps)"
    else
        expect "$name: no framework step is taken" test -z "$calls"
    fi

    local new_in_port
    expect "$name: nothing changed outside the port's folder" diff <(echo "$before") <(outside)
    new_in_port=$(cd "$t" && unzip -Z1 "$ZIP" | sed 's|/$||' | sort >zip.list &&
        (cd "$cardhost/ports" && find Unveil.sh unveil | sort) | comm -13 zip.list -)
    verdict "$name: its folder gained log.txt alone" "$([ "$new_in_port" = unveil/log.txt ]; echo $?)" \
        "$(echo $new_in_port)"
    if [ "$failed" -gt "$failed_before" ]; then
        echo "--- $name: the script's output"
        cat "$t/out"
        echo "--- $name: log.txt"
        cat "$game_dir/log.txt" 2>/dev/null
        echo "--- $name: the framework's calls"
        cut -c1-200 "$record/calls"
    fi
    [ -f "$bmp" ] && [ "$name" = "$device-$PORT_NEW_SUITE-framework" ] &&
        convert "$bmp" "$SHOTS/title-$device.png" && echo "   the title as the game drew it: $SHOTS/title-$device.png"
}

# The zip as the framework's catalogue and installer take it: the two items
# its port.json names, and in the folder what a player and the catalogue need.
unzip -Z1 "$ZIP" >"$WORK/zip.list"
expect "the zip holds Unveil.sh and unveil/ alone, the items of port.json" \
    diff <(sed 's|/.*||' "$WORK/zip.list" | sort -u) <(printf 'Unveil.sh\nunveil\n')
expect "every fact is filled in: no @PORT_...@ is left in the zip's texts" \
    test -z "$(grep -rl '@PORT_[A-Z_]*@' "$PORT/zip" --include='*.sh' --include='*.json' --include='*.md' --include='*.xml')"
json="$PORT/zip/unveil/port.json"
devices=$(for cpu in $PORT_ZIP_CPUS; do cpu_fact "$cpu" device; done)
expect "port.json is JSON of version 4" python3 -c "import json,sys; assert json.load(open(sys.argv[1]))['version'] == 4" "$json"
for field in name items items_opt; do
    expect "port.json has $field" python3 -c "import json,sys; assert sys.argv[2] in json.load(open(sys.argv[1]))" "$json" "$field"
done
for field in title porter desc inst genres image rtr exp runtime reqs arch min_glibc store availability; do
    expect "port.json's attr has $field" python3 -c "import json,sys; assert sys.argv[2] in json.load(open(sys.argv[1]))['attr']" "$json" "$field"
done
expect "port.json's min_glibc is the floor, $PORT_GLIBC_FLOOR" \
    python3 -c "import json,sys; assert json.load(open(sys.argv[1]))['attr']['min_glibc'] == sys.argv[2]" "$json" "$PORT_GLIBC_FLOOR"
expect "port.json's arch is the zip's CPUs: $(echo $devices)" python3 -c \
    "import json,sys; assert json.load(open(sys.argv[1]))['attr']['arch'] == sys.argv[2].split()" "$json" "$devices"
expect "gameinfo.xml is a game list entry for Unveil.sh with the cover" python3 -c "
import sys, xml.etree.ElementTree as E
game = E.parse(sys.argv[1]).getroot().find('game')
assert game.findtext('path') == './Unveil.sh' and game.findtext('image') == './unveil/cover.png'
assert all(game.findtext(t) for t in ('name', 'desc', 'releasedate', 'developer', 'publisher', 'genre', 'players'))" \
    "$PORT/zip/unveil/gameinfo.xml"
for picture in screenshot cover; do
    expect "$picture.png is the title at 640x480" test "$(convert "$PORT/zip/unveil/$picture.png" -format %wx%h info:)" = 640x480
done
for f in port.json README.md gameinfo.xml screenshot.png cover.png unveil.gptk gfx/ sound/ licenses/ \
    licenses/LICENSE.unveil.txt licenses/LICENSE.sdl12-compat.txt licenses/LICENSE.SDL_mixer.txt \
    licenses/LICENSE.libmikmod.txt; do
    expect "the zip holds unveil/$f" grep -qx "unveil/$f" "$WORK/zip.list"
done
for device in $devices; do
    for f in "game.$device" "libs.$device/sdlcheck" $(for l in $PORT_LIBS; do echo "libs.$device/$l"; done); do
        expect "the zip holds unveil/$f" grep -qx "unveil/$f" "$WORK/zip.list"
    done
done
expect "licenses/ is flat, LICENSE.<component>.txt alone" \
    test -z "$(grep '^unveil/licenses/.' "$WORK/zip.list" | grep -v '^unveil/licenses/LICENSE\.[A-Za-z0-9_-]*\.txt$')"
sub="$PORT/submission/unveil"
for f in Unveil.sh port.json README.md screenshot.png gameinfo.xml unveil/cover.png unveil/game.aarch64; do
    expect "the catalogue's folder holds $f" test -e "$sub/$f"
done
# The tunes as a player hears them: the title's music through the port's
# SDL_mixer and libmikmod, and through the desktop's (Debian's SDL_mixer,
# which plays MOD through Debian's libmikmod), both over the port's
# sdl12-compat into SDL2's disk driver, as fast as it can write: from the
# tune's start on, every byte must agree.
render_tune() {   # render_tune RAW DIR PROGRAM [NAME=VALUE...]: 4 MB of its sound
    local raw=$1 dir=$2 program=$3 pid tries=0
    shift 3
    rm -f "$raw"
    (cd "$dir" && exec env "$@" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 \
        SDL_DISKAUDIOFILE="$raw" "$program" >/dev/null 2>&1) &
    pid=$!
    while [ "$(stat -c %s "$raw" 2>/dev/null || echo 0)" -lt 4000000 ] && alive "$pid" && [ $tries -lt 600 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    kill "$pid" 2>/dev/null
    wait "$pid"
}
cmake --build "$PORT/host" --target game >"$WORK/host-game.log" 2>&1 || { cat "$WORK/host-game.log"; exit 1; }
mkdir -p "$WORK/tune/compat" && (cd "$WORK/tune" && unzip -q "$ZIP")
cp "$WORK/tune/unveil/libs.x86_64/libSDL-1.2.so.0" "$WORK/tune/compat/"
render_tune "$WORK/tune/port.raw" "$WORK/tune/unveil" ./game.x86_64
render_tune "$WORK/tune/desktop.raw" "$PORT/host" ./game LD_LIBRARY_PATH="$WORK/tune/compat"
out=$(python3 - "$WORK/tune/desktop.raw" "$WORK/tune/port.raw" 2>&1 <<'PY'
import array, sys
desktop, port = (open(f, 'rb').read() for f in sys.argv[1:3])
# The device opens before the tune starts, and writes silence as fast as it
# can till then: align the two on the tune's first loud stretch (its first
# bars, which come before any repeat of them).
samples = array.array('h', desktop[:len(desktop) // 2 * 2])
loud = next((i for i, x in enumerate(samples) if abs(x) > 1000), None)
if loud is None:
    sys.exit(f"the desktop's {len(desktop)} bytes hold no tune")
start = loud * 2 // 4 * 4
at = port.find(desktop[start:start + 65536])
if at < 0:
    sys.exit(f"the desktop's tune from byte {start} is nowhere in the port's {len(port)} bytes")
# The last buffer may be cut short where the program was ended.
a, b = desktop[start:], port[at:]
n = min(len(a), len(b)) - 65536
same = next((k for k in range(n) if a[k] != b[k]), n)
print(f"{same} of {n} bytes from the tune's start agree")
sys.exit(same != n or n < 1000000)
PY
)
verdict "the port's SDL_mixer and libmikmod play the title tune byte for byte as the desktop's" $? "$out"

# The buttons: D-pad and left stick are the arrows; A, B and Start the action
# key (left Ctrl); Back Escape.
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
start leftctrl
up up"
expect "the key map gives the game's keys to the buttons" diff <(echo "$want_map") \
    <(sed 's/#.*//' "$PORT/zip/unveil/unveil.gptk" | awk -F '[ \t]*=[ \t]*' 'NF == 2 { gsub(/[ \t]/, ""); print $1, $2 }' | sort)

for cpu in $PORT_ZIP_CPUS; do
    device=$(cpu_fact "$cpu" device)
    tools=""
    [ "$cpu" = arm64 ] || tools=tools
    for suite in "$PORT_OLD_SUITE" "$PORT_NEW_SUITE"; do
        root="$PORT/roots/$suite-$cpu"
        sh "$HERE/firmware_root.sh" "$cpu" "$suite" "$root" "$PORT/apt/$cpu-$suite" $tools || exit 1
        echo "== $device on Debian's $suite (glibc $(glibc_of "$root")): $(wc -l <"$root/.complete") packages"
        rm -rf "$WORK/elves" && mkdir -p "$WORK/elves" && (cd "$WORK/elves" && unzip -q "$ZIP")
        out=$(bash "$HERE/check_elves.sh" "$WORK/elves/unveil" "$device" "$root")
        verdict "$device-$suite: every program and library loads there, glibc $PORT_GLIBC_FLOOR at most" $? "
$out"
        run_case "$device-$suite-framework" "$cpu" "$suite"
        run_case "$device-$suite-alone" "$cpu" "$suite" mode=alone
        run_case "$device-$suite-no-sdl2" "$cpu" "$suite" no_sdl2=1 want=134 shows=0 starts="" \
            say="this firmware has no SDL2 (libSDL2-2.0.so.0)"
    done
done

# The check refuses what a firmware of the floor could not load: a program
# of this host's glibc.
rm -rf "$WORK/elves" && mkdir -p "$WORK/elves" && (cd "$WORK/elves" && unzip -q "$ZIP")
cp /bin/ls "$WORK/elves/unveil/libs.x86_64/"
out=$(bash "$HERE/check_elves.sh" "$WORK/elves/unveil" x86_64 "$PORT/roots/$PORT_NEW_SUITE-amd64")
verdict "the check refuses a program that needs this host's newer glibc" $((! $?)) \
    "$(grep FAILED <<<"$out" | sed 's/^ *FAILED/refused/')"

echo "== hostile conditions, x86_64 on Debian's $PORT_OLD_SUITE"
hostile() { run_case "hostile-$1" amd64 "$PORT_OLD_SUITE" "${@:2}"; }
# Card paths the loader would split or expand in LD_LIBRARY_PATH.
hostile semicolon card='/roms/a;b'
hostile colon card='/roms/a:b'
hostile lib card='/roms/$LIB'
hostile origin card='/roms/$ORIGIN/x'
hostile decoy-sdl decoy=1
hostile log-link plant=link
hostile log-fifo plant=fifo
hostile second-start second=1
hostile sighup signal=HUP
hostile sigint signal=INT
hostile no-mapper gptokeyb=unset
hostile empty-mapper gptokeyb=empty
hostile no-sound audio=nosuch say="no sound device could be opened: starting again without sound" starts=2
hostile no-screen video=nosuch want=255 shows=0 say="the screen could not be opened (status 255): SDL could not"
hostile old-glibc glibc=227 want=1 shows=0 starts=0 say="this firmware's glibc (227) is older than the $PORT_GLIBC_FLOOR"
hostile no-build arch=armhf want=1 shows=0 starts=0 say="no build for this CPU (armhf)"

echo "== the picture on a panel (SDL2's X11 driver on Xvfb)"
for size in 640x480 720x720; do
    for cpu in $PORT_ZIP_CPUS; do
        run_case "panel-$size-$(cpu_fact "$cpu" device)" "$cpu" "$PORT_NEW_SUITE" x11="$size"
    done
done
# Two more panels, for x86_64: a whole scale with bars at the sides, and a
# scale of 1.33.
for size in 1280x720 480x320; do
    run_case "panel-$size-x86_64" amd64 "$PORT_NEW_SUITE" x11="$size"
done
# The check tells a smoothed picture from a sharp one.
run_case "panel-640x480-linear" amd64 "$PORT_NEW_SUITE" x11=640x480 environ=SDL12COMPAT_SCALE_METHOD=linear sharp=0
echo "The screenshots: $SHOTS"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
