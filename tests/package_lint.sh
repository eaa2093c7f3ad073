#!/bin/bash
# What Debian's own tools say of the package, one check per run:
#   lintian   no errors (every tag is printed)
#   desktop   desktop-file-validate says nothing of the desktop entry
#   metainfo  appstreamcli validates the AppStream metainfo offline, and it
#             holds the keys, the three screenshots and a content rating
#   manpage   man renders unveil(6) without a warning, and the page tells
#             the options, keys, environment, files and exit statuses
#
#   package_lint.sh DEB_DIR CHECK
set -u

DEBDIR=$(cd "${1:?package directory}" && pwd) || exit 1
CHECK=${2:?check}
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-lint.XXXXXX") || exit 1
trap 'rm -rf "$TMP"' EXIT

source "$(dirname "$0")/game_process.sh"   # fail

debs=("$DEBDIR"/unveil_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not exactly one unveil_*.deb in $DEBDIR (Package.Builds makes it)"
DEB=${debs[0]}
dpkg-deb -x "$DEB" "$TMP/root" || fail "dpkg-deb -x failed"
SHARE="$TMP/root/usr/share"

case $CHECK in
lintian)
    # Root is what CI runs as; lintian only remarks on it.
    lintian --info --pedantic --display-experimental "$DEB" >"$TMP/out" 2>&1
    status=$?
    grep -v 'running with root privileges' "$TMP/out"
    grep -q '^E: ' "$TMP/out" && fail "lintian reports errors"
    [ $status -eq 0 ] || fail "lintian ended with status $status"
    echo "lintian: $(grep -c '^W: ' "$TMP/out") warnings, no errors"
    ;;
desktop)
    desktop-file-validate "$SHARE/applications/unveil.desktop" >"$TMP/out" 2>&1
    status=$?
    cat "$TMP/out"
    [ $status -eq 0 ] && [ ! -s "$TMP/out" ] || fail "desktop-file-validate objects"
    ;;
metainfo)
    file=$(ls "$SHARE"/metainfo/*.metainfo.xml)
    appstreamcli validate --no-net --pedantic "$file" || fail "appstreamcli does not validate $(basename "$file")"
    # XPath -> what it must give.
    while IFS='|' read -r xpath want; do
        got=$(xmllint --xpath "$xpath" "$file" 2>/dev/null)
        [ "$got" = "$want" ] || fail "$xpath gives '$got', not '$want'"
    done <<'EOF'
count(/component/screenshots/screenshot[normalize-space(caption) != ''])|3
substring-after(/component/screenshots/screenshot[1]/image, '/docs/')|title.png
substring-after(/component/screenshots/screenshot[2]/image, '/docs/')|level1.png
substring-after(/component/screenshots/screenshot[3]/image, '/docs/')|levelover.png
string(/component/screenshots/screenshot[1]/@type)|default
string(/component/content_rating/@type)|oars-1.1
boolean(contains(/component/description, 'Left Ctrl'))|true
boolean(contains(/component/description, 'Escape'))|true
boolean(contains(/component/description, 'Arrow keys'))|true
string(/component/provides/binary)|unveil
string(/component/project_license)|MIT
string(/component/metadata_license)|CC0-1.0
EOF
    # Each screenshot is one that `make screenshots` keeps under docs/.
    for i in 1 2 3; do
        shot=$(xmllint --xpath "substring-after(/component/screenshots/screenshot[$i]/image, '/docs/')" "$file")
        [ -f "$(dirname "$0")/../docs/$shot" ] || fail "screenshot $i names docs/$shot, which is not in the tree"
    done
    echo "metainfo: valid, with keys, three captioned screenshots and a content rating"
    ;;
manpage)
    page="$SHARE/man/man6/unveil.6.gz"
    # As lintian renders pages: any word from groff is a warning.
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$TMP/warnings"
    [ -s "$TMP/warnings" ] && { cat "$TMP/warnings"; fail "man warns about unveil(6)"; }
    lexgrog "$page" | grep -q 'unveil - ' || fail "lexgrog finds no NAME line (whatis would miss the page)"
    # The rendered text in one line, words split at line ends joined again.
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | tr '\n' ' ' | sed 's/‐ *//g; s/  */ /g')
    for phrase in "--scale N" "--classic-sdl" "--no-sound" "--help" "Left Ctrl" "Escape" "SDL_VIDEODRIVER" \
        "SDL_AUDIODRIVER" "SDL_VIDEO_X11_WMCLASS" "LD_LIBRARY_PATH" "SDL12COMPAT_WINDOW_SCALING" \
        "SDL12COMPAT_SCALE_METHOD" "/usr/games/unveil" "/usr/lib/games/unveil/game" \
        "/usr/share/games/unveil/gfx/" "/usr/share/games/unveil/sound/" \
        "EXIT STATUS 0 The player quit from the menu, or the game was ended by SIGTERM" \
        "Unable to open audio!" "starts it again without sound" " 255 The 320×240 display"; do
        [[ $text == *"$phrase"* ]] || fail "unveil(6) does not say '$phrase'"
    done
    echo "unveil(6): renders without warnings and covers options, keys, environment, files, exit statuses"
    ;;
*)
    fail "unknown check $CHECK"
    ;;
esac
echo PASS
