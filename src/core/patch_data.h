// VANTO's stored defaults: the two patch blocks in its initialised data.
#pragma once

#include <cstdint>

#include "serial/settings.h"

namespace vanto {

ColourSet StoredColourSet();
ColourSet StoredMonoSet();
std::uint8_t StoredSvgaChipset();
std::uint8_t StoredMaxSvgaMode();

}  // namespace vanto
