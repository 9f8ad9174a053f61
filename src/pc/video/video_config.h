// Which display adapter the machine has: the card family and, on a VGA, the
// SVGA chipset whose bank registers and extended modes it carries.
#pragma once

#include <optional>
#include <string_view>

#include "pc/video/svga_families.h"

namespace pc {

enum class VideoCard {
  kCga,
  kMcga,
  kEga,           // 256 KB on an enhanced colour display
  kEga64,         // 64 KB
  kEgaMono,       // on a monochrome display
  kVga,
  kMda,
  kHercules,
  kHerculesPlus,
  kInColor,
};

struct VideoConfig {
  VideoCard card = VideoCard::kVga;
  SvgaChipset svga = SvgaChipset::kNone;  // only a VGA carries one
  bool operator==(const VideoConfig&) const = default;
};

// The names of the host options: cga mcga ega ega64 egamono vga mda
// hercules herculesplus incolor, and the chipsets' from kSvgaFamilies.
std::string_view VideoCardName(VideoCard card);
std::optional<VideoCard> VideoCardByName(std::string_view name);
std::string_view SvgaChipsetName(SvgaChipset chipset);
std::optional<SvgaChipset> SvgaChipsetByName(std::string_view name);

// A monochrome card (MDA, the Hercules family, an EGA on a monochrome
// display): its text is at B000h and its CRT controller at 3B4h.
bool IsMonochrome(VideoCard card);

}  // namespace pc
