// The 6845 CRT controller of the CGA, MDA and Hercules cards.  Only the
// cursor and light pen registers read back; the others read 0.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Crtc6845 {
  static constexpr std::uint8_t kHorizontalDisplayed = 1, kVerticalDisplayed = 6,
                                kMaxScanLine = 9, kCursorStart = 10, kCursorEnd = 11,
                                kStartHigh = 12, kStartLow = 13, kCursorHigh = 14, kCursorLow = 15;
  std::uint8_t index = 0;
  std::array<std::uint8_t, 32> reg{};

  std::uint8_t Read() const { return index >= 14 && index <= 17 ? reg[index] : 0x00; }
  int horizontal_displayed() const { return reg[kHorizontalDisplayed]; }
  int vertical_displayed() const { return reg[kVerticalDisplayed] & 0x7F; }
  int max_scan_line() const { return reg[kMaxScanLine] & 0x1F; }
  // Bits 5-6 of the start line: 01 shows no cursor.
  bool cursor_off() const { return (reg[kCursorStart] & 0x60) == 0x20; }
  int cursor_start() const { return reg[kCursorStart] & 0x1F; }
  int cursor_end() const { return reg[kCursorEnd] & 0x1F; }
  std::uint16_t start_address() const {
    return static_cast<std::uint16_t>(((reg[kStartHigh] & 0x3F) << 8) | reg[kStartLow]);
  }
  std::uint16_t cursor_address() const {
    return static_cast<std::uint16_t>(((reg[kCursorHigh] & 0x3F) << 8) | reg[kCursorLow]);
  }
};

}  // namespace pc
