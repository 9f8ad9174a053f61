// The one- and two-bit layouts: CGA at B800h (two banks of rows, 80 bytes
// a row), the MCGA's two-colour mode at A000h (80 bytes a row, no banks)
// and Hercules graphics page 0 at B000h (four banks, 90 bytes a row).
// Their pixels share bytes, so they go one at a time.
#include "pc/machine.h"
#include "video/video_output.h"
#include "video/video_ports.h"

namespace vanto {

namespace {
// The windows the two layouts live in; a byte beyond is not video memory.
constexpr std::uint32_t kCgaWindow = 0x8000;
constexpr std::uint32_t kHerculesWindow = 0x10000;
constexpr std::uint32_t kMcgaWindow = 0x10000;

void SetBits(pc::Memory& memory, std::uint16_t segment, std::uint32_t window, std::uint32_t offset,
             std::uint8_t mask, std::uint8_t bits) {
  if (offset >= window) return;
  const std::uint32_t a = pc::Linear(segment, 0) + offset;
  memory.Write8(a, static_cast<std::uint8_t>((memory.Read8(a) & ~mask) | (bits & mask)));
}

std::uint32_t CgaRowOffset(int y) {
  const auto row = static_cast<std::uint32_t>(y);
  return 0x2000 * (row % 2) + 80 * (row / 2);
}
}  // namespace

void VideoOutput::Cga4Pixel(int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0) return;
  const std::uint32_t offset = CgaRowOffset(y) + static_cast<std::uint32_t>(x) / 4;
  const int shift = 2 * (3 - x % 4);
  SetBits(memory_, segment::kCga, kCgaWindow, offset, static_cast<std::uint8_t>(3 << shift),
          static_cast<std::uint8_t>((colour & 3) << shift));
}

void VideoOutput::Cga2Pixel(int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0) return;
  const std::uint32_t offset = CgaRowOffset(y) + static_cast<std::uint32_t>(x) / 8;
  const int bit = 7 - x % 8;
  SetBits(memory_, segment::kCga, kCgaWindow, offset, static_cast<std::uint8_t>(1 << bit),
          static_cast<std::uint8_t>((colour & 1) << bit));
}

void VideoOutput::Mcga2Pixel(int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0) return;
  const std::uint32_t offset = 80 * static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(x) / 8;
  const int bit = 7 - x % 8;
  SetBits(memory_, segment::kGraphics, kMcgaWindow, offset, static_cast<std::uint8_t>(1 << bit),
          static_cast<std::uint8_t>((colour & 1) << bit));
}

void VideoOutput::HerculesPixel(int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0) return;
  const auto row = static_cast<std::uint32_t>(y);
  const std::uint32_t offset = 0x2000 * (row % 4) + 90 * (row / 4) + static_cast<std::uint32_t>(x) / 8;
  const int bit = 7 - x % 8;
  SetBits(memory_, segment::kHercules, kHerculesWindow, offset, static_cast<std::uint8_t>(1 << bit),
          static_cast<std::uint8_t>((colour & 1) << bit));
}

namespace {
template <class Pixel>
void EachPixel(const PictureGeometry& g, std::int32_t n, const gif::RowBuffer& row, Pixel pixel) {
  for (std::int32_t i = 0; i < n; ++i) pixel(static_cast<int>(g.rowStartX + i), row[static_cast<std::size_t>(i)]);
}
}  // namespace

void VideoOutput::Cga4Rows(int y) {
  EachPixel(geometry, RowPixels(), *rowBuffer, [&](int x, std::uint8_t c) { Cga4Pixel(x, y, c); });
}

void VideoOutput::Cga2Rows(int y) {
  EachPixel(geometry, RowPixels(), *rowBuffer, [&](int x, std::uint8_t c) { Cga2Pixel(x, y, c); });
}

void VideoOutput::Mcga2Rows(int y) {
  EachPixel(geometry, RowPixels(), *rowBuffer, [&](int x, std::uint8_t c) { Mcga2Pixel(x, y, c); });
}

void VideoOutput::HerculesRows(int y) {
  EachPixel(geometry, RowPixels(), *rowBuffer, [&](int x, std::uint8_t c) { HerculesPixel(x, y, c); });
}

void VideoOutput::DrawRun(int y, int x1, int x2) {
  for (int x = x1; x <= x2; ++x) PixelWriter(x, y, 15);
}

}  // namespace vanto
