#!/bin/bash
# The Debian package as a player gets it: its control fields and
# dependencies, every file of Debian's games layout, and, unpacked into a
# scratch root, a launcher that starts the game headless and quits with
# status 0 on SIGTERM.
#
#   package_contents.sh DEB_DIR BUILD_DIR
set -u

DEBDIR=${1:?package directory}
[ -d "$DEBDIR" ] && DEBDIR=$(cd "$DEBDIR" && pwd)
BUILD=$(cd "${2:?build directory}" && pwd) || exit 1
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-package.XXXXXX") || exit 1
ROOT="$TMP/root"
GPID=""
cleanup() {
    [ -n "$GPID" ] && kill -9 "$GPID" 2>/dev/null && wait "$GPID" 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

source "$(dirname "$0")/game_process.sh"

debs=("$DEBDIR"/unveil_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] ||
    fail "not exactly one unveil_*.deb in $DEBDIR (Package.Builds makes it; a run that leaves it out, as the second pass of scripts/run_tests.sh does, takes an earlier run's)"
DEB=${debs[0]}
# An earlier run's package must come from the build as it is now.
[ "$DEB" -nt "$BUILD/game" ] || fail "$DEB is older than $BUILD/game: run Package.Builds again"
field() { dpkg-deb -f "$DEB" "$1"; }
VERSION=$(field Version)

# --- control fields
for pair in "Package=unveil" "Section=games" "Priority=optional" \
    "Architecture=$(dpkg --print-architecture)"; do
    [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || fail "${pair%%=*} is '$(field "${pair%%=*}")', not ${pair#*=}"
done
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Description | sed -n 2p | grep -q . || fail "no extended description"

# --- dependencies: each library the program needs is depended on, SDL 1.2
# as a choice between its two flavours (the mixer brings its own), and
# sdl12-compat, which the launcher runs the game on, and x11-utils, whose
# xdpyinfo measures the screen, on their own.
IFS=',' read -r -a depends <<<"$(field Depends)"
sdl_choices=0 compat=0 x11_utils=0
for dep in "${depends[@]}"; do
    dep=${dep# }
    case $dep in
    libsdl1.2-compat) compat=$((compat + 1)) ;;
    x11-utils) x11_utils=$((x11_utils + 1)) ;;
    *libsdl1.2debian* | *libsdl1.2-compat*)
        echo "$dep" | grep -Eq '^libsdl1\.2(debian|-compat)( \([^)]*\))? \| libsdl1\.2(debian|-compat)( \([^)]*\))?$' &&
            [[ $dep == *debian* && $dep == *compat* ]] ||
            fail "SDL 1.2 is not a choice of libsdl1.2debian or libsdl1.2-compat: '$dep'"
        sdl_choices=$((sdl_choices + 1))
        ;;
    esac
done
[ $sdl_choices -eq 1 ] || fail "Depends names SDL 1.2 in $sdl_choices choices: $(field Depends)"
[ $compat -eq 1 ] && [ $x11_utils -eq 1 ] || fail "Depends lacks libsdl1.2-compat or x11-utils of their own: $(field Depends)"
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x failed"
PROGRAM="$ROOT/usr/lib/games/unveil/game"
[ -f "$PROGRAM" ] || fail "no usr/lib/games/unveil/game"
for soname in $(readelf -d "$PROGRAM" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    owners=$(dpkg -S "*/$soname" 2>/dev/null | cut -d: -f1 | sort -u)
    [ -n "$owners" ] || fail "no installed package holds $soname"
    found=""
    for p in $owners; do
        printf '%s\n' "${depends[@]}" | grep -Eq "(^| )$p( |$)" && found=$p
    done
    [ -n "$found" ] || fail "the program needs $soname ($(echo $owners)) but Depends has none of them: $(field Depends)"
done
echo "control: version $VERSION; Depends: $(field Depends)"

# --- files: kind and path
while read -r kind path; do
    f="$ROOT/$path"
    case $kind in
    program) [ -f "$f" ] && [ -x "$f" ] || fail "$path is not an executable file" ;;
    elf) [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "$path is not an ELF program" ;;
    file) [ -f "$f" ] && [ -s "$f" ] || fail "$path is missing or empty" ;;
    gzip) gzip -t "$f" 2>/dev/null || fail "$path is not gzip" ;;
    png) [ "$(identify -format '%m %wx%h' "$f" 2>/dev/null)" = "PNG $(basename "$(dirname "$(dirname "$f")")")" ] ||
        fail "$path is not a PNG of its directory's size" ;;
    *) fail "unknown kind $kind" ;;
    esac
done <<'EOF'
program usr/games/unveil
program usr/lib/games/unveil/game
elf     usr/lib/games/unveil/game
file    usr/share/applications/unveil.desktop
png     usr/share/icons/hicolor/32x32/apps/unveil.png
png     usr/share/icons/hicolor/48x48/apps/unveil.png
png     usr/share/icons/hicolor/64x64/apps/unveil.png
png     usr/share/icons/hicolor/128x128/apps/unveil.png
file    usr/share/icons/hicolor/scalable/apps/unveil.svg
gzip    usr/share/man/man6/unveil.6.gz
file    usr/share/doc/unveil/copyright
gzip    usr/share/doc/unveil/changelog.gz
EOF
for dir in gfx sound; do
    [ -n "$(ls "$BUILD/$dir")" ] || fail "the build has no $dir/"
    [ "$(ls "$BUILD/$dir")" = "$(ls "$ROOT/usr/share/games/unveil/$dir" 2>/dev/null)" ] ||
        fail "usr/share/games/unveil/$dir differs from the build's $dir/"
done
outside=$(cd "$ROOT" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "files outside /usr: $outside"
# Architecture-dependent files stay out of /usr/share.
shared_programs=$(cd "$ROOT" && find usr/share -type f -perm /111)
[ -z "$shared_programs" ] || fail "executables under /usr/share: $shared_programs"

# The metainfo's id names its file and its launchable is the desktop entry.
metainfo=("$ROOT"/usr/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "not exactly one usr/share/metainfo/*.metainfo.xml"
id=$(xmllint --xpath 'string(/component/id)' "${metainfo[0]}")
[ "$(basename "${metainfo[0]}")" = "$id.metainfo.xml" ] || fail "the metainfo of id '$id' is named $(basename "${metainfo[0]}")"
launchable=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "${metainfo[0]}")
[ -f "$ROOT/usr/share/applications/$launchable" ] || fail "the metainfo launches '$launchable', which the package lacks"
for line in Exec=unveil Icon=unveil StartupWMClass=unveil; do
    grep -qx "$line" "$ROOT/usr/share/applications/unveil.desktop" || fail "the desktop entry lacks $line"
done

# One version throughout: the package, its changelog, the metainfo's newest release.
changelog=$(zcat "$ROOT/usr/share/doc/unveil/changelog.gz" | head -n1)
[[ $changelog == "unveil ($VERSION) "* ]] || fail "the changelog begins '$changelog', not version $VERSION"
release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "${metainfo[0]}")
[ "$release" = "$VERSION" ] || fail "the metainfo's newest release is '$release', not $VERSION"
echo "files: the games layout, icons at 32, 48, 64, 128 and scalable, metainfo $id"

# --- the licence: the package's copyright gives the project's LICENSE, the
# MIT licence (Debian's name: Expat), word for word.
COPYRIGHT="$ROOT/usr/share/doc/unveil/copyright"
LICENSE="$(dirname "$0")/../LICENSE"
grep -qx 'Copyright: 2026 The Unveil developers' "$COPYRIGHT" && grep -qx 'License: Expat' "$COPYRIGHT" ||
    fail "the copyright file does not give the Unveil developers' Expat licence"
grep -qx 'Copyright (c) 2026 The Unveil developers' "$LICENSE" || fail "LICENSE names no copyright holder"
# The licence paragraph, without its one-blank indent and its "." blank lines.
sed -n '/^License: Expat$/,/^$/{/^License:/d;s/^ \.$//;s/^ //;p}' "$COPYRIGHT" >"$TMP/copyright.text"
sed -n '/^Permission is hereby granted/,$p' "$LICENSE" >"$TMP/license.text"
diff "$TMP/license.text" "$TMP/copyright.text" >"$TMP/license.diff" ||
    { cat "$TMP/license.diff"; fail "the copyright file's licence differs from LICENSE"; }
echo "licence: Expat (MIT), as in LICENSE"

# --- the launcher, with the scratch root in place of /usr
LAUNCHER="$ROOT/usr/games/unveil"
grep -qxF "datadir='/usr/share/games/unveil'" "$LAUNCHER" || fail "the launcher's data directory is not /usr/share/games/unveil"
grep -qxF "program='/usr/lib/games/unveil/game'" "$LAUNCHER" || fail "the launcher's program is not /usr/lib/games/unveil/game"
sed -e "s|^datadir='/usr/|datadir='$ROOT/usr/|" -e "s|^program='/usr/|program='$ROOT/usr/|" "$LAUNCHER" >"$TMP/unveil"
chmod +x "$TMP/unveil"
[ "$(diff "$LAUNCHER" "$TMP/unveil" | grep -c '^>')" -eq 2 ] || fail "the launcher's paths could not be moved to the scratch root"

"$TMP/unveil" --help >"$TMP/help" 2>&1 || fail "unveil --help ended with $?"
grep -q '^Usage: unveil' "$TMP/help" || fail "unveil --help printed no usage"

mkdir "$TMP/elsewhere" && cd "$TMP/elsewhere" || exit 1
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$TMP/unveil" >"$TMP/game.log" 2>&1 &
GPID=$!
expect_listening "packaged game" "$PROGRAM"
quits_on_sigterm "packaged game"
echo "launcher: started the unpacked game from $PWD, quit with status 0 on SIGTERM"
echo PASS
