// The terminal window: rows 1 to 24 of the screen, above the status line.
#pragma once

#include "pc/kit/screen_kit.h"

namespace vanto {

inline constexpr pc::Rect kTermWindow{1, 1, 80, 24};

}  // namespace vanto
