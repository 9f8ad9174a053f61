// The two marked blocks of defaults that VANTO carries in its initialised
// data, and that the patch utilities find by their marks in VANTO's program
// file and rewrite.  Field offsets count from the mark's length byte.
#pragma once

#include <array>
#include <cstdint>

namespace vanto {

// Colour block: 37 bytes.
//   0   mark length (13)
//   1   mark text, 13 characters
//   14  colour set for colour displays, 11 attributes
//   25  filler (0), never read or written by the utilities
//   26  colour set for monochrome displays, 11 attributes
struct ColourPatchBlock {
  std::uint8_t markLength;
  char mark[13];
  std::uint8_t colourSet[11];
  std::uint8_t filler;
  std::uint8_t monoSet[11];
};
static_assert(sizeof(ColourPatchBlock) == 37);

// SVGA block: 18 bytes.
//   0   mark length (15)
//   1   mark text, 15 characters
//   16  SVGA chipset family
//   17  largest 256-colour mode
struct SvgaPatchBlock {
  std::uint8_t markLength;
  char mark[15];
  std::uint8_t svgaChipset;
  std::uint8_t maxSvgaMode;
};
static_assert(sizeof(SvgaPatchBlock) == 18);

namespace patch {
constexpr int kColourPatternLength = 14;
constexpr int kColourSetOffset = 14;
constexpr int kMonoSetOffset = 26;
constexpr int kSvgaPatternLength = 16;
constexpr int kChipsetOffset = 16;
constexpr int kMaxModeOffset = 17;

constexpr std::array<std::uint8_t, 11> kDefaultColourSet = {0x07, 0x0F, 0x1F, 0x4F, 0x2F, 0x17,
                                                            0x1F, 0x17, 0x1E, 0x4F, 0x1E};
constexpr std::array<std::uint8_t, 11> kDefaultMonoSet = {0x07, 0x0F, 0x70, 0x70, 0x0F, 0x07,
                                                          0x0F, 0x07, 0x0F, 0x70, 0x0F};
constexpr std::uint8_t kDefaultChipset = 0;
constexpr std::uint8_t kDefaultMaxSvgaMode = 5;
}  // namespace patch

}  // namespace vanto
