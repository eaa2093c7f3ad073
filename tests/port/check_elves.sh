#!/bin/bash
# Checks every program and library of one CPU in the unpacked port against a
# firmware root, as the loader would on that firmware: each library it needs
# is in the port (where the launch script's LD_LIBRARY_PATH leads) or in the
# root, each symbol version it needs is one that library defines, and no
# glibc version it needs is newer than the port's floor: 2.31, and 2.34 for
# sdl12-compat, which the launch script takes only from 2.34 on. Prints one
# line for each file, and fails when any is wanting.
#
#   check_elves.sh GAME_DIR DEVICE_ARCH ROOT SDL     SDL: sdl-classic or sdl12-compat
set -u
GAME=${1:?the unveil folder of the port}
DEVICE=${2:?aarch64 or armhf}
ROOT=${3:?firmware root}
SDL=${4:?sdl-classic or sdl12-compat}
case $DEVICE in
aarch64) TRIPLET=aarch64-linux-gnu ;;
armhf) TRIPLET=arm-linux-gnueabihf ;;
*) echo "no such CPU: $DEVICE" >&2; exit 2 ;;
esac
LIBS="$GAME/libs.$DEVICE"
SEARCH=("$LIBS/$SDL" "$LIBS" "$ROOT/usr/lib/$TRIPLET" "$ROOT/usr/lib" "$ROOT/lib/$TRIPLET" "$ROOT/lib")

find_lib() {
    for dir in "${SEARCH[@]}"; do
        if [ -e "$dir/$1" ]; then
            echo "$dir/$1"
            return 0
        fi
    done
    return 1
}

# "FILE VERSION" for each version an ELF file needs.
needed_versions() {
    readelf -V -W "$1" | awk '
        /^Version needs section/ { inneed = 1; next }
        /^Version (definition|symbols) section/ { inneed = 0 }
        inneed && /File:/ { for (i = 1; i <= NF; i++) if ($i == "File:") file = $(i + 1) }
        inneed && /Name:/ { for (i = 1; i <= NF; i++) if ($i == "Name:") print file, $(i + 1) }'
}

defined_versions() {
    readelf -V -W "$1" | awk '
        /^Version definition section/ { indef = 1; next }
        /^Version (needs|symbols) section/ { indef = 0 }
        indef && /Index:/ { for (i = 1; i <= NF; i++) if ($i == "Name:") print $(i + 1) }'
}

# 1 when version A (2.31) is newer than version B.
newer() {
    [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n1)" = "$1" ] && [ "$1" != "$2" ]
}

failed=0
files=("$GAME/game.$DEVICE" "$LIBS/libc-version" "$LIBS"/*.so.* "$LIBS/$SDL/libSDL-1.2.so.0")
for elf in "${files[@]}"; do
    name=${elf#"$GAME/"}
    problems=""
    floor=2.31
    [ "$SDL" = sdl12-compat ] && [ "$elf" = "$LIBS/$SDL/libSDL-1.2.so.0" ] && floor=2.34
    needed=$(readelf -d -W "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    # sdl12-compat loads the firmware's SDL2 itself (dlopen).
    [ "$floor" = 2.34 ] && needed="$needed libSDL2-2.0.so.0"
    for lib in $needed; do
        find_lib "$lib" >/dev/null || problems="$problems; $lib is in neither the port nor the root"
    done
    newest=""
    while read -r file version; do
        [ -n "$file" ] || continue
        case $version in
        GLIBC_[0-9]*)
            v=${version#GLIBC_}
            newer "$v" "$floor" && problems="$problems; $version from $file is newer than glibc $floor"
            [ -z "$newest" ] || newer "$v" "$newest" && newest=$v
            ;;
        esac
        path=$(find_lib "$file") || continue
        defined_versions "$path" | grep -qxF "$version" ||
            problems="$problems; $version is not defined by ${path#"$ROOT"/}"
    done < <(needed_versions "$elf")
    if [ -n "$problems" ]; then
        echo "  FAILED $name: ${problems#; }"
        failed=1
    else
        echo "  ok $name: needs $(echo $needed | wc -w) libraries, all found; glibc ${newest:-(none)} at most (floor $floor)"
    fi
done
exit $failed
