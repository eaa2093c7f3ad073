#!/bin/bash
# Plays the real program in a real X window: Xvfb, key presses through
# xdotool (XTEST), screenshots through xwd and ImageMagick.
#
#   e2e_window.sh BUILD_DIR SOURCE_DIR
#
# Title screen -> selection down and back up -> new game -> "LEVEL 1" ->
# play -> a line drawn with Ctrl+Left -> retreat -> Escape to the menu ->
# Escape to quit, exit status 0. Screenshots are left in BUILD_DIR/e2e-*.png.
set -u

BUILD=$(cd "${1:?build directory}" && pwd) || exit 1
SRC=$(cd "${2:?source directory}" && pwd) || exit 1
cd "$BUILD" || exit 1

for tool in Xvfb xdpyinfo xdotool xwd convert identify od timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (sh scripts/setup.sh installs it)"; exit 1; }
done
[ -x ./game ] || { echo "FAIL: $BUILD/game is not built"; exit 1; }
[ -f gfx/ruzovadiv_16x16.bmp ] && [ -f gfx/text.bmp ] || { echo "FAIL: no game data in $BUILD/gfx"; exit 1; }

TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-e2e.XXXXXX") || exit 1
XPID=""
GPID=""
WATCH=""
rm -f e2e-*.png

source "$SRC/tests/xvfb.sh"
trap end_window_test EXIT
trap 'exit 130' INT TERM HUP

# The last screenshot of each name, as BUILD/e2e-NAME.png.
save_shots() {
    local f
    for f in "$TMP"/*.xwd; do
        [ -f "$f" ] || continue
        f=${f##*/}
        timeout 20 convert "xwd:$TMP/$f" "png:e2e-${f%.xwd}.png"
    done
}

fail() {
    echo "FAIL: $*"
    save_shots
    if [ -s "$TMP/game.log" ]; then
        echo "--- game output:"
        cat "$TMP/game.log"
    fi
    exit 1
}

# ---- The X server and the game -------------------------------------------

start_xvfb 640x480

echo "the game runs on: $("$BUILD/tests/sdl_probe" | head -n1)"

# No sound card here; SDL_VIDEODRIVER stays unset so that SDL picks x11.
start_game "$TMP/game.log" env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ./game ||
    fail "no window named Unveil within 20 s (game alive: $([ -n "$GPID" ] && kill -0 "$GPID" 2>/dev/null && echo yes || echo no))"
echo "window $W"

# There is no window manager: give the window the keyboard focus directly.
timeout 5 xdotool windowfocus --sync "$W" >/dev/null 2>&1 || timeout 5 xdotool windowfocus "$W"
timeout 5 xdotool mousemove --window "$W" 160 120 >/dev/null 2>&1
[ "$(timeout 5 xdotool getwindowfocus 2>/dev/null)" = "$W" ] || fail "could not focus the game's window"

# ---- Keys ----------------------------------------------------------------

# One xdotool process per press keeps the held time close to the asked one.
tap() {
    timeout 5 xdotool keydown "$1" sleep "$2" keyup "$1" || fail "xdotool could not press $1"
}

# ---- Screenshots and pixel counts ---------------------------------------

# dump IMAGE OUT: the width on the first line, then "r g b" for each pixel,
# row by row.
dump() {
    local w
    w=$(timeout 20 identify -format '%w' "$1") || return 1
    { echo "$w"; timeout 20 convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3; } >"$2"
}

# shot NAME: the window's pixels into TMP/NAME.px (and TMP/NAME.xwd).
shot() {
    kill -0 "$GPID" 2>/dev/null || fail "the game ended early (while waiting for: $1)"
    timeout 10 xwd -silent -id "$W" >"$TMP/$1.xwd" || fail "xwd failed"
    dump "xwd:$TMP/$1.xwd" "$TMP/$1.px" || fail "cannot read the screenshot"
}

# awk preamble: pixel() reads one line of a dump: X, Y, R, G, B.
PIXEL='function pixel(line,   i) {
    if (FNR == 1) { W = $1; return 0 }
    i = FNR - 2; X = i % W; Y = int(i / W); R = $1; G = $2; B = $3
    return 1
}
function red() { return R >= 240 && G < 8 && B < 8 }'

# Pictures go to the 16-bit display (5-6-5, truncated) and back to 24 bits;
# classic SDL leaves the low bits zero, SDL2 repeats the top bits there, so
# colours are compared with the low bits dropped.
QUANT='function q(v, bits) { return v - v % bits }'

# awk preamble: the title's layout from the game's own table (game_facts),
# and label(): the label strip a screen pixel lies in, or -1.
TITLE_AWK='function label(   s) {
    if (X >= LABEL_X + LABEL_W + 3 || Y < LABEL_Y || (Y - LABEL_Y) % LABEL_STEP >= LABEL_H) return -1
    s = int((Y - LABEL_Y) / LABEL_STEP)
    return s < NUM_LABELS ? s : -1
}'

# The title screen: backdrop band, the footlights under the scroller, the
# labels.
# Prints "ok" or what is missing.
check_title() {
    awk $TITLE_VARS "$PIXEL $QUANT $TITLE_AWK"'
        FNR == 1 { file++ }
        file == 1 && pixel($0) {
            # text.bmp: bright label pixels (the backdrop has none) per strip
            if (Y % LABEL_PITCH < LABEL_H && !(R == 255 && G == 255 && B == 255) && q(R, 8) >= 176) want[int(Y / LABEL_PITCH)]++
            next
        }
        file == 2 && pixel($0) {
            black = (R == 0 && G == 0 && B == 0)
            if (Y >= BAND_Y && Y < BAND_Y + BAND_H) { band++; if (!black) lit++ }
            if (Y >= SCROLLER_Y + GLYPH_SIZE) { bottom++; if (!black) lights++ }
            if (label() >= 0 && R >= 176) got[label()]++
        }
        END {
            msg = ""
            if (lit < 0.9 * band)
                msg = msg sprintf(" backdrop band rows %d-%d only %d of %d pixels lit;", BAND_Y, BAND_Y + BAND_H - 1, lit, band)
            if (lights < 0.8 * bottom)
                msg = msg sprintf(" rows %d-239 (the footlights) only %d of %d pixels lit;", SCROLLER_Y + GLYPH_SIZE, lights, bottom)
            for (s = 0; s < NUM_LABELS; s++)
                if (want[s] < 20 || got[s] < 0.9 * want[s])
                    msg = msg sprintf(" label %d: %d of %d bright pixels;", s, got[s], want[s])
            print (msg == "" ? "ok" : msg)
        }' "$TMP/labels.px" "$TMP/$1.px"
}

# Leftmost bright label pixel of each of the three label strips: "x0 x1 x2".
label_lefts() {
    awk $TITLE_VARS "$PIXEL $TITLE_AWK"'
        pixel($0) && label() >= 0 && R >= 176 {
            s = label()
            if (!(s in L) || X < L[s]) L[s] = X
        }
        END { printf "%s %s %s\n", (0 in L ? L[0] : -1), (1 in L ? L[1] : -1), (2 in L ? L[2] : -1) }' "$TMP/$1.px"
}

# The selected item is the only label that trembles sideways from frame to
# frame; prints its index after a few screenshots, or -1.
selected_item() {
    local name=$1 s seen0="" seen1="" seen2="" lefts moving vals
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        shot "$name"
        lefts=$(label_lefts "$name")
        set -- $lefts
        seen0="$seen0 $1"; seen1="$seen1 $2"; seen2="$seen2 $3"
        moving=""
        for s in 0 1 2; do
            eval "vals=\$seen$s"
            if [ "$(echo $vals | tr ' ' '\n' | sort -u | wc -l)" -gt 1 ]; then
                moving="$moving $s"
            fi
        done
        case "$moving" in
        " 0" | " 1" | " 2") echo "${moving# }"; return ;;
        "") ;;
        *) echo "-2"; return ;;   # more than one trembles: not the menu
        esac
    done
    echo "-1"
}

# Matches the font glyphs of TEXT drawn from (X0, Y0) against a screenshot:
# prints "matched expected" counts of the glyphs' visible pixels.
FONTMAP=$("$BUILD/tests/game_facts" font-order)
[ ${#FONTMAP} -eq 59 ] || fail "could not read the font's character order from tests/game_facts"
# "-v BAND_Y=80 -v BAND_H=100 ...": the title's layout for awk.
TITLE_VARS=$("$BUILD/tests/game_facts" title-layout | sed 's/\([A-Z_]*=\)/-v \1/g')
case $TITLE_VARS in
*"-v BAND_Y="*"-v NUM_LABELS=3"*"-v GLYPH_SIZE="*) ;;
*) fail "could not read the title's layout from tests/game_facts" ;;
esac
dump gfx/ruzovadiv_16x16.bmp "$TMP/font.px" || fail "cannot read the font picture"
dump gfx/text.bmp "$TMP/labels.px" || fail "cannot read the menu labels picture"

text_match() {
    awk -v text="$2" -v x0="$3" -v y0="$4" -v map="$FONTMAP" "$PIXEL $QUANT"'
        FNR == 1 { file++ }
        file == 1 && pixel($0) {
            r = q(R, 8); g = q(G, 4); b = q(B, 8)
            if (r == 248 && g == 0 && b == 0) next     # colour key: not drawn
            font[X, Y] = r " " g " " b
            next
        }
        file == 2 && FNR == 2 {
            # Where each glyph pixel of the text must appear on the screen.
            for (i = 1; i <= length(text); i++) {
                gi = index(map, substr(text, i, 1)) - 1
                if (gi < 0) continue
                for (fy = 0; fy < 16; fy++)
                    for (fx = 0; fx < 16; fx++)
                        if ((16 * gi + fx, fy) in font) {
                            want[x0 + 16 * (i - 1) + fx, y0 + fy] = font[16 * gi + fx, fy]
                            expected++
                        }
            }
        }
        file == 2 && pixel($0) && ((X, Y) in want) {
            if (want[X, Y] == q(R, 8) " " q(G, 4) " " q(B, 8)) matched++
        }
        END { printf "%d %d\n", matched, expected }' "$TMP/font.px" "$TMP/$1.px"
}

text_present() {
    local m
    m=$(text_match "$@")
    set -- $m
    [ "$2" -gt 100 ] && [ $(($1 * 100)) -ge $(($2 * 95)) ]
}

# Red track pixels (0xF800 on the 16-bit display) with x < $2; with $2 = 320
# all of them. Also prints the leftmost red column.
red_left_of() {
    awk -v lim="$2" "$PIXEL"'
        pixel($0) && red() { if (X < lim) n++; if (min == "" || X < min) min = X }
        END { printf "%d %s\n", n, (min == "" ? 320 : min) }' "$TMP/$1.px"
}

# ---- The title screen ----------------------------------------------------

result=""
for _ in $(seq 40); do
    shot title
    result=$(check_title title)
    [ "$result" = ok ] && break
    sleep 0.1
done
[ "$result" = ok ] || fail "title screen:$result"
echo "title screen: ok"

sel=$(selected_item title)
[ "$sel" = 0 ] || fail "title screen: item 0 should be selected, found $sel"

# The selection moves at most every 100 ms and only while the key is held
# then; a 60 ms press therefore moves it once or not at all, so press until
# it has moved.
move_selection() {
    local key=$1 from=$2 to=$3 name=$4 try now
    for try in $(seq 20); do
        tap "$key" 0.06
        sleep 0.15
        now=$(selected_item "$name")
        [ "$now" = "$to" ] && { echo "$key: item $to selected (press $try)"; return; }
        [ "$now" = "$from" ] || fail "$key from item $from selected item $now, not $to"
    done
    fail "$key did not move the selection from item $from"
}
move_selection Down 0 1 menu-down
move_selection Up 1 0 menu-up

# ---- A game --------------------------------------------------------------

# A press and its release drained in one frame cancel out; the holds below
# are long enough for a frame to see the key down, and a press that was lost
# all the same is repeated only where a second one cannot do harm.
tap Control_L 0.15

# The level-start screen lasts one second: the caption over the cover, with
# the red start rectangle (a fresh one each frame; the caption may hide part
# of one, never all of them).
caption=""
reds=0
for try in $(seq 30); do
    shot level-start
    if [ -z "$caption" ] && [ $((try % 10)) -eq 0 ] && [ "$(check_title level-start)" = ok ]; then
        echo "still on the title screen: Ctrl again"
        tap Control_L 0.15
        continue
    fi
    if text_present level-start "LEVEL 1" 104 112; then
        caption=yes
        read -r reds _ <<<"$(red_left_of level-start 320)"
        [ "$reds" -ge 8 ] && break
    elif [ -n "$caption" ]; then
        break
    fi
done
[ -n "$caption" ] || fail "no \"LEVEL 1\" caption after starting a game ($(text_match level-start 'LEVEL 1' 104 112) glyph pixels matched)"
[ "$reds" -ge 8 ] || fail "level start: only $reds red track pixels"
echo "level start: LEVEL 1 caption and $reds red track pixels"

# Play has begun once the lives are shown.
found=""
for _ in $(seq 40); do
    shot play
    if text_present play "LIVES 3" 30 20; then
        found=yes
        break
    fi
    sleep 0.05
done
[ -n "$found" ] || fail "the level did not come into play (no \"LIVES 3\")"
read -r before left <<<"$(red_left_of play 320)"
# The player's marker may hide a tiny rectangle; then every red pixel counts.
echo "in play: $before red track pixels, the rectangle's left edge at x=$left"

# Ctrl+Left from the rectangle's top-left corner draws a red line leftwards
# into the cover, one pixel per frame, while both keys are held.
timeout 5 xdotool keydown Control_L keydown Left || fail "xdotool could not hold Ctrl+Left"
drawn=0
during=0
for _ in $(seq 30); do
    shot drawing
    read -r drawn _ <<<"$(red_left_of drawing "$left")"
    read -r during _ <<<"$(red_left_of drawing 320)"
    [ "$drawn" -ge 12 ] && [ "$during" -gt "$before" ] && break
done
timeout 5 xdotool keyup Left keyup Control_L || fail "xdotool could not release Ctrl+Left"
[ "$drawn" -ge 12 ] || fail "Ctrl+Left drew no line: $drawn red pixels left of x=$left"
[ "$during" -gt "$before" ] || fail "no more red pixels while drawing ($during) than before ($before)"
echo "drawing: $drawn red line pixels left of the rectangle, $during red pixels in all (before: $before)"

# Without Ctrl the unfinished line is taken back, pixel by pixel.
rest=$drawn
for _ in $(seq 30); do
    shot retreat
    read -r rest _ <<<"$(red_left_of retreat "$left")"
    [ "$rest" -eq 0 ] && break
done
[ "$rest" -eq 0 ] || fail "releasing Ctrl did not take the line back ($rest red pixels left)"
echo "retreat: the line is gone"

# ---- Back to the menu, then quit -----------------------------------------

tap Escape 0.15
result=""
for try in $(seq 40); do
    shot back-to-menu
    result=$(check_title back-to-menu)
    [ "$result" = ok ] && break
    if [ $((try % 10)) -eq 0 ] && text_present back-to-menu "LIVES 3" 30 20; then
        echo "still in play: Escape again"
        tap Escape 0.15
    fi
    sleep 0.1
done
[ "$result" = ok ] || fail "Escape in play did not return to the title screen:$result"
sel=$(selected_item back-to-menu)
[ "$sel" = 0 ] || fail "back in the menu: item 0 should be selected, found $sel"
echo "Escape: back on the title screen"

for try in 1 2 3; do
    tap Escape 0.15
    for _ in $(seq 30); do
        kill -0 "$GPID" 2>/dev/null || break 2
        sleep 0.1
    done
    echo "still running: Escape again"
done
if kill -0 "$GPID" 2>/dev/null; then
    fail "Escape in the menu did not end the game"
fi
wait "$GPID"
status=$?
GPID=""
[ "$status" -eq 0 ] || fail "the game ended with status $status"
echo "Escape: the game quit with status 0"
save_shots
echo "PASS"
