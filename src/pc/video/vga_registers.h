// The register files of the EGA/VGA chips, each a struct with its index
// register and its bits by name.  Indexes above the standard ones are kept
// too: the SVGA chipsets put their extensions there.
#pragma once

#include <array>
#include <cstdint>

namespace pc::vga {

// Miscellaneous output: written at 3C2h, read back at 3CCh (VGA only).
struct MiscOutput {
  std::uint8_t value = 0x67;
  bool colour_io() const { return value & 0x01; }  // CRTC at 3D4h, status at 3DAh
  bool ram_enabled() const { return value & 0x02; }
  int clock_select() const { return (value >> 2) & 3; }
  bool page_bit() const { return value & 0x20; }   // odd/even page; a bank bit on some SVGAs
  int sync_polarity() const { return value >> 6; }  // 1: 400 lines, 2: 350, 3: 480
};

struct Sequencer {
  static constexpr std::uint8_t kReset = 0x00, kClocking = 0x01, kMapMask = 0x02,
                                kCharacterMap = 0x03, kMemoryMode = 0x04;
  std::uint8_t index = 0;
  std::array<std::uint8_t, 256> reg{};
  bool eight_dot_characters() const { return reg[kClocking] & 0x01; }
  bool half_dot_clock() const { return reg[kClocking] & 0x08; }
  bool screen_off() const { return reg[kClocking] & 0x20; }
  std::uint8_t map_mask() const { return reg[kMapMask] & 0x0F; }
  bool extended_memory() const { return reg[kMemoryMode] & 0x02; }
  bool odd_even() const { return !(reg[kMemoryMode] & 0x04); }  // bit 2 clear
  bool chain4() const { return reg[kMemoryMode] & 0x08; }
};

struct Crtc {
  static constexpr std::uint8_t kHorizontalDisplayEnd = 0x01, kOverflow = 0x07,
                                kPresetRowScan = 0x08, kMaxScanLine = 0x09, kCursorStart = 0x0A,
                                kCursorEnd = 0x0B, kStartHigh = 0x0C, kStartLow = 0x0D,
                                kCursorHigh = 0x0E, kCursorLow = 0x0F, kVerticalRetraceEnd = 0x11,
                                kVerticalDisplayEnd = 0x12, kOffset = 0x13, kUnderline = 0x14,
                                kModeControl = 0x17, kLineCompare = 0x18;
  std::uint8_t index = 0;
  std::array<std::uint8_t, 256> reg{};
  std::uint16_t start_address() const {
    return static_cast<std::uint16_t>((reg[kStartHigh] << 8) | reg[kStartLow]);
  }
  std::uint16_t cursor_address() const {
    return static_cast<std::uint16_t>((reg[kCursorHigh] << 8) | reg[kCursorLow]);
  }
  int preset_row_scan() const { return reg[kPresetRowScan] & 0x1F; }
  int max_scan_line() const { return reg[kMaxScanLine] & 0x1F; }
  bool double_scan() const { return reg[kMaxScanLine] & 0x80; }
  bool cursor_off() const { return reg[kCursorStart] & 0x20; }
  int cursor_start() const { return reg[kCursorStart] & 0x1F; }
  int cursor_end() const { return reg[kCursorEnd] & 0x1F; }
  int offset() const { return reg[kOffset]; }
  int underline_line() const { return reg[kUnderline] & 0x1F; }
  bool dword_mode() const { return reg[kUnderline] & 0x40; }
  bool write_protect() const { return reg[kVerticalRetraceEnd] & 0x80; }  // 00h-07h
  int vertical_display_end() const {
    return reg[kVerticalDisplayEnd] | ((reg[kOverflow] & 0x02) << 7) | ((reg[kOverflow] & 0x40) << 3);
  }
};

struct GraphicsController {
  static constexpr std::uint8_t kSetReset = 0x00, kEnableSetReset = 0x01, kColourCompare = 0x02,
                                kDataRotate = 0x03, kReadMapSelect = 0x04, kMode = 0x05,
                                kMisc = 0x06, kColourDontCare = 0x07, kBitMask = 0x08;
  std::uint8_t index = 0;
  std::array<std::uint8_t, 256> reg{};
  // Loaded from the four planes by every read of video memory.
  std::array<std::uint8_t, 4> latch{};

  std::uint8_t set_reset() const { return reg[kSetReset] & 0x0F; }
  std::uint8_t enable_set_reset() const { return reg[kEnableSetReset] & 0x0F; }
  std::uint8_t colour_compare() const { return reg[kColourCompare] & 0x0F; }
  int rotate_count() const { return reg[kDataRotate] & 0x07; }
  int function() const { return (reg[kDataRotate] >> 3) & 0x03; }  // 0 replace, 1 AND, 2 OR, 3 XOR
  int read_map() const { return reg[kReadMapSelect] & 0x03; }
  int write_mode() const { return reg[kMode] & 0x03; }
  bool read_mode_compare() const { return reg[kMode] & 0x08; }
  bool odd_even_reads() const { return reg[kMode] & 0x10; }
  bool shift_interleave() const { return reg[kMode] & 0x20; }  // CGA 4-colour pixels
  bool shift_256() const { return reg[kMode] & 0x40; }
  bool graphics() const { return reg[kMisc] & 0x01; }
  int memory_map() const { return (reg[kMisc] >> 2) & 0x03; }  // 0 A000h 128K, 1 A000h, 2 B000h, 3 B800h
  std::uint8_t colour_dont_care() const { return reg[kColourDontCare] & 0x0F; }
  std::uint8_t bit_mask() const { return reg[kBitMask]; }
};

struct AttributeController {
  static constexpr std::uint8_t kModeControl = 0x10, kOverscan = 0x11, kPlaneEnable = 0x12,
                                kPanning = 0x13, kColourSelect = 0x14;
  // The flip-flop: false when the next write to 3C0h is an index.  Reading
  // the input status register puts it back to the index.
  bool data_next = false;
  std::uint8_t index = 0x20;  // bits 0-4 register, bit 5 the palette shown
  std::array<std::uint8_t, 0x15> reg{};

  std::uint8_t selected() const { return index & 0x1F; }
  bool palette_shown() const { return index & 0x20; }  // clear while the palette is being loaded
  bool graphics() const { return reg[kModeControl] & 0x01; }
  bool mono_emulation() const { return reg[kModeControl] & 0x02; }
  bool line_graphics() const { return reg[kModeControl] & 0x04; }  // C0h-DFh repeat the 8th column
  bool blink() const { return reg[kModeControl] & 0x08; }
  bool colour_256() const { return reg[kModeControl] & 0x40; }
  bool palette_bits_54() const { return reg[kModeControl] & 0x80; }  // bits 4-5 from colour select
  std::uint8_t plane_enable() const { return reg[kPlaneEnable] & 0x0F; }
  int panning() const { return reg[kPanning] & 0x0F; }
  std::uint8_t colour_select() const { return reg[kColourSelect] & 0x0F; }
  // The colour index a 4-bit pixel value leaves the controller with.
  std::uint8_t Output(std::uint8_t pixel) const {
    std::uint8_t v = reg[pixel & 0x0F] & 0x3F;
    if (palette_bits_54()) v = static_cast<std::uint8_t>((v & 0x0F) | ((colour_select() & 0x03) << 4));
    return static_cast<std::uint8_t>(v | ((colour_select() & 0x0C) << 4));
  }
};

// The colour table of the VGA (and MCGA): 256 entries of three 6-bit
// components, with separate read and write indexes, each stepping on after
// the third component.
struct Dac {
  std::array<std::uint8_t, 768> rgb{};
  std::uint8_t pel_mask = 0xFF;
  std::uint8_t write_index = 0;
  std::uint8_t read_index = 0;
  int write_component = 0;
  int read_component = 0;
  std::array<std::uint8_t, 3> pending{};
  bool reading = false;  // the index was last set for reading (3C7h)

  void SetWriteIndex(std::uint8_t v) {
    write_index = v;
    write_component = 0;
    reading = false;
  }
  void SetReadIndex(std::uint8_t v) {
    read_index = v;
    read_component = 0;
    reading = true;
  }
  // Stores the entry once its third component is in.
  void WriteData(std::uint8_t v) {
    pending[static_cast<std::size_t>(write_component)] = v & 0x3F;
    if (++write_component == 3) {
      for (int c = 0; c < 3; ++c) rgb[write_index * 3u + c] = pending[static_cast<std::size_t>(c)];
      write_component = 0;
      ++write_index;
    }
  }
  std::uint8_t ReadData() {
    const std::uint8_t v = rgb[read_index * 3u + read_component];
    if (++read_component == 3) {
      read_component = 0;
      ++read_index;
    }
    return v;
  }
  std::uint8_t state() const { return reading ? 0x03 : 0x00; }
  void Set(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    rgb[i * 3u] = r & 0x3F;
    rgb[i * 3u + 1] = g & 0x3F;
    rgb[i * 3u + 2] = b & 0x3F;
  }
};

// A 6-bit DAC component as an 8-bit one (3Fh gives FFh, 2Ah gives AAh).
constexpr std::uint8_t Expand6(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4));
}

}  // namespace pc::vga
