#!/bin/bash
# What the Makefile's targets install on a fresh machine and say, with
# stand-ins: apt and dpkg describe a machine with nothing installed (what
# apt-get is asked for is logged, nothing is installed), cmake fails as a
# broken configure does, and a stand-in launcher ends as the game can.
#
#   make_play_check.sh SOURCE_DIR
set -u

SRC=$(cd "${1:?source directory}" && pwd) || exit 1
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-play.XXXXXX") || exit 1
trap 'rm -rf "$TMP"' EXIT
source "$SRC/tests/setup_standins.sh"
standins "$TMP/bin" "$TMP/apt.log"

fail() {
    echo "FAIL: $*"
    exit 1
}

# A cmake whose configure fails, saying why on standard output as cmake does
# for a missing package.
cat >"$TMP/bin/cmake" <<'EOF'
#!/bin/sh
echo "-- The CXX compiler identification is GNU"
echo "-- Could NOT find SDL (missing: SDL_LIBRARY SDL_INCLUDE_DIR)"
exit 1
EOF
chmod +x "$TMP/bin/cmake"

# make_ [ARGS...]: make in the source tree, not a sub-make of whatever runs
# the test (`make test`); sets out and rc.
make_() {
    out=$(cd "$SRC" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$TMP/bin:$PATH" \
        FAKE_AVAILABLE="libsdl1.2-dev" FAKE_INSTALLED="" make -s "$@" BUILD="$TMP/build" CMAKE="$TMP/bin/cmake" 2>&1 <&-)
    rc=$?
}

# Each target installs its task's packages, and then stops at the failed
# configure, whose words are shown.
for target in play:play test:test package:package bench:bench build:play install:play; do
    rm -f "$TMP/apt.log"
    make_ "${target%:*}"
    [ "$rc" -ne 0 ] || fail "make ${target%:*} succeeded with a failing configure"
    got=$(apt_installs "$TMP/apt.log" | uniq)
    want=$(PATH="$TMP/bin:$PATH" FAKE_AVAILABLE="libsdl1.2-dev" sh "$SRC/scripts/setup.sh" --list "${target#*:}" 2>/dev/null | sort)
    [ "$got" = "$want" ] || fail "make ${target%:*} installed '$(echo $got)', not ${target#*:}'s '$(echo $want)'"
    grep -qF -- "-- Could NOT find SDL (missing: SDL_LIBRARY SDL_INCLUDE_DIR)" <<<"$out" &&
        grep -qF "cmake could not configure $TMP/build" <<<"$out" ||
        fail "make ${target%:*} did not show why the configure failed:$(printf '\n%s' "$out" | sed 's/^/  | /')"
    echo "make ${target%:*}: installs ${target#*:}'s packages, shows the failed configure"
done
grep -qx xvfb <<<"$(PATH="$TMP/bin:$PATH" sh "$SRC/scripts/setup.sh" --list play 2>/dev/null)" &&
    fail "make play would install xvfb"

# make play runs the build's launcher, SCALE=N passed as --scale N, and ends
# with its status; the launcher says why, make adds nothing but its own line.
mkdir -p "$TMP/build" || exit 1
for c in "0||" "0|2|--scale 2" "255||" "1|3|--scale 3"; do
    IFS='|' read -r status scale args <<<"$c"
    printf '#!/bin/sh\necho "launcher $*"\nexit %s\n' "$status" >"$TMP/build/unveil"
    chmod +x "$TMP/build/unveil"
    make_ -o sdl12-compat -o game -o configure -o setup play ${scale:+SCALE=$scale}
    [ "$rc" -eq 0 ] && [ "$status" -ne 0 ] && fail "make play succeeded after status $status"
    [ "$rc" -ne 0 ] && [ "$status" -eq 0 ] && fail "make play failed after a quit"
    said=$(grep -Ev '^make(\[[0-9]+\])?: \*\*\*' <<<"$out")
    [ "$said" = "launcher $args" ] || fail "status $status, SCALE '$scale': make play said '$said'"
done
echo "make play: the launcher's status and words, SCALE as --scale"
echo PASS
