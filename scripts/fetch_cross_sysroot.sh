#!/bin/sh
# Unpacks Debian's own SDL 1.2, SDL_mixer 1.2 and GoogleTest packages of
# another CPU into BUILD_DIR/sysroot, with every library they need at run
# time, for the cross compiler and for qemu-user; and sdl12-compat's library
# into BUILD_DIR/sdl12-compat, by fetch_sdl12_compat.sh as on the host. apt
# runs with a configuration of its own in BUILD_DIR/apt (debian_apt.sh).
# Does nothing once done.
#
#   fetch_cross_sysroot.sh ARCH BUILD_DIR      ARCH: arm64 or armhf
set -e

ARCH=${1:?architecture: arm64 or armhf}
HERE=$(cd "$(dirname "$0")" && pwd)
PORT_FACTS="$HERE/port_facts.sh"
# shellcheck source=/dev/null
. "$PORT_FACTS"
case $ARCH in
arm64 | armhf) MACHINE=$(cpu_fact "$ARCH" machine) ;;
*) echo "no cross build for $ARCH (arm64 or armhf)" >&2; exit 1 ;;
esac
mkdir -p "${2:?build directory}"
BUILD=$(cd "$2" && pwd)
SYSROOT="$BUILD/sysroot"
COMPAT="$BUILD/sdl12-compat"
if [ -e "$SYSROOT/.complete" ] && [ -e "$COMPAT/libSDL-1.2.so.0" ]; then
    exit 0
fi

# The run-time libraries come with everything they depend on; the -dev
# packages only for their headers, link names and static test libraries.
RUNTIME="libsdl1.2debian libsdl-mixer1.2 libstdc++6"
DEV="libsdl1.2-dev libsdl-mixer1.2-dev libgtest-dev"

APTDIR="$BUILD/apt"
mkdir -p "$APTDIR/dev"
. "$HERE/debian_apt.sh"   # apt_for, unpack_debs
apt_for "$ARCH" "" "$APTDIR"

log="$APTDIR/fetch.log"
fail() {
    cat "$log" >&2
    echo "$1" >&2
    exit 1
}
echo "Fetching Debian's $ARCH packages of SDL 1.2, SDL_mixer 1.2 and GoogleTest into $SYSROOT"
apt-get install -q -y --download-only --no-install-recommends $RUNTIME >"$log" 2>&1 ||
    fail "cannot fetch the $ARCH run-time packages"
(cd "$APTDIR/dev" && rm -f ./*.deb && apt-get download -q $DEV) >>"$log" 2>&1 ||
    fail "cannot fetch the $ARCH -dev packages"

rm -rf "$SYSROOT" "$COMPAT"
unpack_debs "$SYSROOT" "$APTDIR"/archives/*.deb "$APTDIR"/dev/*.deb

# The exported APT_CONFIG makes it fetch this CPU's package.
sh "$HERE/fetch_sdl12_compat.sh" "$BUILD" >/dev/null || fail "cannot fetch the $ARCH libsdl1.2-compat"
[ -f "$COMPAT/libSDL-1.2.so.0" ] && grep -qx "libsdl1\.2-compat_.*_$ARCH\.deb" "$COMPAT/PACKAGE" ||
    fail "$COMPAT holds no libSDL-1.2.so.0 from the $ARCH libsdl1.2-compat ($(cat "$COMPAT/PACKAGE" 2>/dev/null))"
readelf -h "$COMPAT/libSDL-1.2.so.0" | grep -Eq "^ *Machine: *$MACHINE\$" ||
    fail "$COMPAT/libSDL-1.2.so.0 is not for $ARCH"
ls "$APTDIR"/archives/*.deb "$APTDIR"/dev/*.deb | sed 's|.*/||' >"$SYSROOT/.complete"
echo "$(wc -l <"$SYSROOT/.complete") packages unpacked"
