// What the game and its generator (assets/) must agree on: the screen, the
// names of the data files, and the layouts of the pictures the game cuts up.
// Both include this header, so each fact has this one home.
#pragma once

// ---- The screen ---------------------------------------------------------------

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
constexpr int SCREEN_BPP = 16;

// ---- Pictures -------------------------------------------------------------------

// A start-up picture: its file and the colour that is transparent in it.
enum PictureKey { KEY_NONE, KEY_BLACK, KEY_WHITE, KEY_RED };
struct PictureFile {
    const char *path;
    PictureKey key;
};

struct Rgb8 {
    unsigned char r, g, b;
};
// The colour a key stands for; KEY_NONE has none and gives black.
constexpr Rgb8 keyColour(PictureKey key)
{
    return key == KEY_WHITE ? Rgb8{255, 255, 255} : key == KEY_RED ? Rgb8{255, 0, 0} : Rgb8{0, 0, 0};
}

constexpr PictureFile PICTURE_MAINSCROLL = {"gfx/mainscroll.bmp", KEY_NONE};
constexpr PictureFile PICTURE_FONT = {"gfx/ruzovadiv_16x16.bmp", KEY_RED};
constexpr PictureFile PICTURE_FIGURE = {"gfx/figure.bmp", KEY_WHITE};
constexpr PictureFile PICTURE_PLAYER = {"gfx/player.bmp", KEY_BLACK};
constexpr PictureFile PICTURE_LOGO = {"gfx/logo.bmp", KEY_BLACK};
constexpr PictureFile PICTURE_TEXT = {"gfx/text.bmp", KEY_WHITE};
constexpr PictureFile PICTURE_BOSS = {"gfx/boss.bmp", KEY_BLACK};
constexpr PictureFile PICTURE_HENCHMAN = {"gfx/henchman.bmp", KEY_BLACK};
// The reveal mask is created, not loaded; white shows the picture beneath.
constexpr PictureKey MASK_KEY = KEY_WHITE;
// The eight in the order start-up loads them (the mask comes after the text).
constexpr PictureFile STARTUP_PICTURES[] = {
    PICTURE_MAINSCROLL, PICTURE_FONT, PICTURE_FIGURE, PICTURE_PLAYER,
    PICTURE_LOGO,       PICTURE_TEXT, PICTURE_BOSS,   PICTURE_HENCHMAN,
};

// The level pictures, numbered from 1.
constexpr const char *PICTURE_LEVEL_PATTERN = "gfx/background%d.bmp";
constexpr int NUM_LEVELS = 3;

// The font: one row of 16 x 16 glyphs, glyph g at x = 16 g, in this order.
constexpr int GLYPH_SIZE = 16;
inline constexpr char fontMap[60] = " !'ch%l`()u+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int FONT_GLYPHS = sizeof fontMap - 1;

// The boss: 16 frames of 128 x 126 in 4 columns, frame f at
// ((f mod 4) 128, (f div 4) 126).
constexpr int BOSS_FRAME_W = 128;
constexpr int BOSS_FRAME_H = 126;
constexpr int BOSS_COLUMNS = 4;
constexpr int BOSS_FRAMES = 16;

// The menu labels: label i is the 133 x 10 strip at (0, 11 i).
constexpr int LABEL_W = 133;
constexpr int LABEL_H = 10;
constexpr int LABEL_PITCH = 11;
constexpr int NUM_LABELS = 3;

// The title screen: where its pictures go. The backdrop band spans the
// screen's width over TITLE_BAND_H rows from TITLE_BAND_Y; the logo's corner
// is at (TITLE_LOGO_X, TITLE_LOGO_Y); the figure hangs from TITLE_FIGURE_Y
// with its right edge just left of column TITLE_FIGURE_RIGHT; label i lies at
// (TITLE_LABEL_X, TITLE_LABEL_Y + TITLE_LABEL_STEP i), the selected one shaken
// sideways; the greetings scroller's glyphs stand on row TITLE_SCROLLER_Y.
constexpr int TITLE_BAND_Y = 80;
constexpr int TITLE_BAND_H = 100;
constexpr int TITLE_LOGO_X = 0;
constexpr int TITLE_LOGO_Y = 0;
constexpr int TITLE_FIGURE_RIGHT = 310;
constexpr int TITLE_FIGURE_Y = 0;
constexpr int TITLE_LABEL_X = 40;
constexpr int TITLE_LABEL_Y = 100;
constexpr int TITLE_LABEL_STEP = 20;
constexpr int TITLE_SCROLLER_Y = 200;

// ---- Music and effects -------------------------------------------------------------

// The mixer the game opens: rate in Hz, chunk in frames (the songs' loops are timed to both).
constexpr int MIX_RATE = 22050;
constexpr int MIX_CHUNK = 1024;

// The tunes by their parts in the game: the title menu's; the play tunes,
// one drawn at random for each level; the tune of the level-over show and of
// game over.
constexpr int MUSIC_TITLE = 0;
constexpr int MUSIC_FIRST_PLAY = 1;
constexpr int NUM_PLAY_MUSIC = 4;
constexpr int MUSIC_LEVEL_OVER = 5;
constexpr int NUM_MUSIC = 6;
inline const char *const musicFiles[NUM_MUSIC] = {
    "sound/vusk_-_no-mercy.mod",
    "sound/beyond_music.mod",
    "sound/spacedeb.mod",
    "sound/enigma.mod",
    "sound/stardstm.mod",
    "sound/elysium.mod",
};

constexpr int NUM_SOUNDS = 4;
enum { SOUND_BLIP, SOUND_FILL, SOUND_POP, SOUND_WHIRLY };
inline const char *const soundFiles[NUM_SOUNDS] = {
    "sound/blip1.wav",
    "sound/fill.wav",
    "sound/pop.wav",
    "sound/whirly.wav",
};
