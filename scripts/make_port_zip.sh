#!/bin/sh
# Lays out the handheld port from what build_port.sh staged for each CPU and
# zips it into PORT_BUILD/unveil.zip: the launch script Unveil.sh and the
# folder unveil/ with the game for each CPU, the data once, each CPU's
# libraries, the key map, the licences and the catalogue's entry, README and
# screenshot. Prints what the port carries and its size.
#
#   make_port_zip.sh PORT_BUILD HOST_BUILD
set -e

PORT=$(cd "${1:?port build directory}" && pwd)
HOST_BUILD=$(cd "${2:?host build directory}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(dirname "$HERE")
[ -f "$SOURCE/LICENSE" ] || { echo "no LICENSE at the top of the source tree: the port carries it" >&2; exit 1; }
for d in gfx sound; do
    [ -d "$HOST_BUILD/$d" ] || { echo "no $HOST_BUILD/$d: the host's generator has not run" >&2; exit 1; }
done

TREE="$PORT/zip"
rm -rf "$TREE" "$PORT/unveil.zip"
GAME="$TREE/unveil"
mkdir -p "$GAME/licenses"
cp "$SOURCE/pkg/port/Unveil.sh" "$TREE/"
chmod 755 "$TREE/Unveil.sh"
cp "$SOURCE/pkg/port/unveil.gptk" "$SOURCE/pkg/port/port.json" "$SOURCE/pkg/port/README.md" "$GAME/"
cp "$SOURCE/docs/title.png" "$GAME/screenshot.png"
cp "$SOURCE/LICENSE" "$GAME/LICENSE"
cp -r "$HOST_BUILD/gfx" "$HOST_BUILD/sound" "$GAME/"
cp "$(find "$PORT/src" -maxdepth 3 -path '*/libsdl1.2-*/debian/copyright')" "$GAME/licenses/SDL-1.2"
cp "$(find "$PORT/src" -maxdepth 3 -path '*/sdl-mixer1.2-*/debian/copyright')" "$GAME/licenses/SDL_mixer-1.2"

for arch in arm64 armhf; do
    case $arch in
    arm64) device=aarch64 triplet=aarch64-linux-gnu ;;
    armhf) device=armhf triplet=arm-linux-gnueabihf ;;
    esac
    stage="$PORT/$arch/stage"
    [ -f "$stage/game" ] || { echo "nothing built for $arch in $stage (build_port.sh $arch)" >&2; exit 1; }
    libs="$GAME/libs.$device"
    mkdir -p "$libs/sdl-classic" "$libs/sdl12-compat"
    cp "$stage/game" "$GAME/game.$device"
    cp "$stage/libc-version" "$stage/libSDL_mixer-1.2.so.0" "$stage/libmodplug.so.1" "$libs/"
    cp "$stage/sdl-classic/libSDL-1.2.so.0" "$libs/sdl-classic/"
    cp "$stage/sdl12-compat/libSDL-1.2.so.0" "$libs/sdl12-compat/"
    "$triplet-strip" --strip-all "$GAME/game.$device" "$libs/libc-version"
    "$triplet-strip" --strip-unneeded "$libs"/*.so.* "$libs"/*/*.so.*
    chmod 755 "$GAME/game.$device" "$libs/libc-version"
    # The licences are the same on either CPU.
    cp "$PORT/$arch/sysroot/usr/share/doc/libmodplug1/copyright" "$GAME/licenses/libmodplug"
    cp "$stage/sdl12-compat/copyright" "$GAME/licenses/sdl12-compat"
done

(cd "$TREE" && zip -q -r -X "$PORT/unveil.zip" Unveil.sh unveil)

size() { du -sb "$@" | awk '{ s += $1 } END { printf "%d KiB", (s + 1023) / 1024 }'; }
echo "The port: $PORT/unveil.zip, $(size "$PORT/unveil.zip") ($(size "$TREE") unpacked)"
for device in aarch64 armhf; do
    echo "  $device: $(size "$GAME/game.$device" "$GAME/libs.$device")"
    (cd "$GAME" && for f in "game.$device" $(find "libs.$device" -type f | sort); do
        echo "    $f $(size "$f")"
    done)
done
echo "  shared: $(size "$GAME/gfx" "$GAME/sound") of data; launch script, key map, licences, catalogue entry, README and screenshot: $(size "$TREE/Unveil.sh" "$GAME/unveil.gptk" "$GAME/LICENSE" "$GAME/licenses" "$GAME/port.json" "$GAME/README.md" "$GAME/screenshot.png")"
