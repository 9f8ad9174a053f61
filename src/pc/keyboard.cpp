/*
 * Keeps the queue of waiting keystrokes as a ring of 16-bit codes in the machine's own memory, and
 * builds such codes from characters. Head and tail are offsets stored in that memory and read
 * afresh by each call, so anything else that writes those words changes the queue too. Codes are
 * added at the tail and read at the head; equal offsets mean empty. The functions at the end touch
 * no queue: they turn a character into a code by table lookup.
 */
#include "pc/keyboard.h"

#include <cctype>

namespace pc {

namespace {
// Head and tail count from this address, so offset 0x1E is the word at 0x41E.
constexpr std::uint32_t kBase = 0x400;
// The end is exclusive: 32 bytes make 16 slots, of which 15 can be filled.
constexpr std::uint16_t kStart = 0x1E, kEnd = 0x3E;
}  // namespace

BiosKeyboard::BiosKeyboard(Memory& memory) : mem_(memory) {
  // The bounds are published in memory, but Next and Prev wrap by the constants, so rewriting
  // these two words does not move the ring.
  mem_.Write16(bda::kKbdBufferStart, kStart);
  mem_.Write16(bda::kKbdBufferEnd, kEnd);
  Clear();
}

void BiosKeyboard::Clear() {
  mem_.Write16(bda::kKbdHead, kStart);
  mem_.Write16(bda::kKbdTail, kStart);
}

// Wraps after the last slot: 0x3C leads to 0x1E.
std::uint16_t BiosKeyboard::Next(std::uint16_t offset) const {
  offset = static_cast<std::uint16_t>(offset + 2);
  return offset >= kEnd ? kStart : offset;
}

std::uint16_t BiosKeyboard::Prev(std::uint16_t offset) const {
  return offset == kStart ? static_cast<std::uint16_t>(kEnd - 2)
                          : static_cast<std::uint16_t>(offset - 2);
}

bool BiosKeyboard::empty() const { return mem_.Read16(bda::kKbdHead) == mem_.Read16(bda::kKbdTail); }

// One slot stays unused, since filling it would make tail equal head, which reads as empty.
bool BiosKeyboard::full() const {
  return Next(mem_.Read16(bda::kKbdTail)) == mem_.Read16(bda::kKbdHead);
}

bool BiosKeyboard::Push(std::uint16_t code) {
  if (full()) return false;
  const std::uint16_t tail = mem_.Read16(bda::kKbdTail);
  mem_.Write16(kBase + tail, code);
  mem_.Write16(bda::kKbdTail, Next(tail));
  return true;
}

// Steps the head back, so this code is the next one read, ahead of those already waiting.
bool BiosKeyboard::PushFront(std::uint16_t code) {
  if (full()) return false;
  const std::uint16_t head = Prev(mem_.Read16(bda::kKbdHead));
  mem_.Write16(kBase + head, code);
  mem_.Write16(bda::kKbdHead, head);
  return true;
}

std::optional<std::uint16_t> BiosKeyboard::Peek() const {
  if (empty()) return std::nullopt;
  return mem_.Read16(kBase + mem_.Read16(bda::kKbdHead));
}

std::optional<std::uint16_t> BiosKeyboard::Read() {
  if (empty()) return std::nullopt;
  const std::uint16_t head = mem_.Read16(bda::kKbdHead);
  const std::uint16_t code = mem_.Read16(kBase + head);
  mem_.Write16(bda::kKbdHead, Next(head));
  return code;
}

// Takes the oldest code that `wanted` accepts, wherever it stands, and keeps the others in order.
std::optional<std::uint16_t> BiosKeyboard::TakeFirst(bool (*wanted)(std::uint16_t code)) {
  const std::uint16_t tail = mem_.Read16(bda::kKbdTail);
  for (std::uint16_t at = mem_.Read16(bda::kKbdHead); at != tail; at = Next(at)) {
    const std::uint16_t code = mem_.Read16(kBase + at);
    if (!wanted(code)) continue;
    // The keys behind it move up one place.
    for (std::uint16_t to = at, from = Next(at); from != tail; to = from, from = Next(from))
      mem_.Write16(kBase + to, mem_.Read16(kBase + from));
    // With codes at 0x3C and 0x1E and the tail at 0x20, taking the first copies the second to 0x3C
    // and leaves the tail at 0x1E.
    mem_.Write16(bda::kKbdTail, Prev(tail));
    return code;
  }
  return std::nullopt;
}

namespace key {

namespace {
// Scan codes of the letter keys A..Z on the PC keyboard.
constexpr std::uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Scan codes of the keys that produce the printable ASCII characters 32..126.
constexpr std::uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34,
    0x35, 0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D,
    0x34, 0x35, 0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26,
    0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A,
    0x2B, 0x1B, 0x07, 0x0C, 0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24,
    0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15,
    0x2C, 0x1A, 0x2B, 0x1B, 0x29};
}  // namespace

// The low byte stays zero: 'a' and 'A' both give 0x1E00. Anything but a letter gives 0.
std::uint16_t Alt(char letter) {
  const int c = std::toupper(static_cast<unsigned char>(letter));
  if (c < 'A' || c > 'Z') return 0;
  return static_cast<std::uint16_t>(kLetterScan[c - 'A'] << 8);
}

std::uint16_t Char(char c) {
  const auto u = static_cast<unsigned char>(c);
  switch (u) {
    case 13: return kEnter;
    case 27: return kEsc;
    case 8: return kBackspace;
    case 9: return kTab;
    default: break;
  }
  if (u >= 1 && u <= 26) return Code(kLetterScan[u - 1], u);  // Ctrl-letter
  if (u >= 32 && u <= 126) return Code(kAsciiScan[u - 32], u);
  return Code(0, u);  // Alt-keypad characters carry no scan code
}

}  // namespace key

}  // namespace pc

