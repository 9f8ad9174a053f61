/*
 * Picks the constant hook table of a chipset family; a chipset without a case gives null, so
 * callers test the result before using a hook.
 */
#include "pc/video/svga.h"

namespace pc {

const SvgaHooks* HooksFor(SvgaChipset chipset) {
  switch (chipset) {
    case SvgaChipset::kTseng: return &svga::kTseng;
    case SvgaChipset::kParadise: return &svga::kParadise;
    case SvgaChipset::kVideo7: return &svga::kVideo7;
    case SvgaChipset::kAti: return &svga::kAti;
    case SvgaChipset::kTrident: return &svga::kTrident;
    case SvgaChipset::kChipsTech: return &svga::kChipsTech;
    case SvgaChipset::kEverex: return &svga::kEverex;
    default: return nullptr;
  }
}

}  // namespace pc
