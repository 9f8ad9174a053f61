// VANTO's stored colours: the colour patch block in its initialised data
// (the SVGA block is video's: video/svga_patch_block.h).
#pragma once

#include "serial/settings.h"

namespace vanto {

ColourSet StoredColourSet();
ColourSet StoredMonoSet();

}  // namespace vanto
