#!/bin/sh
# Installs the Debian packages a task needs, those that are missing. Tasks:
#   play      building and playing (make play, make build, make install)
#   test      play's, the tests' tools, the package's and lint's (make test)
#   package   play's and the Debian package's tools (make package)
#   bench     play's and the benchmarks' (make bench)
#   lint      play's, ShellCheck and cppcheck (make lint)
#
#   setup.sh [TASK]           install what TASK (play by default) lacks
#   setup.sh --list [TASK]    print TASK's packages, one per line, and stop
#
# With UNVEIL_CROSS=arm64 or armhf (make cross) it also wants that CPU's C++
# cross compiler and qemu-user to run its programs; with UNVEIL_CROSS=port
# (make port), the compilers of the port's CPUs (scripts/port_facts.sh),
# qemu-user, dpkg-dev for Debian's sources, zip and ImageMagick, and python3
# for the port's tests' reading of its JSON and XML.
set -e
PORT_FACTS="$(dirname "$0")/port_facts.sh"
# shellcheck source=/dev/null
. "$PORT_FACTS"

list=""
if [ "${1:-}" = --list ]; then
    list=1
    shift
fi
task=${1:-play}

# SDL 1.2 comes in two flavours: the classic 1.2.15 (libsdl1.2-dev) and
# sdl12-compat over SDL2 (libsdl1.2-compat-dev), which newer distributions
# ship instead. The two -dev packages conflict, so keep one already there,
# else take the classic one where it is still packaged.
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"
}

available() {
    candidate=$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
    [ -n "$candidate" ] && [ "$candidate" != "(none)" ]
}

sdl_dev_package() {
    if installed libsdl1.2-compat-dev; then
        echo libsdl1.2-compat-dev
    elif installed libsdl1.2-dev || available libsdl1.2-dev; then
        echo libsdl1.2-dev
    else
        echo libsdl1.2-compat-dev
    fi
}

# compiler CPU: the C++ compiler for a CPU; the host's own g++ (in PLAY)
# serves the host's CPU.
compiler() {
    [ "$1" = "$(dpkg --print-architecture)" ] || echo "g++-$(cpu_fact "$1" triplet)"
}
case "${UNVEIL_CROSS:-}" in
"") CROSS_PACKAGES="" ;;
arm64 | armhf) CROSS_PACKAGES="$(compiler "$UNVEIL_CROSS") qemu-user" ;;
port)
    CROSS_PACKAGES="qemu-user dpkg-dev zip unzip imagemagick python3"
    for cpu in $PORT_ZIP_CPUS; do
        CROSS_PACKAGES="$CROSS_PACKAGES $(compiler "$cpu")"
    done
    ;;
*) echo "UNVEIL_CROSS=$UNVEIL_CROSS: no such CPU here (arm64, armhf or port)" >&2; exit 1 ;;
esac

# Playing: the compiler and SDL; libsdl2-2.0-0, which sdl12-compat runs on
# (the build fetches sdl12-compat, for a window that scales); x11-utils, whose
# xdpyinfo measures the screen for the launcher.
PLAY="cmake g++ make pkg-config libsdl-mixer1.2-dev libsdl2-2.0-0 x11-utils"
# The Debian package: dpkg-shlibdeps finds its dependencies.
PACKAGE="dpkg-dev"
# Benchmarks, and callgrind's instructions per frame.
BENCH="libbenchmark-dev valgrind"
# Lint: the shell scripts and the C++ code.
LINT="shellcheck cppcheck"
# Tests: GoogleTest; the benchmarks, which must build; the real-window tests'
# X server, key presses and screenshots; the package's checks (lintian, the
# desktop entry, metainfo, manual page and icons). The test programs are
# built against valgrind's header, so that check-deep can run them under it.
TEST="$PACKAGE $BENCH $LINT libgtest-dev googletest xvfb xdotool x11-apps imagemagick \
lintian desktop-file-utils appstream man-db librsvg2-bin libxml2-utils"

want() {
    case $task in
    play) extra="" ;;
    test) extra=$TEST ;;
    package) extra=$PACKAGE ;;
    bench) extra=$BENCH ;;
    lint) extra=$LINT ;;
    *) echo "setup.sh: no task '$task' (play, test, package, bench or lint)" >&2; exit 1 ;;
    esac
    PACKAGES="$PLAY $(sdl_dev_package) $extra $CROSS_PACKAGES"
    missing=""
    for p in $PACKAGES; do
        installed "$p" || missing="$missing $p"
    done
}

want
if [ -n "$list" ]; then
    for p in $PACKAGES; do echo "$p"; done
    echo "(the packages of $task; setup.sh --list test, package, bench or lint lists another task's)" >&2
    exit 0
fi
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
$SUDO apt-get update -qq
# Chosen again: before the update a fresh machine may know no packages at all.
want
echo "Installing for $task:$missing"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
