#!/bin/bash
# Checks every program and library of one CPU in the unpacked port against a
# firmware root, as the loader would on that firmware: each library it needs
# is one the port carries (in libs.<cpu>/, where the run paths lead) or one
# the firmware is counted on for (scripts/port_facts.sh), and is there; each
# symbol version it needs is one that library defines; and no glibc version
# it needs is newer than the port's floor. sdl12-compat also needs the SDL2
# it loads itself. Prints one line for each file, with the newest glibc
# version it needs, and fails when any is wanting.
#
#   check_elves.sh GAME_DIR DEVICE_ARCH ROOT
set -u
GAME=${1:?the unveil folder of the port}
DEVICE=${2:?aarch64 or x86_64}
ROOT=${3:?firmware root}
PORT_FACTS="$(cd "$(dirname "$0")/../../scripts" && pwd)/port_facts.sh"
# shellcheck source=/dev/null
. "$PORT_FACTS"
TRIPLET=$(cpu_fact "$DEVICE" triplet) || exit 2
LIBS="$GAME/libs.$DEVICE"
ROOT_DIRS=("$ROOT/usr/lib/$TRIPLET" "$ROOT/usr/lib" "$ROOT/lib/$TRIPLET" "$ROOT/lib")

# find_lib NAME: where the loader would take it from, the port or the root.
find_lib() {
    if [[ " $PORT_LIBS " == *" $1 "* ]]; then
        [ -e "$LIBS/$1" ] && echo "$LIBS/$1"
        return
    fi
    for dir in "${ROOT_DIRS[@]}"; do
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

# newer A B: whether version A (2.31) is newer than version B.
newer() {
    [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n1)" = "$1" ] && [ "$1" != "$2" ]
}

failed=0
elves=0
for elf in "$GAME/game.$DEVICE" "$LIBS"/*; do
    [ "$(head -c 4 "$elf" | od -An -c | tr -d ' ')" = 177ELF ] || continue
    elves=$((elves + 1))
    name=${elf#"$GAME/"}
    problems=""
    needed=$(readelf -d -W "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    # sdl12-compat loads the firmware's SDL2 itself (dlopen).
    [ "${elf##*/}" = libSDL-1.2.so.0 ] && needed="$needed libSDL2-2.0.so.0"
    for lib in $needed; do
        if [[ " $PORT_LIBS $PORT_FIRMWARE_LIBS " != *" $lib "* ]]; then
            problems="$problems; $lib is neither carried nor one a firmware has"
        elif ! find_lib "$lib" >/dev/null; then
            problems="$problems; $lib is in neither the port nor the root"
        fi
    done
    newest=""
    while read -r file version; do
        [ -n "$file" ] || continue
        case $version in
        GLIBC_[0-9]*)
            v=${version#GLIBC_}
            newer "$v" "$PORT_GLIBC_FLOOR" && problems="$problems; $version from $file is newer than glibc $PORT_GLIBC_FLOOR"
            { [ -z "$newest" ] || newer "$v" "$newest"; } && newest=$v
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
        echo "  ok $name: needs $(echo "$needed" | wc -w) libraries, all found; glibc ${newest:-(none)} at most (floor $PORT_GLIBC_FLOOR)"
    fi
done
[ "$elves" -ge $((2 + $(echo "$PORT_LIBS" | wc -w))) ] || { echo "  FAILED only $elves programs and libraries for $DEVICE in $GAME"; failed=1; }
exit $failed
