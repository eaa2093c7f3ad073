#!/bin/sh
# Fetches sdl12-compat (SDL 1.2 over SDL2) as the distribution's own package
# and unpacks its library into BUILD_DIR/sdl12-compat, where the build's
# launcher (make play) and the tests' second pass take it through
# LD_LIBRARY_PATH, replacing nothing installed. Prints that directory. Does
# nothing more once it holds the library, nor when PROGRAM, if given, already
# runs on sdl12-compat. apt follows APT_CONFIG: fetch_cross_sysroot.sh points
# it at another CPU's lists.
#
#   fetch_sdl12_compat.sh BUILD_DIR [PROGRAM]
set -e

BUILD=$(cd "${1:?build directory}" && pwd)
DEST="$BUILD/sdl12-compat"
if [ -e "$DEST/libSDL-1.2.so.0" ]; then
    echo "$DEST"
    exit 0
fi
if [ -n "${2:-}" ]; then
    lib=$(ldd "$2" | sed -n 's/^[[:space:]]*libSDL-1\.2\.so\.0 => \(\/.*\) (0x[0-9a-f]*)$/\1/p')
    [ -n "$lib" ] || { echo "sdl12-compat: $2 does not load SDL 1.2" >&2; exit 1; }
    grep -q SDL12COMPAT_WINDOW_SCALING "$lib" && exit 0
fi

TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-sdl12-compat.XXXXXX")
trap 'rm -rf "$TMP"' EXIT

# apt-get download needs no root; it reads the package lists the set-up
# script has brought up to date.
if ! (cd "$TMP" && apt-get download -q libsdl1.2-compat >download.log 2>&1); then
    sed 's/^/  | /' "$TMP/download.log" >&2
    candidate=$(apt-cache policy libsdl1.2-compat 2>/dev/null | sed -n 's/^ *Candidate: *//p')
    if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then
        echo "sdl12-compat: apt knows no libsdl1.2-compat package (Debian has it from version 12 on; are the package lists up to date?)" >&2
    else
        echo "sdl12-compat: apt could not download libsdl1.2-compat $candidate (above: is the network there?)" >&2
    fi
    exit 1
fi
dpkg-deb -x "$TMP"/libsdl1.2-compat_*.deb "$TMP/root"
lib=$(find "$TMP/root" -name 'libSDL-1.2.so.0' | head -n1)
[ -n "$lib" ] || { echo "sdl12-compat: the libsdl1.2-compat package holds no libSDL-1.2.so.0" >&2; exit 1; }

mkdir -p "$DEST.part"
cp -L "$lib" "$DEST.part/libSDL-1.2.so.0"
# Its licence, for those who pass the library on (the handheld port).
cp "$TMP/root/usr/share/doc/libsdl1.2-compat/copyright" "$DEST.part/" 2>/dev/null || true
ls "$TMP"/libsdl1.2-compat_*.deb | sed 's|.*/||' >"$DEST.part/PACKAGE"
rm -rf "$DEST"
mv "$DEST.part" "$DEST"
echo "$DEST"
