#!/bin/bash
# The launcher's choices, with stand-ins: xdpyinfo describes the X screens;
# ldd places the system's SDL 1.2 in a scratch directory, with or without
# sdl12-compat beside it as Debian installs it; the game is sdl_probe, which
# runs on the library it is given and prints the settings it got. Then a
# shell game that ends as the real one can, for what the launcher says and
# does about it, and how it passes on the signals that end a session.
#
#   launcher_check.sh SOURCE_DIR PROBE COMPAT_DIR
#
# COMPAT_DIR holds sdl12-compat's libSDL-1.2.so.0 (make test fetches it).
set -u

SRC=$(cd "${1:?source directory}" && pwd) || exit 1
PROBE=${2:?sdl_probe}
COMPAT=${3:?sdl12-compat directory}
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-launcher.XXXXXX") || exit 1
trap 'rm -rf "$TMP"' EXIT

source "$(dirname "$0")/game_process.sh"   # fail, has_ended

LDD=$(command -v ldd) || fail "no ldd"
sdl_of() { env -u LD_LIBRARY_PATH "$LDD" "$1" | sed -n 's/^[[:space:]]*libSDL-1\.2\.so\.0 => \(\/.*\) (0x[0-9a-f]*)$/\1/p'; }
SYSLIB=$(sdl_of "$PROBE")
[ -n "$SYSLIB" ] || fail "ldd finds no libSDL-1.2.so.0 for $PROBE"
if grep -q SDL12COMPAT_WINDOW_SCALING "$SYSLIB"; then
    system=sdl12-compat
    # Nothing was fetched: the system's own library is sdl12-compat.
    [ -e "$COMPAT/libSDL-1.2.so.0" ] || COMPAT=$(dirname "$SYSLIB")
else
    system=classic
fi
[ -e "$COMPAT/libSDL-1.2.so.0" ] || fail "no $COMPAT/libSDL-1.2.so.0 (make test fetches it before its tests)"
COMPAT=$(cd "$COMPAT" && pwd) || exit 1

# Data and program directories apart, with a blank and a quote, as the
# installed ones may have.
DATA="$TMP/data dir's"
PROGRAM="$TMP/lib dir's/game"
mkdir -p "$DATA/gfx" "${PROGRAM%/game}" "$TMP/bin" "$TMP/elsewhere" || exit 1
cp "$PROBE" "$PROGRAM" || exit 1
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
# write_launcher OUT COMPAT_DIR: the template as the build writes it.
write_launcher() {
    local t
    t=$(cat "$SRC/pkg/unveil.in")
    t=${t//@UNVEIL_DATA_DIR_QUOTED@/$(quote "$DATA")}
    t=${t//@UNVEIL_PROGRAM_QUOTED@/$(quote "$PROGRAM")}
    printf '%s\n' "${t//@UNVEIL_COMPAT_DIR_QUOTED@/$(quote "$2")}" >"$1"
    chmod +x "$1"
}
# As installed: only the system's sdl12-compat. As in the build tree: also
# the copy the set-up fetched.
mkdir -p "$TMP/fetched" && cp "$COMPAT/libSDL-1.2.so.0" "$TMP/fetched/" || exit 1
write_launcher "$TMP/installed" ""
write_launcher "$TMP/build" "$TMP/fetched"

# Two systems: the classic library alone, and sdl12-compat beside it.
mkdir -p "$TMP/sys-classic" "$TMP/sys-both/sdl12-compat" || exit 1
cp -L "$SYSLIB" "$TMP/sys-classic/libSDL-1.2.so.0" && cp -L "$SYSLIB" "$TMP/sys-both/libSDL-1.2.so.0" &&
    cp "$COMPAT/libSDL-1.2.so.0" "$TMP/sys-both/sdl12-compat/" || exit 1

# ldd finds the probe's libSDL-1.2.so.0 as the loader does, in the player's
# LD_LIBRARY_PATH first, then in the system's directory, which is where
# FAKE_SYSTEM_SDL says; it prints that line of real ldd's, and asks real ldd
# about other programs.
cat >"$TMP/bin/ldd" <<EOF
#!/bin/sh
[ "\$1" = "$PROGRAM" ] && [ "\$(head -c 2 "\$1")" != '#!' ] || exec "$LDD" "\$@"
IFS=:
for dir in \${LD_LIBRARY_PATH:-}; do
    [ -n "\$dir" ] && [ -e "\$dir/libSDL-1.2.so.0" ] && break
    dir=""
done
printf '\tlibSDL-1.2.so.0 => %s/libSDL-1.2.so.0 (0x00007f5a1c000000)\n' "\${dir:-\${FAKE_SYSTEM_SDL:-$(dirname "$SYSLIB")}}"
EOF
# FAKE_SCREENS: each X screen's size, blank-separated; FAKE_SCREEN: the
# DISPLAY's screen number. No FAKE_SCREENS: no display. FAKE_BUSY: a file
# whose absence makes the server refuse the connection once. FAKE_STUCK: a
# server that never answers, and an xdpyinfo deaf to SIGTERM that waits.
cat >"$TMP/bin/xdpyinfo" <<'EOF'
#!/bin/sh
if [ -n "${FAKE_STUCK:-}" ]; then
    trap '' TERM
    while :; do sleep 1; done
fi
if [ -n "${FAKE_BUSY:-}" ] && [ ! -e "$FAKE_BUSY" ]; then
    : >"$FAKE_BUSY"
    unset FAKE_SCREENS
fi
[ -n "${FAKE_SCREENS:-}" ] || { echo "xdpyinfo:  unable to open display \"$DISPLAY\"." >&2; exit 1; }
set -- $FAKE_SCREENS
echo "name of display:    :0.${FAKE_SCREEN:-0}"
echo "default screen number:    ${FAKE_SCREEN:-0}"
echo "number of screens:    $#"
echo
n=0
for size; do
    echo "screen #$n:"
    echo "  dimensions:    $size pixels (508x285 millimeters)"
    echo "  resolution:    96x96 dots per inch"
    n=$((n + 1))
done
EOF
chmod +x "$TMP/bin/ldd" "$TMP/bin/xdpyinfo"

echo "the system's SDL 1.2: $system ($SYSLIB)"

# launch LAUNCHER [NAME=VALUE...] -- [ARGS...]: runs it with the player's
# settings cleared but for those given; sets status, flavour (classic or
# sdl12-compat, what the probe ran on) and the probe's settings as
# setting_NAME.
launch() {
    local launcher=$1 envs=() line
    shift
    while [ "$1" != -- ]; do envs+=("$1"); shift; done
    shift
    (cd "$TMP/elsewhere" && env -u SDL12COMPAT_WINDOW_SCALING -u SDL12COMPAT_SCALE_METHOD -u LD_LIBRARY_PATH \
        -u SDL_VIDEO_X11_WMCLASS -u SDL_AUDIODRIVER -u FAKE_SYSTEM_SDL -u FAKE_SCREENS -u FAKE_SCREEN -u DISPLAY \
        -u FAKE_STUCK -u FAKE_BUSY -u FAIL_FIRST \
        PATH="$TMP/bin:$PATH" "${envs[@]}" "$TMP/$launcher" "$@") >"$TMP/out" 2>"$TMP/err"
    status=$?
    # Read without a process of its own per line: the table runs this often.
    flavour="" setting_SDL12COMPAT_WINDOW_SCALING="" setting_SDL12COMPAT_SCALE_METHOD=""
    setting_SDL_VIDEO_X11_WMCLASS="" setting_SDL_AUDIODRIVER="" setting_LD_LIBRARY_PATH=""
    while IFS= read -r line; do
        [ -z "$flavour" ] && flavour=${line%% *} && continue
        case ${line%%=*} in
        SDL12COMPAT_WINDOW_SCALING | SDL12COMPAT_SCALE_METHOD | SDL_VIDEO_X11_WMCLASS | SDL_AUDIODRIVER | LD_LIBRARY_PATH)
            printf -v "setting_${line%%=*}" '%s' "${line#*=}" ;;
        esac
    done <"$TMP/out"
    [ "$flavour" = classic ] || [ "$flavour" = sdl12-compat ] || flavour="(no game: $flavour)"
}

# words WANTED: the launcher's standard error is empty for an empty WANTED,
# else one line holding WANTED.
words() {
    if [ -z "$1" ]; then
        [ ! -s "$TMP/err" ] || fail "$case: it said: $(cat "$TMP/err")"
    else
        [ "$(wc -l <"$TMP/err")" -eq 1 ] && grep -qF -- "$1" "$TMP/err" ||
            fail "$case: wanted one line with '$1', got: $(cat "$TMP/err")"
    fi
}

# ---- Which SDL 1.2: case | launcher | environment | arguments | flavour | scale | words
if [ $system = classic ]; then
    while IFS='|' read -r case launcher envs args want_flavour want_scale want_words; do
        envs=${envs//@TMP@/$TMP}
        # shellcheck disable=SC2086
        launch "$launcher" FAKE_SCREENS=1920x1080 $envs -- $args
        [ "$status" -eq 0 ] || fail "$case: status $status: $(cat "$TMP/err")"
        [ "$flavour" = "$want_flavour" ] || fail "$case: the game ran on $flavour, not $want_flavour"
        [ "$setting_SDL12COMPAT_WINDOW_SCALING" = "$want_scale" ] ||
            fail "$case: scale '$setting_SDL12COMPAT_WINDOW_SCALING', not '$want_scale'"
        words "$want_words"
        echo "ok: $case: $flavour${want_scale:+, scaled $want_scale}"
    done <<'EOF'
classic library alone|installed|FAKE_SYSTEM_SDL=@TMP@/sys-classic||classic||
sdl12-compat beside it|installed|FAKE_SYSTEM_SDL=@TMP@/sys-both||sdl12-compat|3|
the build's fetched copy|build|FAKE_SYSTEM_SDL=@TMP@/sys-classic||sdl12-compat|3|
--classic-sdl|installed|FAKE_SYSTEM_SDL=@TMP@/sys-both|--classic-sdl|classic||
--classic-sdl --scale 2|build|FAKE_SYSTEM_SDL=@TMP@/sys-both|--classic-sdl --scale 2|classic||--scale 2 is left aside: the classic SDL 1.2 cannot scale
--scale 2 with no sdl12-compat|installed|FAKE_SYSTEM_SDL=@TMP@/sys-classic|--scale 2|classic||no sdl12-compat is installed (Debian's libsdl1.2-compat)
player's LD_LIBRARY_PATH naming the classic one|build|FAKE_SYSTEM_SDL=@TMP@/sys-both LD_LIBRARY_PATH=@TMP@/sys-classic||classic||
player's LD_LIBRARY_PATH elsewhere|installed|FAKE_SYSTEM_SDL=@TMP@/sys-both LD_LIBRARY_PATH=@TMP@/elsewhere||sdl12-compat|3|
EOF
    # The player's own directories stay, after sdl12-compat's.
    [ "$setting_LD_LIBRARY_PATH" = "$TMP/sys-both/sdl12-compat:$TMP/elsewhere" ] ||
        fail "LD_LIBRARY_PATH became '$setting_LD_LIBRARY_PATH'"
else
    echo "the system's SDL 1.2 is sdl12-compat: no classic library to choose against"
fi
launch build LD_LIBRARY_PATH="$COMPAT" FAKE_SCREENS=1920x1080 -- --classic-sdl
case="--classic-sdl on sdl12-compat alone"
[ "$flavour" = sdl12-compat ] && [ "$setting_SDL12COMPAT_WINDOW_SCALING" = 3 ] ||
    fail "$case: $flavour, scale '$setting_SDL12COMPAT_WINDOW_SCALING'"
words "--classic-sdl: the game finds only sdl12-compat"
echo "ok: $case: sdl12-compat, said so"

# ---- The window's scale, on sdl12-compat (the build's copy):
# screens (the DISPLAY's screen number first when there are several) | scale
while IFS='|' read -r screens want; do
    read -r -a s <<<"$screens"
    if [ ${#s[@]} -gt 1 ]; then
        launch build FAKE_SCREEN="${s[0]}" FAKE_SCREENS="${s[*]:1}" --
    else
        launch build FAKE_SCREENS="$screens" --
    fi
    case="screen '${screens:-none}'"
    [ "$status" -eq 0 ] || fail "$case: status $status: $(cat "$TMP/err")"
    [ "$flavour" = sdl12-compat ] || fail "$case: the game ran on $flavour"
    got="$setting_SDL12COMPAT_WINDOW_SCALING $setting_SDL12COMPAT_SCALE_METHOD"
    [ "$got" = "$want nearest" ] || fail "$case: got '$got', want '$want nearest'"
    words ""
done <<'EOF'
1920x1080|3
1366x768|2
1280x720|2
2560x1440|5
3840x2160|7
800x600|2
640x480|1
320x240|1
200x100|1
1080x1920|3
|1
1 640x480 1920x1080|3
0 640x480 1920x1080|1
1 1920x1080 640x480|1
EOF
echo "ok: scale by the screen the window opens on"

# A screen that cannot be measured under a DISPLAY is said so; a server that
# refuses the first connection is asked again.
launch build DISPLAY=:9 --
case="a DISPLAY without a screen to measure"
[ "$setting_SDL12COMPAT_WINDOW_SCALING" = 1 ] || fail "$case: scale '$setting_SDL12COMPAT_WINDOW_SCALING'"
words "the screen of DISPLAY=':9' could not be measured (with xdpyinfo, from Debian's x11-utils): the window is not scaled"
launch build DISPLAY=:9 FAKE_SCREENS=1920x1080 FAKE_BUSY="$TMP/busy" --
case="a busy X server"
[ "$setting_SDL12COMPAT_WINDOW_SCALING" = 3 ] && [ -e "$TMP/busy" ] ||
    fail "$case: scale '$setting_SDL12COMPAT_WINDOW_SCALING'"
words ""
echo "ok: an unmeasured screen said so, a busy one asked again"

# A stuck X server: xdpyinfo is stopped after a few seconds, and the game
# starts unscaled, said so in one line.
started=$SECONDS
launch build DISPLAY=:9 FAKE_STUCK=1 --
took=$((SECONDS - started))
case="an xdpyinfo that never answers"
[ "$status" -eq 0 ] && [ "$flavour" = sdl12-compat ] || fail "$case: status $status, $flavour"
[ "$setting_SDL12COMPAT_WINDOW_SCALING" = 1 ] || fail "$case: scale '$setting_SDL12COMPAT_WINDOW_SCALING'"
[ "$took" -le 10 ] || fail "$case: the launcher took $took s"
words "the screen of DISPLAY=':9' could not be measured: xdpyinfo did not answer within 3 s; the window is not scaled"
echo "ok: $case: the game started unscaled after $took s"

# A screen larger than any made: the scale stops at what an SDL window can
# be, 16384 pixels wide (51 times), and says so.
while IFS='|' read -r envs args want want_words; do
    case="a 99999x99999 screen, ${envs:-no setting}, ${args:-no option}"
    # shellcheck disable=SC2086
    launch build FAKE_SCREENS=99999x99999 $envs -- $args
    [ "$status" -eq 0 ] || fail "$case: status $status: $(cat "$TMP/err")"
    [ "$setting_SDL12COMPAT_WINDOW_SCALING" = "$want" ] ||
        fail "$case: scale '$setting_SDL12COMPAT_WINDOW_SCALING', want '$want'"
    words "$want_words"
    echo "ok: $case: $want"
done <<'EOF'
||51|the 99999x99999 screen would take the window scaled 312 times, more than an SDL window can be (16384 pixels wide at most): the window is scaled 51 times
|--scale 51|51|
|--scale 60|51|--scale 60 is more than an SDL window can be (16384 pixels wide at most): the window is scaled 51 times
SDL12COMPAT_WINDOW_SCALING=300||51|SDL12COMPAT_WINDOW_SCALING=300 is more than an SDL window can be
SDL12COMPAT_WINDOW_SCALING=12||12|
EOF

# Values of the player's are shown on one line, cut short.
long=$(printf 'x%.0s' $(seq 5000))
for display in "$long" ":9$(printf '\nunveil: forged')"; do
    launch build DISPLAY="$display" --
    case="a DISPLAY of ${#display} characters"
    words "could not be measured"
    [ "$(wc -c <"$TMP/err")" -lt 300 ] || fail "$case: a line of $(wc -c <"$TMP/err") characters"
    grep -qF "DISPLAY='${display:0:60}...'" "$TMP/err" || grep -qF "DISPLAY=':9?unveil: forged'" "$TMP/err" ||
        fail "$case: it said: $(cat "$TMP/err")"
    echo "ok: $case, said in $(wc -c <"$TMP/err") characters"
done
launch build FAKE_SCREENS=1920x1080 SDL12COMPAT_WINDOW_SCALING="$long" --
case="a SDL12COMPAT_WINDOW_SCALING of 5000 characters"
words "SDL12COMPAT_WINDOW_SCALING='${long:0:60}...' is not a scale"
echo "ok: $case, cut short"

# --scale, and a SDL12COMPAT_WINDOW_SCALING of the player's, on a
# 1920x1080 screen (at most 4 times fits) or none that can be measured
# (at most 18, 5760x4320, the largest screen made):
# screen | environment | arguments | scale | words
while IFS='|' read -r screen envs args want want_words; do
    case="${screen:-no screen}, ${envs:-no setting}, ${args:-no option}"
    # shellcheck disable=SC2086
    launch build ${screen:+FAKE_SCREENS=$screen} SDL12COMPAT_SCALE_METHOD=linear $envs -- $args
    [ "$status" -eq 0 ] || fail "$case: status $status: $(cat "$TMP/err")"
    [ "$setting_SDL12COMPAT_WINDOW_SCALING" = "$want" ] ||
        fail "$case: scale '$setting_SDL12COMPAT_WINDOW_SCALING', want '$want'"
    [ "$setting_SDL12COMPAT_SCALE_METHOD" = linear ] || fail "$case: the player's scale method was lost"
    words "$want_words"
    echo "ok: $case: $want"
done <<'EOF'
1920x1080||--scale 4|4|
1920x1080||--scale=2|2|
1920x1080||--scale 1|1|
1920x1080||--scale 5|4|--scale 5 does not fit the 1920x1080 screen: the window is scaled 4 times
1920x1080||--scale 60|4|--scale 60 does not fit the 1920x1080 screen
1920x1080||--scale 2147483648|4|--scale 2147483648 does not fit
1920x1080||--scale 99999999999999999999|4|--scale 99999999999999999999 does not fit
||--scale 4|4|
||--scale 60|18|--scale 60 does not fit any screen (this one could not be measured): the window is scaled 18 times
1920x1080|SDL12COMPAT_WINDOW_SCALING=1.5||1.5|
1920x1080|SDL12COMPAT_WINDOW_SCALING=4||4|
1920x1080|SDL12COMPAT_WINDOW_SCALING=5||4|SDL12COMPAT_WINDOW_SCALING=5 does not fit the 1920x1080 screen
1920x1080|SDL12COMPAT_WINDOW_SCALING=99999999999999999999||4|does not fit the 1920x1080 screen
1920x1080|SDL12COMPAT_WINDOW_SCALING=1e9||3|SDL12COMPAT_WINDOW_SCALING='1e9' is not a scale
1920x1080|SDL12COMPAT_WINDOW_SCALING=nan||3|'nan' is not a scale
1920x1080|SDL12COMPAT_WINDOW_SCALING=inf||3|'inf' is not a scale
1920x1080|SDL12COMPAT_WINDOW_SCALING=-2||3|'-2' is not a scale
1920x1080|SDL12COMPAT_WINDOW_SCALING=0||3|'0' is not a scale
1920x1080|SDL12COMPAT_WINDOW_SCALING=0.5||3|'0.5' is not a scale
1920x1080|SDL12COMPAT_WINDOW_SCALING=0x10||3|'0x10' is not a scale
1920x1080|SDL12COMPAT_WINDOW_SCALING=1.5.2||3|'1.5.2' is not a scale
1920x1080|SDL12COMPAT_WINDOW_SCALING=2.||3|'2.' is not a scale
1920x1080|SDL12COMPAT_WINDOW_SCALING=2||2|
1920x1080|SDL12COMPAT_WINDOW_SCALING=||3|
1920x1080|SDL12COMPAT_WINDOW_SCALING=2|--scale 3|3|
EOF
echo "ok: --scale and SDL12COMPAT_WINDOW_SCALING"

# Mistakes are refused before the game starts, the player's words printed
# as they were given.
for args in "--scale" "--scale 0" "--scale x" "--scale -2" "--scale 1.5" "--scale=" "--scale 03" \
    "--fullscreen" 'a\c' '%s%n'; do
    case="'$args'"
    # shellcheck disable=SC2086
    launch build FAKE_SCREENS=1920x1080 -- $args
    [ "$status" -eq 2 ] || fail "$case ended with $status, not 2"
    [ -s "$TMP/out" ] && fail "$case still started the game"
    words "unveil: "
done
launch build -- 'a\c'
[ "$(cat "$TMP/err")" = 'unveil: unknown option a\c (see unveil --help)' ] || fail "'a\\c' was told as: $(cat "$TMP/err")"
launch build -- --scale ' 3'
grep -qxF "unveil: --scale takes a whole number from 1 up, not ' 3'" "$TMP/err" || fail "' 3' was told as: $(cat "$TMP/err")"
echo "ok: bad options refused with status 2"

# The window's class and the sound, on either flavour.
launch installed FAKE_SYSTEM_SDL="$TMP/sys-classic" --
[ "$setting_SDL_VIDEO_X11_WMCLASS" = unveil ] && [ -z "$setting_SDL_AUDIODRIVER" ] ||
    fail "class '$setting_SDL_VIDEO_X11_WMCLASS', audio '$setting_SDL_AUDIODRIVER'"
launch build SDL_VIDEO_X11_WMCLASS=mine -- --no-sound
[ "$setting_SDL_VIDEO_X11_WMCLASS" = mine ] && [ "$setting_SDL_AUDIODRIVER" = dummy ] ||
    fail "--no-sound with a class of one's own: class '$setting_SDL_VIDEO_X11_WMCLASS', audio '$setting_SDL_AUDIODRIVER'"
echo "ok: window class unveil (or the player's), --no-sound"

launch build -- --help
[ "$status" -eq 0 ] || fail "--help ended with $status"
for word in "--scale N" "--classic-sdl" "--no-sound" SDL12COMPAT_WINDOW_SCALING LD_LIBRARY_PATH sdl12-compat "85%"; do
    grep -qF -- "$word" "$TMP/out" || fail "--help does not mention $word"
done
echo "ok: --help"

# ---- How the game ended, with a shell game: it logs each start with its
# audio driver, prints SAYS_OUT on standard output and SAYS_ERR on standard
# error, and ends with STATUS; with DUMMY_WORKS set, it ends at once with 0
# when SDL_AUDIODRIVER is dummy; with FAIL_FIRST, its first start ends with
# 255, as when the X server turns a connection away.
cat >"$PROGRAM" <<EOF
#!/bin/sh
echo "start \${SDL_AUDIODRIVER:-default}" >>"$TMP/starts"
[ -n "\${FAIL_FIRST:-}" ] && [ "\$(wc -l <"$TMP/starts")" -eq 1 ] && exit 255
[ -n "\${DUMMY_WORKS:-}" ] && [ "\${SDL_AUDIODRIVER:-}" = dummy ] && exit 0
[ -n "\${SAYS_OUT:-}" ] && printf '%s\n' "\$SAYS_OUT"
[ -n "\${SAYS_ERR:-}" ] && printf '%s\n' "\$SAYS_ERR" >&2
exit \$STATUS
EOF
chmod +x "$PROGRAM"
xlib='XIO:  fatal IO error 11 (Resource temporarily unavailable) on X server ":1"'
# case | environment (NAME=VALUE;...) | option | status | starts | standard output | launcher's lines
while IFS='|' read -r case envs option want_status want_starts want_out want_words; do
    rm -f "$TMP/starts"
    IFS=';' read -r -a e <<<"$envs"
    # shellcheck disable=SC2086
    launch build "${e[@]}" -- $option
    [ "$status" -eq "$want_status" ] || fail "$case: status $status, not $want_status"
    starts=$(tr '\n' ',' <"$TMP/starts" 2>/dev/null)
    [ "$starts" = "$want_starts" ] || fail "$case: started '$starts', not '$want_starts'"
    [ "$(cat "$TMP/out")" = "$want_out" ] || fail "$case: standard output '$(cat "$TMP/out")', not '$want_out'"
    # The launcher's lines, one for each //-separated part of want_words.
    said=$(grep '^unveil: ' "$TMP/err")
    if [ -n "$want_words" ]; then
        IFS=$'\n' read -r -d '' -a parts <<<"${want_words//\/\//$'\n'}"
        [ "$(printf '%s\n' "$said" | wc -l)" -eq ${#parts[@]} ] || fail "$case: wanted ${#parts[@]} line(s), got: $said"
        for i in "${!parts[@]}"; do
            sed -n "$((i + 1))p" <<<"$said" | grep -qF -- "${parts[i]}" ||
                fail "$case: line $((i + 1)) lacks '${parts[i]}': $said"
        done
    else
        [ -z "$said" ] || fail "$case: it said: $said"
    fi
    # The game's own words come first.
    case $envs in
    *SAYS_ERR=*) [ "$(head -n1 "$TMP/err")" = "${envs#*SAYS_ERR=}" ] || fail "$case: the game's words came not first" ;;
    esac
    echo "ok: $case"
done <<EOF
a quit|STATUS=0||0|start default,|||
its output is passed on|STATUS=0;SAYS_OUT=Couldn't load intro music||0|start default,|Couldn't load intro music||
a failed start-up|STATUS=255;DISPLAY=:9||255|start default,||the game could not start: no usable display (DISPLAY=':9'), or a picture in $DATA/gfx is missing or unreadable
no sound device|STATUS=1;DUMMY_WORKS=1;SAYS_OUT=Unable to open audio!||0|start default,start dummy,||no sound device could be opened: the game starts again without sound
no sound device, nor a dummy one|STATUS=1;SAYS_OUT=Unable to open audio!||1|start default,start dummy,|Unable to open audio!|no sound device could be opened//the game ended with status 1: the message above says why
--no-sound|STATUS=0|--no-sound|0|start dummy,|||
the X connection lost|STATUS=1;SAYS_ERR=$xlib||1|start default,||the game ended with status 1: the message above says why
another status|STATUS=3||3|start default,||the game ended with status 3
no sound device, no TMPDIR to write in|STATUS=1;DUMMY_WORKS=1;SAYS_OUT=Unable to open audio!;TMPDIR=$TMP/none||0|start default,start dummy,||no sound device could be opened: the game starts again without sound
a start the X server turned away|STATUS=0;FAIL_FIRST=1;DISPLAY=:9;FAKE_SCREENS=1920x1080||0|start default,start default,||the game could not start, though DISPLAY=':9' answers: it starts once more
a start that fails twice, the display answering|STATUS=255;DISPLAY=:9;FAKE_SCREENS=1920x1080||255|start default,start default,||though DISPLAY=':9' answers: it starts once more//the game could not start: no usable display (DISPLAY=':9')
EOF

# A data directory that is not there: one line, status 255, no game.
mv "$DATA" "$TMP/moved" && rm -f "$TMP/starts"
launch build STATUS=0 --
[ "$status" -eq 255 ] && [ ! -e "$TMP/starts" ] || fail "no data directory: status $status, starts $(cat "$TMP/starts" 2>/dev/null)"
case="no data directory"
words "the game's data directory $DATA cannot be entered"
mv "$TMP/moved" "$DATA"
echo "ok: $case"

# ---- Every signal that would end the launcher ends the game, which then
# quits with status 0; the launcher ends with it, saying nothing. SIGKILL,
# which the launcher cannot catch, ends the game too, through the kernel.
# No file is left behind in TMPDIR.
cat >"$PROGRAM" <<EOF
#!/bin/sh
trap 'echo ended >>"$TMP/ended"; exit 0' TERM
echo \$\$ >"$TMP/ready"
while :; do sleep 0.05; done
EOF
mkdir -p "$TMP/tmpdir" || exit 1
for sig in TERM INT HUP QUIT ABRT USR1 USR2 PIPE ALRM XCPU XFSZ VTALRM PROF KILL; do
    rm -f "$TMP/ready" "$TMP/ended"
    # Started from a script, a background job would ignore SIGINT.
    (cd "$TMP/elsewhere" && exec env --default-signal=INT TMPDIR="$TMP/tmpdir" PATH="$TMP/bin:$PATH" "$TMP/build") \
        >"$TMP/out" 2>"$TMP/err" &
    GPID=$!
    for _ in $(seq 200); do [ -s "$TMP/ready" ] && break; sleep 0.05; done
    [ -s "$TMP/ready" ] || fail "the stand-in game did not start"
    game=$(cat "$TMP/ready")
    kill -"$sig" "$GPID"
    has_ended "$GPID" 10 || { kill -9 "$game" "$GPID"; fail "SIG$sig: the launcher did not end"; }
    # (bash would report the launcher killed)
    { wait "$GPID"; } 2>/dev/null
    status=$?
    has_ended "$game" 10 || { kill -9 "$game"; fail "SIG$sig: the game runs on"; }
    [ -s "$TMP/ended" ] || fail "SIG$sig: the game was not told"
    if [ "$sig" = KILL ]; then
        [ "$status" -eq 137 ] || fail "SIGKILL: the launcher ended with $status"
    else
        [ "$status" -eq 0 ] || fail "SIG$sig: the launcher ended with $status: $(cat "$TMP/err")"
        [ -s "$TMP/err" ] && fail "SIG$sig: it said: $(cat "$TMP/err")"
    fi
    [ -z "$(ls -A "$TMP/tmpdir")" ] || fail "SIG$sig: left in TMPDIR: $(ls -A "$TMP/tmpdir")"
    echo "ok: SIG$sig ends the game$([ "$sig" = KILL ] || echo " and the launcher, status 0")"
done
echo PASS
