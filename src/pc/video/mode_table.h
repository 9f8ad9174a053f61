// The BIOS modes each card offers and the geometry of each: how video
// memory is laid out, the size in pixels, the text grid and its cell.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

enum class Layout : std::uint8_t {
  kText,        // character and attribute pairs
  kCga4,        // 2 bits a pixel, even rows at 0, odd rows at 2000h
  kCga2,        // 1 bit a pixel, interleaved the same way
  kPlanar16,    // four planes, 1 bit a pixel in each
  kPlanarMono,  // planes 0 (video) and 2 (intensity): the EGA's mode 0Fh
  kPlanar2,     // plane 0 only: the VGA's mode 11h
  kLinear2,     // 1 bit a pixel, rows one after another: the MCGA's mode 11h
  kPacked256,   // a byte a pixel
};

struct ModeInfo {
  std::uint8_t number = 0;
  Layout layout = Layout::kText;
  std::uint16_t width = 0;   // pixels
  std::uint16_t height = 0;
  std::uint8_t columns = 0;  // the text grid (also of BIOS text in graphics modes)
  std::uint8_t rows = 0;
  std::uint8_t cell_width = 8;
  std::uint8_t cell_height = 8;
  std::uint16_t segment = 0xB800;
  std::uint16_t page_size = 0;  // bytes of one display page
  bool mono = false;            // monochrome attributes, CRT controller at 3B4h

  bool text() const { return layout == Layout::kText; }
};

namespace modes {
std::span<const ModeInfo> Cga();
std::span<const ModeInfo> Mcga();
std::span<const ModeInfo> Ega();
std::span<const ModeInfo> EgaMono();
std::span<const ModeInfo> Vga();
std::span<const ModeInfo> Mda();
}  // namespace modes

const ModeInfo* FindMode(std::span<const ModeInfo> table, std::uint8_t number);

// A chipset's 256-colour mode of the given size, at segment A000h.
ModeInfo ExtendedMode(std::uint8_t number, std::uint16_t width, std::uint16_t height);

}  // namespace pc
