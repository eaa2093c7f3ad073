// The layouts the game's drawing code reads out of our pictures: glyph order
// of the font strip, the boss sheet's grid and the menu labels' rows.
#pragma once

namespace pic {

// Glyph g of the font strip shows FONT_ORDER[g], in a GLYPH x GLYPH cell.
constexpr char FONT_ORDER[] = " !'ch%l`()u+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int GLYPH = 16;

// Boss frame f sits at ((f % BOSS_COLS) * BOSS_FRAME_W, (f / BOSS_COLS) * BOSS_FRAME_H).
constexpr int BOSS_FRAME_W = 128;
constexpr int BOSS_FRAME_H = 126;
constexpr int BOSS_COLS = 4;
constexpr int BOSS_FRAMES = 16;

// Menu label i is the LABEL_W x LABEL_H strip at (0, LABEL_PITCH * i).
constexpr int LABEL_W = 133;
constexpr int LABEL_H = 10;
constexpr int LABEL_PITCH = 11;
constexpr int LABELS = 3;

} // namespace pic
