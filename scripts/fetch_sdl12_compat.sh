#!/bin/sh
# Fetches sdl12-compat (SDL 1.2 over SDL2) as the distribution's own package
# and unpacks its library into BUILD_DIR/sdl12-compat, so that the tests can
# run over it through LD_LIBRARY_PATH without replacing anything installed.
# Prints that directory. Does nothing more once it holds the library. apt
# follows APT_CONFIG: fetch_cross_sysroot.sh points it at another CPU's lists.
#
#   fetch_sdl12_compat.sh BUILD_DIR
set -e

BUILD=$(cd "${1:?build directory}" && pwd)
DEST="$BUILD/sdl12-compat"
if [ -e "$DEST/libSDL-1.2.so.0" ]; then
    echo "$DEST"
    exit 0
fi

TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-sdl12-compat.XXXXXX")
trap 'rm -rf "$TMP"' EXIT

# apt-get download needs no root; it reads the package lists the set-up
# script has brought up to date.
if ! (cd "$TMP" && apt-get download -q libsdl1.2-compat >download.log 2>&1); then
    cat "$TMP/download.log" >&2
    echo "cannot fetch the libsdl1.2-compat package (network or package lists?)" >&2
    exit 1
fi
dpkg-deb -x "$TMP"/libsdl1.2-compat_*.deb "$TMP/root"
lib=$(find "$TMP/root" -name 'libSDL-1.2.so.0' | head -n1)
[ -n "$lib" ] || { echo "libsdl1.2-compat holds no libSDL-1.2.so.0" >&2; exit 1; }

mkdir -p "$DEST.part"
cp -L "$lib" "$DEST.part/libSDL-1.2.so.0"
# Its licence, for those who pass the library on (the handheld port).
cp "$TMP/root/usr/share/doc/libsdl1.2-compat/copyright" "$DEST.part/" 2>/dev/null || true
ls "$TMP"/libsdl1.2-compat_*.deb | sed 's|.*/||' >"$DEST.part/PACKAGE"
rm -rf "$DEST"
mv "$DEST.part" "$DEST"
echo "$DEST"
