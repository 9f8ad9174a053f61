// From a picture's colour table to the DAC, the EGA palette registers or
// the two and four levels of CGA and Hercules, and the map from colour
// index to the value in video memory.
#include "video/palette.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>

#include "pc/machine.h"
#include "video/video_output.h"

namespace vanto {

namespace {

constexpr std::uint8_t kBiosVideo = 0x10;

// How the display reads a palette register: one of the 64 EGA colours, or
// in the 200-line modes one of the 16 RGBI colours.
struct ColourCodes {
  std::uint8_t (*code)(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  std::array<std::int32_t, 3> (*levels)(std::uint8_t code);
};
constexpr ColourCodes kEgaCodes{
    [](std::uint8_t r, std::uint8_t g, std::uint8_t b) { return EgaCode(r, g, b); },
    [](std::uint8_t code) {
      return std::array<std::int32_t, 3>{EgaLevel(code, 0x20, 0x04), EgaLevel(code, 0x10, 0x02),
                                         EgaLevel(code, 0x08, 0x01)};
    }};
constexpr ColourCodes kRgbiCodes{
    [](std::uint8_t r, std::uint8_t g, std::uint8_t b) { return RgbiCode(r, g, b); },
    [](std::uint8_t code) {
      const Rgb8 c = RgbiColour(code);
      return std::array<std::int32_t, 3>{c.red, c.green, c.blue};
    }};

// The 16 codes that most table entries fall on, in EGA palette register
// order, and their 8-bit levels.
struct ChosenColours {
  std::array<std::uint8_t, 16> code{};
  std::array<std::int32_t, 16> red{}, green{}, blue{};
};

ChosenColours ChooseSixteen(const gif::ColourTableRecord& table, int highest, const ColourCodes& codes,
                            ColourMap& map) {
  std::array<std::uint8_t, 64> count{};  // 8-bit counters, as kept
  std::array<std::uint8_t, 64> code{};
  for (int c = 0; c < 64; ++c) code[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
  for (int i = 0; i <= highest; ++i) {
    const auto& rgb = table.colours[static_cast<std::size_t>(i)];
    const std::uint8_t e = codes.code(rgb[0], rgb[1], rgb[2]);
    map[static_cast<std::size_t>(i)] = e;
    ++count[e];
  }
  // Selection of the most frequent: the lower position wins a tie.
  ChosenColours chosen;
  for (std::size_t i = 0; i < 16; ++i) {
    std::size_t best = i;
    for (std::size_t j = i; j < 64; ++j)
      if (count[j] > count[best]) best = j;
    std::swap(count[i], count[best]);
    std::swap(code[i], code[best]);
    chosen.code[i] = code[i];
    const std::array<std::int32_t, 3> level = codes.levels(code[i]);
    chosen.red[i] = level[0];
    chosen.green[i] = level[1];
    chosen.blue[i] = level[2];
  }
  return chosen;
}

// The nearest of the chosen colours; ties keep the lower register, and an
// exact match ends the search.
std::uint8_t Nearest(const ChosenColours& chosen, const std::array<std::uint8_t, 3>& rgb) {
  std::uint8_t best = 0;
  std::int32_t bestDistance = 0x7FFFFFFF;
  for (std::size_t j = 0; j < 16 && bestDistance > 0; ++j) {
    const std::int32_t dr = rgb[0] - chosen.red[j], dg = rgb[1] - chosen.green[j], db = rgb[2] - chosen.blue[j];
    const std::int32_t distance = db * db + dg * dg + dr * dr;
    if (distance < bestDistance) {
      best = static_cast<std::uint8_t>(j);
      bestDistance = distance;
    }
  }
  return best;
}

// Brightness of an 8-bit triple, in thousandths.
std::int32_t Brightness(const std::array<std::uint8_t, 3>& rgb) { return 299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]; }

// When every entry reduced to the same level the picture would show as one
// colour: the levels are spread over the table's own range of brightness
// instead, its darkest colour on the first of `levels`, its lightest on
// the last.  Nothing changes when all entries are equally bright.
void SpreadOneLevel(const gif::ColourTableRecord& table, int highest, std::span<const std::uint8_t> levels,
                    ColourMap& map) {
  for (int i = 1; i <= highest; ++i)
    if (map[static_cast<std::size_t>(i)] != map[0]) return;
  std::int32_t darkest = INT32_MAX, lightest = INT32_MIN;
  for (int i = 0; i <= highest; ++i) {
    const std::int32_t b = Brightness(table.colours[static_cast<std::size_t>(i)]);
    darkest = std::min(darkest, b);
    lightest = std::max(lightest, b);
  }
  if (darkest == lightest) return;
  const auto steps = static_cast<std::int64_t>(levels.size() - 1);
  for (int i = 0; i <= highest; ++i) {
    const std::int64_t above = Brightness(table.colours[static_cast<std::size_t>(i)]) - darkest;
    const std::int64_t step = (above * steps * 2 + (lightest - darkest)) / (2 * std::int64_t{lightest - darkest});
    map[static_cast<std::size_t>(i)] = levels[static_cast<std::size_t>(step)];
  }
}

// The two levels, and mode 05h's four in the order they brighten on the
// screen (black, red, cyan, white).
constexpr std::uint8_t kTwoLevels[] = {0, 15};
constexpr std::uint8_t kFourLevels[] = {0, 2, 1, 3};

// What a monochrome monitor shows of a palette register: bit 3 the video
// signal, bit 4 the intensity.
constexpr std::uint8_t kMonoBlack = 0x00;
constexpr std::uint8_t kMonoBright = 0x18;

bool IsDarkLevel(std::uint8_t v) { return v == 0 || v == 1 || v == 4 || v == 8 || v == 10; }

}  // namespace

void VideoOutput::BuildPalette(const gif::ColourTableRecord& table, std::uint8_t selector) {
  ColourMap& map = palette.maps[selector & 1];
  const int highest = std::clamp<int>(table.highestIndex, 1, 255);
  palette.ega = kDefaultEgaPalette;
  const ColourCodes& codes = ShowsRgbi() ? kRgbiCodes : kEgaCodes;

  // The extended modes are all drawn a byte per pixel through the DAC, the
  // 1024x768 one too although it records 16 colours.
  if (state.colours == 256 || state.svga) {
    for (int i = 0; i <= highest; ++i) {
      const auto& rgb = table.colours[static_cast<std::size_t>(i)];
      for (int c = 0; c < 3; ++c) palette.dac[static_cast<std::size_t>(3 * i + c)] = rgb[static_cast<std::size_t>(c)] / 4;
      map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
  } else if (highest > 15) {
    const ChosenColours chosen = ChooseSixteen(table, highest, codes, map);
    std::copy(chosen.code.begin(), chosen.code.end(), palette.ega.begin());
    for (int i = 0; i <= highest; ++i)
      map[static_cast<std::size_t>(i)] = Nearest(chosen, table.colours[static_cast<std::size_t>(i)]);
  } else {
    for (int i = 0; i <= highest; ++i) {
      const auto& rgb = table.colours[static_cast<std::size_t>(i)];
      palette.ega[static_cast<std::size_t>(i)] = codes.code(rgb[0], rgb[1], rgb[2]);
      map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
  }

  // Two and four levels, from the low four bits of the EGA code each entry
  // is shown in.  With more than 16 colours the map holds the register, not
  // the code: taking the register number itself would make the levels
  // follow how often a colour occurs in the table rather than the colour.
  auto level = [&](int i) -> std::uint8_t {
    const std::size_t reg = highest > 15 ? map[static_cast<std::size_t>(i)] : static_cast<std::size_t>(i);
    return static_cast<std::uint8_t>(palette.ega[reg] % 16);
  };
  const std::int16_t c = state.adapterClass;
  if (c == adapter::kCga && state.biosMode == bios_mode::kCga4) {
    for (int i = 0; i <= highest; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((level(i) / 2) % 4);
    SpreadOneLevel(table, highest, kFourLevels, map);
  } else if (c == adapter::kCga || c == adapter::kEgaMono || c == adapter::kHercMono ||
             (c == adapter::kMcga && state.biosMode == bios_mode::kMcga2)) {
    // The MCGA's two-colour mode shows bit 0 of each value, like the CGA's.
    for (int i = 0; i <= highest; ++i) map[static_cast<std::size_t>(i)] = IsDarkLevel(level(i)) ? 0 : 15;
    SpreadOneLevel(table, highest, kTwoLevels, map);
    // The two levels are registers 0 and 15, which still hold colour codes;
    // a monochrome monitor would show them by their video and intensity
    // bits, mostly black.
    if (c == adapter::kEgaMono) {
      palette.ega[0] = kMonoBlack;
      palette.ega[15] = kMonoBright;
    }
  }
}

bool VideoOutput::ShowsRgbi() const {
  const std::int16_t c = state.adapterClass;
  return (c == adapter::kEga || c == adapter::kEga64) &&
         (state.biosMode == bios_mode::kEga320 || state.biosMode == bios_mode::kEga640x200);
}

std::uint8_t RgbiCode(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::uint8_t best = 0;
  std::int32_t bestDistance = INT32_MAX;
  for (std::uint8_t i = 0; i < 16; ++i) {
    const std::uint8_t code = static_cast<std::uint8_t>((i & 7) | ((i & 8) ? 0x10 : 0));
    const Rgb8 c = RgbiColour(code);
    const std::int32_t dr = red - c.red, dg = green - c.green, db = blue - c.blue;
    const std::int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = code;
      bestDistance = distance;
    }
  }
  return best;
}

void VideoOutput::DefaultPalette(const gif::ColourTableRecord& table, std::uint8_t selector) {
  ColourMap& map = palette.maps[selector & 1];
  const int highest = std::clamp<int>(table.highestIndex, 1, 255);
  for (int i = 0; i <= highest; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  palette.ega = kDefaultEgaPalette;
}

void VideoOutput::LoadEgaPalette() {
  std::uint16_t seg = 0;
  if (machine_.DosAllocate(2, seg) != 0) return;
  const std::uint32_t buffer = pc::Linear(seg, 0);
  memory_.CopyIn(buffer, palette.ega.data(), palette.ega.size());
  pc::Registers regs;
  regs.ax = 0x1002;
  regs.es = seg;
  regs.dx = 0;
  machine_.Interrupt(kBiosVideo, regs);
  machine_.DosFree(seg);
}

void VideoOutput::LoadDac() {
  std::uint16_t seg = 0;
  if (machine_.DosAllocate(palette.dac.size() / 16, seg) != 0) return;
  memory_.CopyIn(pc::Linear(seg, 0), palette.dac.data(), palette.dac.size());
  pc::Registers regs;
  regs.ax = 0x1012;
  regs.bx = 0;
  regs.cx = 256;
  regs.es = seg;
  regs.dx = 0;
  machine_.Interrupt(kBiosVideo, regs);
  machine_.DosFree(seg);
}

void VideoOutput::TranslateRow() {
  gif::RowBuffer& row = *rowBuffer;
  const std::int32_t last = std::min<std::int32_t>(geometry.lastIndex, static_cast<std::int32_t>(row.size()) - 1);
  for (std::int32_t i = 0; i <= last; ++i) row[static_cast<std::size_t>(i)] = palette.active[row[static_cast<std::size_t>(i)]];
}

}  // namespace vanto
