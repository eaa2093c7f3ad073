#!/bin/bash
# The generator's icons: a PNG at each size an icon theme wants, readable
# (libpng checks every chunk's CRC and zlib the stream's checksum), drawn at
# that size in the icon's own colours only (a blurry scale would mix in new
# ones), and the scalable SVG drawing the same picture: rendered at each
# size, it matches the PNG but for the edges that fall between pixels.
#
#   icon_check.sh BUILD_DIR
set -u

BUILD=$(cd "${1:?build directory}" && pwd) || exit 1
THEME="$BUILD/icons/hicolor"
for tool in identify convert compare rsvg-convert xmllint; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (sh scripts/setup.sh installs it)"; exit 1; }
done
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-icon.XXXXXX") || exit 1
trap 'rm -rf "$TMP"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

colours() {
    convert "$1" -unique-colors -depth 8 txt:- | sed -n 's/.* \(#[0-9A-F]\{6\}\) .*/\1/p' | sort | tr '\n' ' '
}

SVG="$THEME/scalable/apps/unveil.svg"
xmllint --noout "$SVG" || fail "the SVG is not well-formed XML"

# Size -> most pixels (per cent) that may differ from the SVG's rendering:
# at 48 pixels a design unit is 1.5 pixels, so the strokes snap to whole ones.
palette=""
for c in 32:1 48:15 64:1 128:1; do
    size=${c%%:*}
    allowed=${c##*:}
    png="$THEME/${size}x$size/apps/unveil.png"
    [ "$(identify -regard-warnings -format '%m %wx%h' "$png" 2>&1)" = "PNG ${size}x$size" ] ||
        fail "$png is not a sound ${size}x$size PNG: $(identify -regard-warnings "$png" 2>&1)"
    got=$(colours "$png")
    [ -n "$palette" ] || palette=$got
    [ "$got" = "$palette" ] || fail "the $size-pixel icon has the colours $got, the 32-pixel one $palette"
    rsvg-convert -w "$size" -h "$size" "$SVG" -o "$TMP/svg.png" || fail "rsvg-convert cannot draw the SVG"
    differ=$(compare -metric AE -fuzz 15% "$png" "$TMP/svg.png" null: 2>&1)
    [ "$differ" -le $((size * size * allowed / 100)) ] ||
        fail "$differ of the $size-pixel icon's $((size * size)) pixels differ from the SVG's rendering"
    echo "$size: PNG, $(echo $got | wc -w) colours, $differ pixels off the SVG"
done
[ "$(echo $palette | wc -w)" -eq 11 ] || fail "the icon has $(echo $palette | wc -w) colours, not its 11: $palette"
echo PASS
