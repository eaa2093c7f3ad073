// The keyed sprites: the title's figure and logo, the player marker, the
// boss sheet and the henchman.
#pragma once

#include "pic_draw.h"

namespace pic {

Canvas drawFigure();
Canvas drawLogo();
Canvas drawPlayer();
Canvas drawBoss();
Canvas drawHenchman();

} // namespace pic
