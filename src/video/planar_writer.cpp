// The 16-colour planar modes (0Dh, 0Eh, 10h, 12h), drawn in write mode 2:
// the byte written is the colour of every pixel whose bit-mask bit is set,
// and the latches, loaded by a read of the same byte just before, keep the
// others.
#include <algorithm>

#include "pc/machine.h"
#include "video/video_output.h"
#include "video/video_ports.h"

namespace vanto {

namespace {
// One plane of video memory: 64 KB at A000h.
constexpr std::uint32_t kPlaneBytes = 0x10000;
constexpr std::uint16_t BitMask(std::uint8_t mask) { return static_cast<std::uint16_t>(mask << 8 | 0x08); }
}  // namespace

std::int32_t VideoOutput::RowPixels() const {
  const std::int32_t n = geometry.rowEndX - geometry.rowStartX;
  return std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(gif::kRowBufferSize));
}

void VideoOutput::PreparePlanarRow() {
  PlanarRowGeometry& g = planar;
  g.bytesPerRow = static_cast<std::uint16_t>(state.screenWidth / 8);
  const std::int32_t start = std::max<std::int32_t>(geometry.rowStartX, 0);
  // Columns right of the screen are left out: they would land at the start
  // of the next row.
  g.pixels = std::clamp<std::int32_t>(RowPixels(), 0, std::max<std::int32_t>(state.screenWidth - start, 0));
  const std::int32_t end = start + g.pixels;
  g.startByte = start / 8;
  g.startBit = start % 8;
  g.endByte = end / 8;
  g.tailCount = end % 8;
  g.fullBytes = g.endByte - g.startByte;
  if (g.fullBytes == 0)
    g.tailCount = g.pixels;  // the whole row lies in one byte
  else if (g.startBit != 0)
    --g.fullBytes;
  g.firstMask = static_cast<std::uint8_t>(0x80 >> g.startBit);
  g.tailIndex = g.pixels - g.tailCount;
}

void VideoOutput::PlanarWrite(std::uint32_t offset, std::uint8_t colour) {
  // A row below the plane's end is not wrapped round onto the top.
  if (offset >= kPlaneBytes) return;
  const std::uint32_t a = pc::Linear(segment::kGraphics, 0) + offset;
  (void)memory_.Read8(a);
  memory_.Write8(a, colour);
}

void VideoOutput::PlanarRows(int y) {
  if (y < 0) return;
  const PlanarRowGeometry& g = planar;
  const gif::RowBuffer& row = *rowBuffer;
  const std::uint32_t rowAddress = static_cast<std::uint32_t>(y) * g.bytesPerRow;
  std::uint32_t address = rowAddress + static_cast<std::uint32_t>(g.startByte);

  machine_.Out16(port::kGraphics, 0x0205);  // write mode 2
  machine_.Out16(port::kGraphics, 0x0F01);  // enable set/reset on all planes

  // The pixels up to the end of the first byte, one bit mask each.
  std::int32_t lead = 0;
  if (g.startBit != 0 && g.endByte > g.startByte) {
    lead = 8 - g.startBit;
    std::uint8_t mask = g.firstMask;
    for (std::int32_t i = 0; i < lead; ++i, mask >>= 1) {
      machine_.Out16(port::kGraphics, BitMask(mask));
      PlanarWrite(address, row[static_cast<std::size_t>(i)]);
    }
    ++address;
  }

  // The full bytes: bit position outer, byte inner, so that eight bit-mask
  // writes serve the whole middle of the row.
  if (g.fullBytes > 0) {
    for (std::int32_t p = 0; p < 8; ++p) {
      machine_.Out16(port::kGraphics, BitMask(static_cast<std::uint8_t>(0x80 >> p)));
      for (std::int32_t k = 0; k < g.fullBytes; ++k)
        PlanarWrite(address + static_cast<std::uint32_t>(k), row[static_cast<std::size_t>(lead + 8 * k + p)]);
    }
  }

  // The last, partial byte; when the row lies in one byte it starts at the
  // row's own first bit.
  if (g.tailCount != 0) {
    address = rowAddress + static_cast<std::uint32_t>(g.endByte);
    std::uint8_t mask = g.endByte == g.startByte ? g.firstMask : 0x80;
    for (std::int32_t i = 0; i < g.tailCount; ++i, mask >>= 1) {
      machine_.Out16(port::kGraphics, BitMask(mask));
      PlanarWrite(address, row[static_cast<std::size_t>(g.tailIndex + i)]);
    }
  }

  machine_.Out16(port::kGraphics, 0xFF08);  // full bit mask
  machine_.Out16(port::kGraphics, 0x0003);  // no rotation, replace
  machine_.Out16(port::kGraphics, 0x0005);  // write mode 0
}

void VideoOutput::PlanarPixel(int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0) return;
  const std::uint32_t address = static_cast<std::uint32_t>(y) * state.bytesPerRow + static_cast<std::uint32_t>(x) / 8;
  machine_.Out16(port::kGraphics, BitMask(static_cast<std::uint8_t>(0x80 >> (x % 8))));
  machine_.Out16(port::kGraphics, 0x0205);
  machine_.Out16(port::kGraphics, 0x0003);
  PlanarWrite(address, colour);
  machine_.Out16(port::kGraphics, 0xFF08);
  machine_.Out16(port::kGraphics, 0x0003);
  machine_.Out16(port::kGraphics, 0x0005);
}

}  // namespace vanto
