// The 256-colour modes, one byte per pixel: mode 13h in the 64 KB at
// A000h, and the chipsets' extended modes seen through that window one
// 64 KB bank at a time.
#include <algorithm>

#include "pc/machine.h"
#include "video/video_output.h"
#include "video/video_ports.h"

namespace vanto {

namespace {
constexpr std::uint32_t kWindowBytes = 0x10000;
// Banks are numbered in a byte, and 255 stands for none selected: what
// lies from bank 255 on is not drawn rather than wrapped round onto the top
// of the picture.
constexpr std::uint64_t kBankedLimit = std::uint64_t{255} * kWindowBytes;
constexpr std::uint32_t Window(std::uint32_t offset) { return pc::Linear(segment::kGraphics, 0) + offset; }
}  // namespace

void VideoOutput::LinearRows(int y) {
  const std::int32_t n = RowPixels();
  if (y < 0 || n == 0 || geometry.rowStartX < 0) return;
  const std::uint64_t start = std::uint64_t(y) * state.screenWidth + std::uint64_t(geometry.rowStartX);
  if (start >= kWindowBytes) return;
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t(n), kWindowBytes - start));
  memory_.CopyIn(Window(static_cast<std::uint32_t>(start)), rowBuffer->data(), count);
}

void VideoOutput::LinearPixel(int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0) return;
  const std::uint64_t a = std::uint64_t(y) * state.screenWidth + std::uint64_t(x);
  if (a < kWindowBytes) memory_.Write8(Window(static_cast<std::uint32_t>(a)), colour);
}

void VideoOutput::BankedPixel(std::uint32_t address, std::uint8_t colour) {
  const auto bank = static_cast<std::uint8_t>(address >> 16);
  if (bank != state.currentBank) SelectBank(bank);
  memory_.Write8(Window(address & 0xFFFF), colour);
}

std::uint64_t VideoOutput::BankedMemory() const {
  return state.chipset ? std::uint64_t{state.chipset->banks} * kWindowBytes : kBankedLimit;
}

void VideoOutput::BankedRows(int y) {
  std::int32_t n = RowPixels();
  if (y < 0 || n == 0 || geometry.rowStartX < 0 || geometry.rowStartX >= state.screenWidth) return;
  // Columns right of the screen are left out: at this stride they would
  // land at the start of the next row.
  n = std::min<std::int32_t>(n, state.screenWidth - geometry.rowStartX);
  // So is what lies past the card's memory, which the bank register would
  // wrap round onto the top of the picture.
  const std::uint64_t limit = std::min(BankedMemory(), kBankedLimit);
  const std::uint64_t start = std::uint64_t(y) * state.screenWidth + std::uint64_t(geometry.rowStartX);
  if (start >= limit) return;
  n = static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t(n), limit - start));
  const auto a = static_cast<std::uint32_t>(start);
  const auto last = static_cast<std::uint32_t>(a + static_cast<std::uint32_t>(n) - 1);
  const gif::RowBuffer& row = *rowBuffer;

  // A row wholly inside the bank already selected goes in one block move.
  if ((a >> 16) == state.currentBank && (last >> 16) == state.currentBank) {
    memory_.CopyIn(Window(a & 0xFFFF), row.data(), static_cast<std::size_t>(n));
    return;
  }

  // Otherwise pair by pair, selecting each pair's bank when it changes; a
  // pair astride a bank boundary goes as two single pixels.
  std::int32_t i = 0;
  for (; i + 1 < n; i += 2) {
    const std::uint32_t p = a + static_cast<std::uint32_t>(i);
    const std::uint8_t first = row[static_cast<std::size_t>(i)];
    const std::uint8_t second = row[static_cast<std::size_t>(i + 1)];
    if ((p & 0xFFFF) == 0xFFFF) {
      BankedPixel(p, first);
      BankedPixel(p + 1, second);
      continue;
    }
    const auto bank = static_cast<std::uint8_t>(p >> 16);
    if (bank != state.currentBank) SelectBank(bank);
    memory_.Write16(Window(p & 0xFFFF), static_cast<std::uint16_t>(first | second << 8));
  }
  if (i < n) BankedPixel(a + static_cast<std::uint32_t>(i), row[static_cast<std::size_t>(i)]);
}

// --- Bank switching ---------------------------------------------------------------

void VideoOutput::SelectBank(std::uint8_t b) {
  const ChipsetDriver* chipset = state.chipset;
  if (chipset && chipset->bankWithInterrupts) {
    state.currentBank = b;
    chipset->selectBank(machine_, b);
    return;
  }
  machine_.DisableInterrupts();
  state.currentBank = b;
  if (chipset) chipset->selectBank(machine_, b);
  machine_.EnableInterrupts();
}

}  // namespace vanto
