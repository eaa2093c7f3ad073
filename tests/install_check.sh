#!/bin/bash
# Installs the build into a scratch prefix and starts the installed game
# through its launcher from an unrelated working directory.
#
#   install_check.sh CMAKE BUILD_DIR
set -u

CMAKE=${1:?cmake}
BUILD=$(cd "${2:?build directory}" && pwd) || exit 1

TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-install.XXXXXX") || exit 1
# A blank and a quote in the prefix: the launcher must quote its path.
PREFIX="$TMP/pre fix's"
GPID=""
MANIFEST="$BUILD/install_manifest.txt"
# `cmake --install` rewrites the build's install manifest; keep the user's.
[ -f "$MANIFEST" ] && cp -p "$MANIFEST" "$TMP/manifest.saved"

cleanup() {
    [ -n "$GPID" ] && kill -9 "$GPID" 2>/dev/null && wait "$GPID" 2>/dev/null
    if [ -f "$TMP/manifest.saved" ]; then
        mv -f "$TMP/manifest.saved" "$MANIFEST"
    else
        rm -f "$MANIFEST"
    fi
    rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

source "$(dirname "$0")/game_process.sh"   # fail, expect_listening, quits_on_sigterm

"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$TMP/install.log" 2>&1 ||
    { cat "$TMP/install.log"; fail "cmake --install failed"; }

DATA="$PREFIX/share/games/unveil"
[ -x "$PREFIX/bin/unveil" ] || fail "no launcher bin/unveil"
[ -x "$PREFIX/lib/games/unveil/game" ] || fail "no program lib/games/unveil/game"
[ -e "$DATA/game" ] && fail "the program is also in share/games/unveil"
for dir in gfx sound; do
    [ -n "$(ls "$BUILD/$dir")" ] || fail "the build has no $dir/"
    [ "$(ls "$BUILD/$dir")" = "$(ls "$DATA/$dir" 2>/dev/null)" ] ||
        fail "share/games/unveil/$dir differs from the build's $dir/"
done

DESKTOP="$PREFIX/share/applications/unveil.desktop"
[ -f "$DESKTOP" ] || fail "no share/applications/unveil.desktop"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Unveil' 'Exec=unveil' 'Icon=unveil' \
    'Terminal=false' 'StartupWMClass=unveil' 'Categories=Game;ArcadeGame;'; do
    grep -qxF "$line" "$DESKTOP" || fail "unveil.desktop lacks the line $line"
done

# Icons drawn at each size (tests/icon_check.sh looks at their pixels), the
# manual page and the AppStream metainfo.
for size in 32 48 64 128; do
    ICON="$PREFIX/share/icons/hicolor/${size}x$size/apps/unveil.png"
    [ "$(identify -format '%m %wx%h' "$ICON" 2>/dev/null)" = "PNG ${size}x$size" ] ||
        fail "no ${size}x$size PNG icon share/icons/hicolor/${size}x$size/apps/unveil.png"
done
[ -s "$PREFIX/share/icons/hicolor/scalable/apps/unveil.svg" ] || fail "no scalable icon"
gzip -t "$PREFIX/share/man/man6/unveil.6.gz" 2>/dev/null || fail "no manual page share/man/man6/unveil.6.gz"
ls "$PREFIX"/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "no metainfo in share/metainfo"
# The package's own pieces stay out of `make install`.
for path in games/unveil share/doc/unveil; do
    [ -e "$PREFIX/$path" ] && fail "make install put $path, which only the Debian package has"
done

# Start it by name from the PATH in a directory that holds nothing of the
# game: it must find its pictures and sounds, start and quit cleanly.
mkdir "$TMP/elsewhere" && cd "$TMP/elsewhere" || exit 1
PATH="$PREFIX/bin:$PATH" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy unveil >"$TMP/game.log" 2>&1 &
GPID=$!
expect_listening "installed game" "$PREFIX/lib/games/unveil/game"
quits_on_sigterm "installed game"
echo "installed into $PREFIX; started from $PWD, ran, quit with status 0"

# No sound device (a driver SDL does not have): the launcher says so in one
# line and starts the game again without sound, which runs and quits.
PATH="$PREFIX/bin:$PATH" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver unveil >"$TMP/game.log" 2>&1 &
GPID=$!
# The first start listens for SIGTERM too, before it finds no sound device.
for _ in $(seq 200); do
    grep -q 'no sound device' "$TMP/game.log" && break
    kill -0 "$GPID" 2>/dev/null || break
    sleep 0.1
done
expect_listening "installed game without a sound device" "$PREFIX/lib/games/unveil/game"
quits_on_sigterm "installed game without a sound device"
[ "$(cat "$TMP/game.log")" = "unveil: no sound device could be opened: the game starts again without sound (--no-sound starts it so)" ] ||
    fail "without a sound device it did not say just that it plays on without sound"
echo "no sound device: $(cat "$TMP/game.log")"

# A picture missing from the data directory: the game cannot start, and the
# launcher says so in one line that names the directory.
mv "$DATA/gfx/logo.bmp" "$TMP/logo.bmp" || exit 1
PATH="$PREFIX/bin:$PATH" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy unveil >"$TMP/game.log" 2>&1
status=$?
mv "$TMP/logo.bmp" "$DATA/gfx/logo.bmp" || exit 1
[ "$status" -eq 255 ] || fail "with a picture missing the launcher ended with $status, not 255"
[ "$(wc -l <"$TMP/game.log")" -eq 1 ] && grep -qF "or a picture in $DATA/gfx is missing or unreadable" "$TMP/game.log" ||
    fail "with a picture missing it did not say so in one line naming $DATA/gfx"
echo "a picture missing: $(cat "$TMP/game.log")"

# A staged install (DESTDIR) must name the final data directory, not the
# staging area.
cd "$TMP" || exit 1
DESTDIR="$TMP/stage" "$CMAKE" --install "$BUILD" --prefix /opt/unveil >"$TMP/install.log" 2>&1 ||
    { cat "$TMP/install.log"; fail "cmake --install with DESTDIR failed"; }
STAGED="$TMP/stage/opt/unveil/bin/unveil"
[ -x "$STAGED" ] || fail "no launcher in the DESTDIR staging area"
grep -qF "'/opt/unveil/share/games/unveil'" "$STAGED" || fail "the staged launcher does not name /opt/unveil/share/games/unveil"
grep -qF "'/opt/unveil/lib/games/unveil/game'" "$STAGED" || fail "the staged launcher does not name /opt/unveil/lib/games/unveil/game"
grep -qF "$TMP/stage" "$STAGED" && fail "the staged launcher names the staging area"
echo "DESTDIR install: the launcher names /opt/unveil/share/games/unveil and /opt/unveil/lib/games/unveil/game"
echo "PASS"
