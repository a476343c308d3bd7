#pragma once

#include "Canvas.h"

// One function per skin image; each draws its image at the exact pixel size
// that the editor expects.
namespace skingen
{
Canvas makeKnobRing();
Canvas makeKnobCap();
Canvas makeTsBase();
Canvas makeTsRing();
Canvas makePlate();
Canvas makeLogo();
Canvas makeBackground();
} // namespace skingen
