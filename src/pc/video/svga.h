// One table of hooks per SVGA chipset family: the extended 256-colour
// modes and how the BIOS is asked for them, the chip's own ports and
// registers, and how its bank registers place the 64 KB window at A000h
// in the card's video memory.  Each family has its own small file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "pc/video/video_config.h"

namespace pc {

class Vga;

struct SvgaMode {
  std::uint8_t number;
  std::uint16_t width, height;
};

enum class SvgaModeCall {
  kSetMode,  // int 10h AH=00h, AL = mode
  kVideo7,   // AX=6F05h, BL = mode
  kEverex,   // AX=0070h, BL = mode
};

using PortRange = std::pair<std::uint16_t, std::uint16_t>;

struct SvgaHooks {
  SvgaChipset chipset;
  SvgaModeCall call;
  std::span<const SvgaMode> modes;
  // Video memory of the family's common card, in bytes.
  std::size_t memory;
  // Ports of the chip beyond the standard VGA's, and their accesses.
  std::span<const PortRange> ports;
  std::uint8_t (*in)(Vga& vga, std::uint16_t port);
  void (*out)(Vga& vga, std::uint16_t port, std::uint8_t value);
  // Extension registers among the sequencer's and graphics controller's
  // indexes: true when the chip takes the access.  Any may be null.
  bool (*read_sequencer)(Vga& vga, std::uint8_t index, std::uint8_t& value);
  bool (*write_sequencer)(Vga& vga, std::uint8_t index, std::uint8_t value);
  bool (*write_graphics)(Vga& vga, std::uint8_t index, std::uint8_t value);
  // Where the chip's registers put the window for reads and writes, in
  // bytes of video memory.
  void (*windows)(const Vga& vga, std::uint32_t& read, std::uint32_t& write);
  // The BIOS sets a mode (`extended`: one of the chip's own): the chip's
  // registers as that mode leaves them, bank 0.
  void (*reset)(Vga& vga, bool extended);
};

// Null for SvgaChipset::kNone.
const SvgaHooks* HooksFor(SvgaChipset chipset);

namespace svga {
extern const SvgaHooks kTseng;
extern const SvgaHooks kParadise;
extern const SvgaHooks kVideo7;
extern const SvgaHooks kAti;
extern const SvgaHooks kTrident;
extern const SvgaHooks kChipsTech;
extern const SvgaHooks kEverex;
}  // namespace svga

}  // namespace pc
