// The SVGA chipset families, numbered as the SVGA patch block numbers
// them, and the one list of their names: the host option's (--svga=NAME),
// the name the SVGA setter shows for a stored number, and its menu line.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

enum class SvgaChipset : std::uint8_t { kNone, kTseng, kParadise, kVideo7, kAti, kTrident, kChipsTech, kEverex };

struct SvgaFamily {
  SvgaChipset chipset;
  std::string_view option;  // --svga=option
  std::string_view name;    // what a stored number is called
  std::string_view menu;    // the setter's menu line after the number
};

// In number order, from 0 (no chipset) on.
inline constexpr SvgaFamily kSvgaFamilies[] = {
    {SvgaChipset::kNone, "none", "Standard VGA", "No support for SVGA extended modes"},
    {SvgaChipset::kTseng, "tseng", "Tseng Labs", "Tseng Labs (Orchid, STB, Genoa, Willow, etc)"},
    {SvgaChipset::kParadise, "paradise", "Paradise", "Paradise (Paradise, AST, Dell, etc)"},
    {SvgaChipset::kVideo7, "video7", "Video 7", "Video 7 (Vega Deluxe and VRAM)"},
    {SvgaChipset::kAti, "ati", "ATI VGA Wonder", "ATI VGA Wonder"},
    {SvgaChipset::kTrident, "trident", "Trident", "Trident (Logix, etc)"},
    {SvgaChipset::kChipsTech, "ct", "Chips&Tech", "Chips & Technologies (435, 441 and 452)"},
    {SvgaChipset::kEverex, "everex", "Everex", "Everex"},
};

constexpr bool FamiliesInNumberOrder() {
  for (std::size_t i = 0; i < std::size(kSvgaFamilies); ++i)
    if (static_cast<std::size_t>(kSvgaFamilies[i].chipset) != i) return false;
  return true;
}
static_assert(FamiliesInNumberOrder(), "a family's place in the list is its number");

}  // namespace pc
