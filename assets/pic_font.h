// The lettering: the 16x16 font strip in the game's glyph order and the
// three menu labels, both from one set of 5x7 glyph designs.
#pragma once

#include "pic_draw.h"

namespace pic {

Canvas drawFont();
Canvas drawLabels();

} // namespace pic
