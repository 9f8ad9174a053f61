// The marks the patch utilities search for, made when they search.  VANTO's
// own program file must hold each mark exactly once, in its block, and it
// holds the utilities as well (its DOS prompt runs them from drive M:): so
// their code keeps the marks in a form that is not the mark, and this
// header and its file never see the marks as constants (patch_marks.h,
// which the tests use).
#pragma once

#include <array>
#include <cstdint>

namespace vanto::patch {

std::array<std::uint8_t, 14> ColourMark();
std::array<std::uint8_t, 16> SvgaMark();

}  // namespace vanto::patch
