/*
 * Maps cards and chipsets to their option names and back by linear search, each pair of lookups
 * sharing one table so the two directions agree. Matching is exact, case included; an unlisted
 * value gives "?" and an unknown name an empty optional.
 */
#include "pc/video/video_config.h"

#include <array>
#include <utility>

namespace pc {

namespace {
// The size is written out, so it must grow with the list: set too large, it would leave kCga
// entries with empty names.
constexpr std::array<std::pair<VideoCard, std::string_view>, 10> kCards{{
    {VideoCard::kCga, "cga"},
    {VideoCard::kMcga, "mcga"},
    {VideoCard::kEga, "ega"},
    {VideoCard::kEga64, "ega64"},
    {VideoCard::kEgaMono, "egamono"},
    {VideoCard::kVga, "vga"},
    {VideoCard::kMda, "mda"},
    {VideoCard::kHercules, "hercules"},
    {VideoCard::kHerculesPlus, "herculesplus"},
    {VideoCard::kInColor, "incolor"},
}};
}  // namespace

std::string_view VideoCardName(VideoCard card) {
  for (const auto& [c, name] : kCards)
    if (c == card) return name;
  return "?";
}

std::optional<VideoCard> VideoCardByName(std::string_view name) {
  for (const auto& [c, n] : kCards)
    if (n == name) return c;
  return std::nullopt;
}

std::string_view SvgaChipsetName(SvgaChipset chipset) {
  for (const SvgaFamily& f : kSvgaFamilies)
    if (f.chipset == chipset) return f.option;
  return "?";
}

std::optional<SvgaChipset> SvgaChipsetByName(std::string_view name) {
  for (const SvgaFamily& f : kSvgaFamilies)
    if (f.option == name) return f.chipset;
  return std::nullopt;
}

// A card not listed here counts as colour.
bool IsMonochrome(VideoCard card) {
  switch (card) {
    case VideoCard::kMda:
    case VideoCard::kHercules:
    case VideoCard::kHerculesPlus:
    case VideoCard::kInColor:
    case VideoCard::kEgaMono:
      return true;
    default:
      return false;
  }
}

}  // namespace pc
