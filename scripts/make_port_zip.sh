#!/bin/sh
# Lays out the handheld port from what build_port.sh staged for each CPU of
# the zip and zips it into PORT_BUILD/unveil.zip: the launch script Unveil.sh
# and the folder unveil/ with the game for each CPU, the data once, each
# CPU's libraries, the key map, the licences, and the catalogue's entry,
# README, game list entry, cover and screenshot (both the title at twice its
# size, from docs/title.png). Also lays out PORT_BUILD/submission/unveil/ as
# a pull request to the framework's catalogue holds the port. Prints what
# the port carries and its size, as a table.
#
#   make_port_zip.sh PORT_BUILD HOST_BUILD
set -e

PORT=$(cd "${1:?port build directory}" && pwd)
HOST_BUILD=$(cd "${2:?host build directory}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(dirname "$HERE")
PORT_FACTS="$HERE/port_facts.sh"
# shellcheck source=/dev/null
. "$PORT_FACTS"
[ -f "$SOURCE/LICENSE" ] || { echo "no LICENSE at the top of the source tree: the port carries it" >&2; exit 1; }
for d in gfx sound; do
    [ -d "$HOST_BUILD/$d" ] || { echo "no $HOST_BUILD/$d: the host's generator has not run" >&2; exit 1; }
done

TREE="$PORT/zip"
rm -rf "$TREE" "$PORT/unveil.zip" "$PORT/submission"
GAME="$TREE/unveil"
mkdir -p "$GAME/licenses"
devices=""
for cpu in $PORT_ZIP_CPUS; do
    devices="$devices $(cpu_fact "$cpu" device)"
done
arch_list=$(echo $devices | sed 's/ /", "/g')
sed "s/@PORT_GLIBC_FLOOR@/$PORT_GLIBC_FLOOR/" "$SOURCE/pkg/port/Unveil.sh" >"$TREE/Unveil.sh"
chmod 755 "$TREE/Unveil.sh"
sed -e "s/@PORT_GLIBC_FLOOR@/$PORT_GLIBC_FLOOR/" -e "s/\"@PORT_ARCH@\"/\"$arch_list\"/" \
    "$SOURCE/pkg/port/port.json" >"$GAME/port.json"
sed "s/@PORT_GLIBC_FLOOR@/$PORT_GLIBC_FLOOR/g" "$SOURCE/pkg/port/README.md" >"$GAME/README.md"
cp "$SOURCE/pkg/port/unveil.gptk" "$SOURCE/pkg/port/gameinfo.xml" "$GAME/"
# Sharp pixels, as the game shows them on a 640 x 480 panel.
for picture in screenshot cover; do
    convert "$SOURCE/docs/title.png" -filter point -resize 200% -define png:exclude-chunk=date,time \
        "$GAME/$picture.png"
done
cp -r "$HOST_BUILD/gfx" "$HOST_BUILD/sound" "$GAME/"

# One flat folder of licences: the game's and each carried library's.
src() { find "$PORT/src" -maxdepth 1 -type d -name "$1-*" | head -n1; }
cp "$SOURCE/LICENSE" "$GAME/licenses/LICENSE.unveil.txt"
cp "$(src sdl12-compat)/debian/copyright" "$GAME/licenses/LICENSE.sdl12-compat.txt"
cp "$(src sdl-mixer1.2)/debian/copyright" "$GAME/licenses/LICENSE.SDL_mixer.txt"
{
    cat "$(src libmikmod)/debian/copyright"
    echo
    echo "The GNU Library General Public License, version 2, which the above names:"
    echo
    cat "$(src libmikmod)/COPYING.LIB"
} >"$GAME/licenses/LICENSE.libmikmod.txt"

for cpu in $PORT_ZIP_CPUS; do
    device=$(cpu_fact "$cpu" device)
    triplet=$(cpu_fact "$cpu" triplet)
    stage="$PORT/$cpu/stage"
    [ -f "$stage/game" ] || { echo "nothing built for $cpu in $stage (build_port.sh $cpu)" >&2; exit 1; }
    libs="$GAME/libs.$device"
    mkdir -p "$libs"
    cp "$stage/game" "$GAME/game.$device"
    cp "$stage/libs/sdlcheck" "$libs/"
    for lib in $PORT_LIBS; do
        cp "$stage/libs/$lib" "$libs/"
    done
    "$triplet-strip" --strip-all "$GAME/game.$device" "$libs/sdlcheck"
    "$triplet-strip" --strip-unneeded "$libs"/*.so.*
    chmod 755 "$GAME/game.$device" "$libs/sdlcheck"
done

(cd "$TREE" && zip -q -r -X "$PORT/unveil.zip" Unveil.sh unveil)

# The catalogue's pull request: its files beside the launch script, the
# port's folder beside them.
SUB="$PORT/submission/unveil"
mkdir -p "$SUB"
cp -r "$TREE/Unveil.sh" "$GAME" "$SUB/"
for f in port.json README.md screenshot.png gameinfo.xml; do
    mv "$SUB/unveil/$f" "$SUB/"
done

kib() { du -sb "$@" | awk '{ s += $1 } END { printf "%d KiB", (s + 1023) / 1024 }'; }
echo "The port: $PORT/unveil.zip, $(kib "$PORT/unveil.zip") ($(kib "$TREE") unpacked); the catalogue's folder: $SUB"
echo
header="| File |"
rule="|---|"
for device in $devices; do
    header="$header $device |"
    rule="$rule---:|"
done
echo "$header"
echo "$rule"
for f in game $PORT_LIBS sdlcheck; do
    row=""
    for device in $devices; do
        if [ "$f" = game ]; then path="$GAME/game.$device"; else path="$GAME/libs.$device/$f"; fi
        row="$row $(kib "$path") |"
    done
    if [ "$f" = game ]; then echo "| \`game.<cpu>\` |$row"; else echo "| \`libs.<cpu>/$f\` |$row"; fi
done
row=""
for device in $devices; do
    row="$row $(kib "$GAME/game.$device" "$GAME/libs.$device") |"
done
echo "| all of one CPU |$row"
echo
echo "Shared by both: $(kib "$GAME/gfx" "$GAME/sound") of data; launch script, key map, licences, catalogue entry, game list entry, README, cover and screenshot: $(kib "$TREE/Unveil.sh" "$GAME/unveil.gptk" "$GAME/licenses" "$GAME/port.json" "$GAME/gameinfo.xml" "$GAME/README.md" "$GAME/cover.png" "$GAME/screenshot.png")."
