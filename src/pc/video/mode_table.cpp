/*
 * Holds the BIOS modes of each card as compile-time tables and finds a mode in them by number.
 * Text and Graphics build the entries, and modes that several cards share are defined once and
 * copied into each table. The functions in modes return views of these constants, so the spans,
 * and the pointers FindMode takes from them, stay valid for the whole run. ExtendedMode instead
 * builds its entry on request and returns it by value.
 */
#include "pc/video/mode_table.h"

#include <array>

namespace pc {

namespace {
using L = Layout;

// The casts narrow without warning, so columns, rows and cell sizes must fit in a byte. Entries
// keep w = cols x cw and h = rows x ch. The segment follows from mono.
constexpr ModeInfo Text(std::uint8_t n, int w, int h, int cols, int rows, int cw, int ch,
                        std::uint16_t page, bool mono = false) {
  return {n, L::kText, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
          static_cast<std::uint8_t>(cols), static_cast<std::uint8_t>(rows),
          static_cast<std::uint8_t>(cw), static_cast<std::uint8_t>(ch),
          static_cast<std::uint16_t>(mono ? 0xB000 : 0xB800), page, mono};
}
// Cells are 8 wide here, and mono leaves the segment alone: mode 0Fh is monochrome at A000h.
constexpr ModeInfo Graphics(std::uint8_t n, L layout, int w, int h, int cols, int rows, int ch,
                            std::uint16_t segment, std::uint16_t page, bool mono = false) {
  return {n, layout, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
          static_cast<std::uint8_t>(cols), static_cast<std::uint8_t>(rows), 8,
          static_cast<std::uint8_t>(ch), segment, page, mono};
}

// The CGA's own modes, which the later cards keep.
constexpr ModeInfo kCga4a = Graphics(4, L::kCga4, 320, 200, 40, 25, 8, 0xB800, 0x4000);
// Differs from mode 4 in its number only.
constexpr ModeInfo kCga4b = Graphics(5, L::kCga4, 320, 200, 40, 25, 8, 0xB800, 0x4000);
constexpr ModeInfo kCga2 = Graphics(6, L::kCga2, 640, 200, 80, 25, 8, 0xB800, 0x4000);

// Text pages are rounded up to a power of two: 40 x 25 x 2 = 2000 bytes take 800h, 80 x 25 x 2 =
// 4000 take 1000h.
constexpr std::array kCgaModes{
    Text(0, 320, 200, 40, 25, 8, 8, 0x800), Text(1, 320, 200, 40, 25, 8, 8, 0x800),
    Text(2, 640, 200, 80, 25, 8, 8, 0x1000), Text(3, 640, 200, 80, 25, 8, 8, 0x1000),
    kCga4a, kCga4b, kCga2,
};

// The two A000h modes have exact page sizes: 640 x 480 / 8 = 9600h and 320 x 200 = FA00h.
constexpr std::array kMcgaModes{
    Text(0, 320, 400, 40, 25, 8, 16, 0x800), Text(1, 320, 400, 40, 25, 8, 16, 0x800),
    Text(2, 640, 400, 80, 25, 8, 16, 0x1000), Text(3, 640, 400, 80, 25, 8, 16, 0x1000),
    kCga4a, kCga4b, kCga2,
    Graphics(0x11, L::kLinear2, 640, 480, 80, 30, 16, 0xA000, 0x9600),
    Graphics(0x13, L::kPacked256, 320, 200, 40, 25, 8, 0xA000, 0xFA00),
};

// Planar page sizes count the bytes of one plane, rounded up: 320 x 200 / 8 = 8000 bytes take
// 2000h.
constexpr ModeInfo kEga0D = Graphics(0x0D, L::kPlanar16, 320, 200, 40, 25, 8, 0xA000, 0x2000);
constexpr ModeInfo kEga0E = Graphics(0x0E, L::kPlanar16, 640, 200, 80, 25, 8, 0xA000, 0x4000);
constexpr ModeInfo kEga10 = Graphics(0x10, L::kPlanar16, 640, 350, 80, 25, 14, 0xA000, 0x8000);

constexpr std::array kEgaModes{
    Text(0, 320, 350, 40, 25, 8, 14, 0x800), Text(1, 320, 350, 40, 25, 8, 14, 0x800),
    Text(2, 640, 350, 80, 25, 8, 14, 0x1000), Text(3, 640, 350, 80, 25, 8, 14, 0x1000),
    kCga4a, kCga4b, kCga2, kEga0D, kEga0E, kEga10,
};

// On a monochrome display the EGA has its monochrome text and graphics
// modes, and shows the 16-colour ones in its two levels.
constexpr std::array kEgaMonoModes{
    Text(7, 720, 350, 80, 25, 9, 14, 0x1000, true),
    Graphics(0x0D, L::kPlanar16, 320, 200, 40, 25, 8, 0xA000, 0x2000, true),
    Graphics(0x0E, L::kPlanar16, 640, 200, 80, 25, 8, 0xA000, 0x4000, true),
    Graphics(0x0F, L::kPlanarMono, 640, 350, 80, 25, 14, 0xA000, 0x8000, true),
    Graphics(0x10, L::kPlanar16, 640, 350, 80, 25, 14, 0xA000, 0x8000, true),
};

// Text cells are 9 dots wide, hence 720 or 360 pixels across. Mode 11h is planar here, with a page
// of A000h where the MCGA's has 9600h.
constexpr std::array kVgaModes{
    Text(0, 360, 400, 40, 25, 9, 16, 0x800), Text(1, 360, 400, 40, 25, 9, 16, 0x800),
    Text(2, 720, 400, 80, 25, 9, 16, 0x1000), Text(3, 720, 400, 80, 25, 9, 16, 0x1000),
    kCga4a, kCga4b, kCga2,
    Text(7, 720, 400, 80, 25, 9, 16, 0x1000, true),
    kEga0D, kEga0E,
    Graphics(0x0F, L::kPlanarMono, 640, 350, 80, 25, 14, 0xA000, 0x8000, true),
    kEga10,
    Graphics(0x11, L::kPlanar2, 640, 480, 80, 30, 16, 0xA000, 0xA000),
    Graphics(0x12, L::kPlanar16, 640, 480, 80, 30, 16, 0xA000, 0xA000),
    Graphics(0x13, L::kPacked256, 320, 200, 40, 25, 8, 0xA000, 0xFA00),
};

// Also serves the Hercules family, whose graphics are set through the card's registers and have no
// entry.
constexpr std::array kMdaModes{Text(7, 720, 350, 80, 25, 9, 14, 0x1000, true)};
}  // namespace

namespace modes {
std::span<const ModeInfo> Cga() { return kCgaModes; }
std::span<const ModeInfo> Mcga() { return kMcgaModes; }
std::span<const ModeInfo> Ega() { return kEgaModes; }
std::span<const ModeInfo> EgaMono() { return kEgaMonoModes; }
std::span<const ModeInfo> Vga() { return kVgaModes; }
std::span<const ModeInfo> Mda() { return kMdaModes; }
}  // namespace modes

// Null when the card lacks the mode, so the result needs a test before use.
const ModeInfo* FindMode(std::span<const ModeInfo> table, std::uint8_t number) {
  for (const ModeInfo& m : table)
    if (m.number == number) return &m;
  return nullptr;
}

ModeInfo ExtendedMode(std::uint8_t number, std::uint16_t width, std::uint16_t height) {
  // Rows are rounded down: 640x350 gives 80x25 with 14-line cells, while 800x600 gives 100x37 and
  // leaves 8 scan lines over.
  const int cell = height == 350 ? 14 : 16;
  return {number, Layout::kPacked256, width, height, static_cast<std::uint8_t>(width / 8),
          static_cast<std::uint8_t>(height / cell), 8, static_cast<std::uint8_t>(cell), 0xA000, 0};
}

}  // namespace pc
