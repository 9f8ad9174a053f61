// VANTO's stored SVGA settings: the patch block that BRASKO rewrites in the
// program file (its layout is src/patch/patch_blocks.h).
#pragma once

#include <cstdint>

namespace vanto {

std::uint8_t StoredSvgaChipset();
std::uint8_t StoredMaxSvgaMode();

}  // namespace vanto
