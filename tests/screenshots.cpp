// unveil_screenshots DIR: plays the real game through the harness on the
// virtual clock and saves frames as BMPs in DIR: the title screen, each of
// the three levels in play with part of its picture uncovered, and the first
// level-over show.
// `make screenshots` turns them into the PNGs under docs/.
#include "harness.h"

#include "input.h"
#include "main.h"
#include "render.h"
#include "update.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One straight piece of a line: hold `key` (with left Ctrl) until the
// player's x (or y) reaches `target`; a negative target holds it until the
// line meets the track.
struct Leg {
    SDLKey key;
    bool horizontal;
    int target;
};

class LineDriver {
public:
    explicit LineDriver(std::vector<Leg> legs) : legs_(std::move(legs)) {}

    // Called at every frame of play; returns true once the line has closed.
    bool step()
    {
        const int f = int(harness::flips);
        const int x = int(playerx), y = int(playery);
        if (next_ == 0 && !started_) {
            harness::keyAt(f, SDLK_LCTRL, true);
            harness::keyAt(f, legs_[0].key, true);
            started_ = true;
            return false;
        }
        const Leg &leg = legs_[next_];
        if (leg.target < 0) {
            if (CFIRE == 0) {   // the line met the track and the keys were dropped
                harness::keyAt(f, leg.key, false);
                harness::keyAt(f, SDLK_LCTRL, false);
                return true;
            }
            return false;
        }
        if ((leg.horizontal ? x : y) == leg.target) {
            harness::keyAt(f, leg.key, false);
            next_++;
            harness::keyAt(f, legs_[next_].key, true);
        }
        return false;
    }

private:
    std::vector<Leg> legs_;
    size_t next_ = 0;
    bool started_ = false;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    harness::reset(1000);
    harness::workPerFlip = 8;

    enum { TITLE, FIRST_LINE, TO_CORNER, SECOND_LINE, SETTLE, SHOW, DONE } stage = TITLE;
    LineDriver *line = nullptr;
    int x0 = 0, y0 = 0;
    long mark = 0;
    bool ok = true;

    auto save = [&](const std::string &name) {
        std::string path = dir + "/" + name + ".bmp";
        if (SDL_SaveBMP(Surf_Display, path.c_str()) != 0)
            ok = false;
    };

    harness::onFlip = [&] {
        const int f = int(harness::flips);
        // Henchmen catch the scripted player now and then; lives are topped up
        // so that the one game reaches all three levels.
        if (GameState == STATE_PLAYING && lives < 3)
            lives = 3;
        switch (stage) {
        case TITLE:
            // By now the greetings have scrolled in.
            if (GameState == STATE_MENU && f == 420) {
                save("title");
                harness::keyAt(f, SDLK_LCTRL, true);
                harness::keyAt(f + 2, SDLK_LCTRL, false);
                stage = FIRST_LINE;
            }
            break;
        case FIRST_LINE:
            if (GameState != STATE_PLAYING)
                break;
            if (!line) {
                x0 = int(playerx);
                y0 = int(playery);
                // A box off the left of the start rectangle.
                line = new LineDriver({{SDLK_UP, false, y0 - 40},
                                       {SDLK_LEFT, true, x0 - 64},
                                       {SDLK_DOWN, false, y0 + 1},
                                       {SDLK_RIGHT, true, -1}});
            }
            if (line->step()) {
                delete line;
                line = nullptr;
                // Slide up the box's right side, which is track now.
                harness::keyAt(f + 1, SDLK_UP, true);
                stage = TO_CORNER;
            }
            break;
        case TO_CORNER:
            if (int(playerx) == x0 && int(playery) == y0 - 40) {
                harness::keyAt(f, SDLK_UP, false);
                // A wide loop round one side of the screen back to the
                // rectangle: the right, or the left on the second level,
                // where the planet is.
                const bool left = level == 2;
                line = new LineDriver({{SDLK_UP, false, 5},
                                       {left ? SDLK_LEFT : SDLK_RIGHT, true, left ? 15 : 300},
                                       {SDLK_DOWN, false, 222},
                                       {left ? SDLK_RIGHT : SDLK_LEFT, true, x0 + 1},
                                       {SDLK_UP, false, -1}});
                stage = SECOND_LINE;
            }
            break;
        case SECOND_LINE:
            if (line->step()) {
                delete line;
                line = nullptr;
                mark = f;
                stage = SETTLE;
            }
            break;
        case SETTLE:
            // Let the shown percentage climb and the particles fly a little.
            if (f == mark + 600) {
                save("level" + std::to_string(level));
                dispPercent = 51;   // end the level here
                stage = level < 3 ? SHOW : DONE;
            }
            break;
        case SHOW:
            // The first level's show is kept; every level is then played
            // the same way once it starts.
            if (GameState == STATE_LEVEL_OVER && level == 1 && backy >= 40.0f && backy < 40.5f)
                save("levelover");
            if (GameState == STATE_PLAYING)
                stage = FIRST_LINE;
            break;
        case DONE:
            GameState = STATE_QUIT;     // timed screens store their own next state
            break;
        }
        if (f > 40000)
            GameState = STATE_QUIT;
    };
    GameState = STATE_INIT;
    int result = game_main(0, nullptr);
    if (result != 0 || stage != DONE || !ok) {
        std::fprintf(stderr, "screenshots: the scripted game did not get through (stage %d)\n", int(stage));
        return 1;
    }
    return 0;
}
