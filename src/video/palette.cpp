// From a picture's colour table to the DAC, the EGA palette registers or
// the two and four levels of CGA and Hercules, and the map from colour
// index to the value in video memory.
#include "video/palette.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"
#include "video/video_output.h"

namespace vanto {

namespace {

constexpr std::uint8_t kBiosVideo = 0x10;

// The 16 codes that most table entries fall on, in EGA palette register
// order, and their 8-bit levels.
struct ChosenColours {
  std::array<std::uint8_t, 16> code{};
  std::array<std::int32_t, 16> red{}, green{}, blue{};
};

ChosenColours ChooseSixteen(const gif::ColourTableRecord& table, int highest, ColourMap& map) {
  std::array<std::uint8_t, 64> count{};  // 8-bit counters, as kept
  std::array<std::uint8_t, 64> code{};
  for (int c = 0; c < 64; ++c) code[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
  for (int i = 0; i <= highest; ++i) {
    const auto& rgb = table.colours[static_cast<std::size_t>(i)];
    const std::uint8_t e = EgaCode(rgb[0], rgb[1], rgb[2]);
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
    chosen.red[i] = EgaLevel(code[i], 0x20, 0x04);
    chosen.green[i] = EgaLevel(code[i], 0x10, 0x02);
    chosen.blue[i] = EgaLevel(code[i], 0x08, 0x01);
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

bool IsDarkLevel(std::uint8_t v) { return v == 0 || v == 1 || v == 4 || v == 8 || v == 10; }

}  // namespace

void VideoOutput::BuildPalette(const gif::ColourTableRecord& table, std::uint8_t selector) {
  ColourMap& map = palette.maps[selector & 1];
  const int highest = std::clamp<int>(table.highestIndex, 1, 255);
  palette.ega = kDefaultEgaPalette;

  // The extended modes are all drawn a byte per pixel through the DAC, the
  // 1024x768 one too although it records 16 colours.
  if (state.colours == 256 || state.svga) {
    for (int i = 0; i <= highest; ++i) {
      const auto& rgb = table.colours[static_cast<std::size_t>(i)];
      for (int c = 0; c < 3; ++c) palette.dac[static_cast<std::size_t>(3 * i + c)] = rgb[static_cast<std::size_t>(c)] / 4;
      map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
  } else if (highest > 15) {
    const ChosenColours chosen = ChooseSixteen(table, highest, map);
    std::copy(chosen.code.begin(), chosen.code.end(), palette.ega.begin());
    for (int i = 0; i <= highest; ++i)
      map[static_cast<std::size_t>(i)] = Nearest(chosen, table.colours[static_cast<std::size_t>(i)]);
  } else {
    for (int i = 0; i <= highest; ++i) {
      const auto& rgb = table.colours[static_cast<std::size_t>(i)];
      palette.ega[static_cast<std::size_t>(i)] = EgaCode(rgb[0], rgb[1], rgb[2]);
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
  } else if (c == adapter::kCga || c == adapter::kEgaMono || c == adapter::kHercMono ||
             (c == adapter::kMcga && state.biosMode == bios_mode::kMcga2)) {
    // The MCGA's two-colour mode shows bit 0 of each value, like the CGA's.
    for (int i = 0; i <= highest; ++i) map[static_cast<std::size_t>(i)] = IsDarkLevel(level(i)) ? 0 : 15;
  }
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
