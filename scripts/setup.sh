#!/bin/sh
# Installs the Debian packages the build, the tests and the benchmarks need.
# Does nothing when they are all present.
#
#   setup.sh           install what is missing
#   setup.sh --list    print the packages it wants, one per line, and stop
#
# With UNVEIL_CROSS=arm64 or armhf (make cross) it also wants that CPU's C++
# cross compiler and qemu-user to run its programs; with UNVEIL_CROSS=port
# (make port), both compilers, qemu-user, today's config.sub for SDL's own
# build, and zip.
set -e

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

case "${UNVEIL_CROSS:-}" in
"") CROSS_PACKAGES="" ;;
arm64) CROSS_PACKAGES="g++-aarch64-linux-gnu qemu-user" ;;
armhf) CROSS_PACKAGES="g++-arm-linux-gnueabihf qemu-user" ;;
port) CROSS_PACKAGES="g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user autotools-dev zip unzip" ;;
*) echo "UNVEIL_CROSS=$UNVEIL_CROSS: no such CPU here (arm64, armhf or port)" >&2; exit 1 ;;
esac

# libsdl2-2.0-0 is what sdl12-compat runs on: the tests fetch sdl12-compat
# into the build tree and run a second time over it. The last line builds
# the Debian package (`make package`) and checks it, its manual page, desktop
# entry, metainfo and icons.
want() {
    PACKAGES="cmake g++ make pkg-config $(sdl_dev_package) libsdl-mixer1.2-dev libsdl2-2.0-0 \
libgtest-dev googletest libbenchmark-dev xvfb xdotool x11-apps x11-utils imagemagick valgrind \
dpkg-dev lintian desktop-file-utils appstream man-db librsvg2-bin libxml2-utils"
    missing=""
    for p in $PACKAGES $CROSS_PACKAGES; do
        installed "$p" || missing="$missing $p"
    done
}

want
if [ "${1:-}" = "--list" ]; then
    for p in $PACKAGES $CROSS_PACKAGES; do echo "$p"; done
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
echo "Installing:$missing"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
