#!/bin/sh
# Unpacks a stand-in for a handheld firmware's system into ROOT: Debian's
# glibc, libstdc++ and SDL2 of one release for one CPU, with what they need
# at run time, and no other library: no SDL 1.2, no SDL_mixer, no MOD
# library. Debian 11 (bullseye, glibc 2.31) stands for old firmwares, Debian
# 12 (bookworm, glibc 2.36) for current ones. With TOOLS, also the static
# bash and busybox of that release (which bring no library), for the tests
# that run the launch script inside the root. Does nothing once done.
#
#   firmware_root.sh CPU SUITE ROOT APT_DIR [TOOLS]
set -e
CPU=${1:?CPU: arm64 or amd64}
SUITE=${2:?Debian release}
mkdir -p "${3:?root directory}"
ROOT=$(cd "$3" && pwd)
APT_DIR=${4:?apt directory}
TOOLS=${5:-}
HERE=$(cd "$(dirname "$0")" && pwd)
[ -e "$ROOT/.complete" ] && exit 0

# shellcheck source=/dev/null
. "$HERE/../../scripts/debian_apt.sh"   # apt_for, unpack_debs
apt_for "$CPU" "$SUITE" "$APT_DIR"
debs="$ROOT.debs"
rm -rf "$ROOT" "$debs"
mkdir -p "$debs/partial"
packages="libc6 libstdc++6 libsdl2-2.0-0"
[ -n "$TOOLS" ] && packages="$packages bash-static busybox-static"
# shellcheck disable=SC2086 # one word a package
apt-get -o Dir::Cache::archives="$debs/" install -q -y --download-only --no-install-recommends \
    $packages >"$APT_DIR/root.log" 2>&1 || {
    cat "$APT_DIR/root.log" >&2
    echo "cannot fetch Debian's $SUITE $CPU $packages" >&2
    exit 1
}
unpack_debs "$ROOT" "$debs"/*.deb
unwanted=$(find "$ROOT" -name 'libSDL-1.2.so*' -o -name 'libSDL_mixer*' -o -name 'libmodplug*' -o -name 'libmikmod*')
[ -z "$unwanted" ] || { echo "the $SUITE root holds what the port must bring: $unwanted" >&2; exit 1; }
if [ -n "$TOOLS" ]; then
    ln -sf bash-static "$ROOT/usr/bin/bash"
    for applet in $("$ROOT/usr/bin/busybox" --list); do
        [ -e "$ROOT/usr/bin/$applet" ] || [ -e "$ROOT/usr/sbin/$applet" ] || ln -s busybox "$ROOT/usr/bin/$applet"
    done
fi
for deb in "$debs"/*.deb; do echo "${deb##*/}"; done >"$ROOT/.complete"
rm -rf "$debs"
