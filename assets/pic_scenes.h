// The opaque pictures: the title's backdrop tile and the three level scenes
// (320 pixels wide, taller than the screen for the level-over show).
#pragma once

#include "pic_draw.h"

namespace pic {

Canvas drawMainScroll();
Canvas drawSunsetSea();
Canvas drawNebula();
Canvas drawNightCity();

} // namespace pic
