#!/bin/sh
# Unpacks a stand-in for a handheld firmware's system into ROOT: Debian's
# glibc, libstdc++ and SDL2 of one release for one CPU, with what they need
# at run time, and nothing else: no SDL 1.2, no SDL_mixer, no libmodplug.
# Debian 11 (bullseye, glibc 2.31) stands for old firmwares, Debian 12
# (bookworm, glibc 2.36) for current ones. Does nothing once done.
#
#   firmware_root.sh ARCH SUITE ROOT APT_DIR
set -e
ARCH=${1:?architecture: arm64 or armhf}
SUITE=${2:?Debian release}
mkdir -p "${3:?root directory}"
ROOT=$(cd "$3" && pwd)
APT_DIR=${4:?apt directory}
HERE=$(cd "$(dirname "$0")" && pwd)
[ -e "$ROOT/.complete" ] && exit 0

. "$HERE/../../scripts/debian_apt.sh"   # apt_for, unpack_debs
apt_for "$ARCH" "$SUITE" "$APT_DIR"
debs="$ROOT.debs"
rm -rf "$ROOT" "$debs"
mkdir -p "$debs/partial"
apt-get -o Dir::Cache::archives="$debs/" install -q -y --download-only --no-install-recommends \
    libc6 libstdc++6 libsdl2-2.0-0 >"$APT_DIR/root.log" 2>&1 || {
    cat "$APT_DIR/root.log" >&2
    echo "cannot fetch Debian's $SUITE $ARCH glibc, libstdc++ and SDL2" >&2
    exit 1
}
unpack_debs "$ROOT" "$debs"/*.deb
unwanted=$(find "$ROOT" -name 'libSDL-1.2.so*' -o -name 'libSDL_mixer*' -o -name 'libmodplug*')
[ -z "$unwanted" ] || { echo "the $SUITE root holds what the port must bring: $unwanted" >&2; exit 1; }
ls "$debs" | grep '\.deb$' >"$ROOT/.complete"
rm -rf "$debs"
