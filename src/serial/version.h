// The program's version, as the banner and the viewer show it.
#pragma once

#include <string_view>

namespace vanto {

inline constexpr std::string_view kVersion = "9.4d";
inline constexpr std::string_view kBuildDate = __DATE__;

}  // namespace vanto
