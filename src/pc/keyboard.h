// The BIOS keyboard buffer: sixteen words in the BIOS data area with head
// and tail pointers, holding 16-bit key codes (scan code in the high byte,
// character in the low byte; 0 for keys without a character).  Fifteen keys
// fit, as on the PC.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/memory.h"

namespace pc {

class BiosKeyboard {
 public:
  explicit BiosKeyboard(Memory& memory);

  // A key arrives from the keyboard.  False when the buffer is full (the
  // BIOS would beep and drop it).
  bool Push(std::uint16_t code);
  // A key is put back in front of the others so that it is read next.
  bool PushFront(std::uint16_t code);

  std::optional<std::uint16_t> Peek() const;
  std::optional<std::uint16_t> Read();
  // Takes the first waiting key that `wanted` picks, wherever it is; the
  // keys before and after it stay, in order.
  std::optional<std::uint16_t> TakeFirst(bool (*wanted)(std::uint16_t code));
  bool empty() const;
  bool full() const;
  void Clear();

 private:
  std::uint16_t Next(std::uint16_t offset) const;
  std::uint16_t Prev(std::uint16_t offset) const;
  Memory& mem_;
};

// Key codes as the BIOS reports them for the keys the programs use.
namespace key {
constexpr std::uint16_t Code(std::uint8_t scan, std::uint8_t ch) {
  return static_cast<std::uint16_t>((scan << 8) | ch);
}
constexpr std::uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kTab = 0x0F09;
constexpr std::uint16_t kShiftTab = 0x0F00;
constexpr std::uint16_t kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100;
constexpr std::uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr std::uint16_t kIns = 0x5200, kDel = 0x5300;
constexpr std::uint16_t kCtrlLeft = 0x7300, kCtrlRight = 0x7400, kCtrlHome = 0x7700,
                        kCtrlEnd = 0x7500, kCtrlPgUp = 0x8400, kCtrlPgDn = 0x7600;
// F1..F10: plain 3B-44, Shift 54-5D, Ctrl 5E-67, Alt 68-71.
constexpr std::uint16_t F(int n) { return static_cast<std::uint16_t>((0x3A + n) << 8); }
constexpr std::uint16_t ShiftF(int n) { return static_cast<std::uint16_t>((0x53 + n) << 8); }
constexpr std::uint16_t CtrlF(int n) { return static_cast<std::uint16_t>((0x5D + n) << 8); }
constexpr std::uint16_t AltF(int n) { return static_cast<std::uint16_t>((0x67 + n) << 8); }
// Alt with a letter gives the letter key's scan code and no character.
std::uint16_t Alt(char letter);
// A printable character or control character typed as such.
std::uint16_t Char(char c);
}  // namespace key

}  // namespace pc
