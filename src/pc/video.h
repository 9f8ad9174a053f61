// The display adapter as the text screen needs it: text memory at B800h
// (colour) or B000h (monochrome), the CRT controller with its cursor and
// start-address registers, the mode control register with the blink bit,
// the input status register with its retrace bits, and the BIOS video
// services (int 10h) that set modes and move and shape the cursor.
#pragma once

#include <array>
#include <cstdint>

#include "pc/clock.h"
#include "pc/memory.h"
#include "pc/port_bus.h"

namespace pc {

// What a frontend shows of a text screen, read from the adapter.
struct TextView {
  int columns = 80;
  int rows = 25;
  const std::uint8_t* cells = nullptr;  // character, attribute pairs, row by row
  bool mono = false;
  bool blink_enabled = true;   // attribute bit 7 blinks (else bright background)
  bool cursor_visible = true;
  int cursor_row = 0;          // 0-based
  int cursor_column = 0;
  int cursor_start = 6;        // scan lines of the character cell
  int cursor_end = 7;
  int char_height = 8;
  std::uint8_t mode = 3;
};

namespace crtc {
constexpr std::uint8_t kCursorStart = 0x0A;  // bit 5: cursor off
constexpr std::uint8_t kCursorEnd = 0x0B;
constexpr std::uint8_t kStartHigh = 0x0C;
constexpr std::uint8_t kStartLow = 0x0D;
constexpr std::uint8_t kCursorHigh = 0x0E;
constexpr std::uint8_t kCursorLow = 0x0F;
constexpr std::uint8_t kCursorOff = 0x20;
}  // namespace crtc

class VideoCard final : public PortDevice {
 public:
  enum class Kind { kColour, kMono };

  VideoCard(Kind kind, Memory& memory, PortBus& ports, const Clock& clock);
  ~VideoCard() override;

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

  // BIOS video services.
  void SetMode(std::uint8_t mode);  // int 10h AH=00h
  std::uint8_t mode() const;        // int 10h AH=0Fh
  void SetCursorShape(std::uint8_t start, std::uint8_t end);  // AH=01h
  void SetCursorPosition(int row, int column);                // AH=02h, page 0, 0-based
  void GetCursorPosition(int& row, int& column) const;        // AH=03h
  void GetCursorShape(std::uint8_t& start, std::uint8_t& end) const;

  Kind kind() const { return kind_; }
  std::uint16_t text_segment() const { return kind_ == Kind::kMono ? 0xB000 : 0xB800; }
  int columns() const;
  int rows() const;
  // Counts changes to what is shown, so a frontend can skip redrawing an
  // unchanged screen.  Text memory writes do not pass through here; the
  // frontend compares cells for those.
  std::uint64_t generation() const { return generation_; }

  TextView View() const;

 private:
  std::uint16_t crtc_port() const { return kind_ == Kind::kMono ? 0x3B4 : 0x3D4; }
  void WriteCrtc(std::uint8_t index, std::uint8_t value);

  const Kind kind_;
  Memory& mem_;
  PortBus& ports_;
  const Clock& clock_;
  std::array<std::uint8_t, 0x19> crtc_{};
  std::uint8_t crtc_index_ = 0;
  std::uint8_t mode_control_ = 0x29;  // 80 columns, video on, blink
  std::uint64_t generation_ = 0;
};

}  // namespace pc
