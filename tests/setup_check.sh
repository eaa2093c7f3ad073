#!/bin/bash
# The set-up script's choice of packages, with stand-ins for apt-cache,
# dpkg-query, apt-get and sudo that describe other machines: the SDL 1.2
# development package the distribution has, and what each task installs on
# a fresh machine (a player's `make play` no test tool).
#
#   setup_check.sh SOURCE_DIR
set -u

SRC=$(cd "${1:?source directory}" && pwd) || exit 1
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-setup.XXXXXX") || exit 1
trap 'rm -rf "$TMP"' EXIT
source "$SRC/tests/setup_standins.sh"
standins "$TMP/bin" "$TMP/apt.log"

fail() {
    echo "FAIL: $*"
    exit 1
}

# available | installed | the SDL package chosen
cases=(
    "libsdl1.2-dev libsdl1.2-compat-dev||libsdl1.2-dev"
    "libsdl1.2-compat-dev||libsdl1.2-compat-dev"
    "||libsdl1.2-compat-dev"
    "libsdl1.2-dev libsdl1.2-compat-dev|libsdl1.2-compat-dev|libsdl1.2-compat-dev"
    "libsdl1.2-compat-dev|libsdl1.2-dev|libsdl1.2-dev"
)
for c in "${cases[@]}"; do
    IFS='|' read -r avail inst want <<<"$c"
    list=$(PATH="$TMP/bin:$PATH" FAKE_AVAILABLE="$avail" FAKE_INSTALLED="$inst" sh "$SRC/scripts/setup.sh" --list 2>/dev/null) ||
        fail "setup.sh --list failed (available: $avail; installed: $inst)"
    got=$(echo "$list" | grep -E '^libsdl1\.2(-compat)?-dev$' | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$want" ] || fail "available '$avail', installed '$inst': chose '$got', want '$want'"
    echo "available '$avail', installed '$inst': $got"
    for p in libsdl-mixer1.2-dev libsdl2-2.0-0 x11-utils; do
        echo "$list" | grep -qx "$p" || fail "the list lacks $p"
    done
done

# What each task installs on a fresh machine that has every package on offer:
# what `setup.sh TASK` asks apt-get for is what `setup.sh --list TASK` says.
# Tools only the tests, the package or the benchmarks use:
TEST_TOOLS="libgtest-dev googletest libbenchmark-dev valgrind xvfb xdotool x11-apps imagemagick lintian
desktop-file-utils appstream man-db librsvg2-bin libxml2-utils dpkg-dev shellcheck cppcheck"
AVAILABLE="libsdl1.2-dev libsdl1.2-compat-dev"
installs() {   # TASK -> the packages apt-get was asked to install, sorted, one per line
    rm -f "$TMP/apt.log"
    PATH="$TMP/bin:$PATH" FAKE_AVAILABLE="$AVAILABLE" FAKE_INSTALLED="" sh "$SRC/scripts/setup.sh" "$@" >/dev/null ||
        fail "setup.sh $* failed"
    apt_installs "$TMP/apt.log"
}
listed() {
    PATH="$TMP/bin:$PATH" FAKE_AVAILABLE="$AVAILABLE" FAKE_INSTALLED="" sh "$SRC/scripts/setup.sh" --list "$@" 2>/dev/null | sort
}
for task in play test package bench lint; do
    installs "$task" >"$TMP/$task"
    [ -s "$TMP/$task" ] || fail "setup.sh $task installed nothing on a fresh machine"
    listed "$task" | diff - "$TMP/$task" >/dev/null || fail "setup.sh $task installs other packages than --list $task says"
    grep -qx 'apt-get update -qq' "$TMP/apt.log" || fail "setup.sh $task did not bring the package lists up to date"
    echo "$task: $(tr '\n' ' ' <"$TMP/$task")"
done
installs >"$TMP/default"
diff "$TMP/default" "$TMP/play" >/dev/null || fail "setup.sh without a task does not install play's packages"
listed | diff - "$TMP/play" >/dev/null || fail "setup.sh --list does not print play's packages"

# Playing needs no test tool; every other task wants all of playing's, and
# the tests all of the package's and the benchmarks'.
for tool in $TEST_TOOLS; do
    grep -qx "$tool" "$TMP/play" && fail "make play would install $tool"
    grep -qx "$tool" "$TMP/test" || fail "the tests' set-up lacks $tool"
done
for task in test package bench lint; do
    comm -23 "$TMP/play" "$TMP/$task" | grep -q . && fail "$task lacks some of play's packages"
done
for task in package bench lint; do
    comm -23 "$TMP/$task" "$TMP/test" | grep -q . && fail "test lacks some of $task's packages"
done
echo "play: no test tool; test: all of play's, package's, bench's and lint's"

# The list says how to list another task's; a handheld's build adds its own.
PATH="$TMP/bin:$PATH" FAKE_AVAILABLE="$AVAILABLE" sh "$SRC/scripts/setup.sh" --list 2>&1 >/dev/null |
    grep -q 'setup.sh --list test, package, bench or lint' || fail "--list does not say how to list the other tasks' packages"
cross=$(PATH="$TMP/bin:$PATH" FAKE_AVAILABLE="$AVAILABLE" UNVEIL_CROSS=arm64 sh "$SRC/scripts/setup.sh" --list 2>/dev/null)
for p in g++-aarch64-linux-gnu qemu-user cmake x11-utils; do
    grep -qx "$p" <<<"$cross" || fail "UNVEIL_CROSS=arm64 lacks $p"
done
PATH="$TMP/bin:$PATH" sh "$SRC/scripts/setup.sh" --list games >/dev/null 2>&1 && fail "an unknown task was accepted"

# Nothing missing: apt is left alone.
rm -f "$TMP/apt.log"
PATH="$TMP/bin:$PATH" FAKE_AVAILABLE="$AVAILABLE" FAKE_INSTALLED="$(tr '\n' ' ' <"$TMP/test")" \
    sh "$SRC/scripts/setup.sh" test >/dev/null || fail "setup.sh test failed with everything installed"
[ -e "$TMP/apt.log" ] && fail "setup.sh ran apt-get with everything installed: $(cat "$TMP/apt.log")"
echo "cross build, unknown task, nothing missing: ok"

# sdl12-compat that cannot be had: a line that says why, and a failure.
mkdir -p "$TMP/build"
for c in "libsdl1.2-compat|apt could not download libsdl1.2-compat 1.0-1 (above: is the network there?)" \
    "|apt knows no libsdl1.2-compat package"; do
    IFS='|' read -r avail want <<<"$c"
    out=$(PATH="$TMP/bin:$PATH" FAKE_AVAILABLE="$avail" sh "$SRC/scripts/fetch_sdl12_compat.sh" "$TMP/build" 2>&1) &&
        fail "the fetch of sdl12-compat succeeded without a download"
    printf '%s\n' "$out" | tail -n1 | grep -qF "sdl12-compat: $want" ||
        fail "sdl12-compat ${avail:-unknown to apt}: it said:$(printf '\n%s' "$out" | sed 's/^/  | /')"
    [ -e "$TMP/build/sdl12-compat" ] && fail "a failed fetch left $TMP/build/sdl12-compat"
done
echo "sdl12-compat that cannot be fetched: said why"
echo PASS
