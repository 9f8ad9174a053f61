// The macros file and the macro language on their own, apart from the
// running terminal: reading the file into the slots, the caret codes, and
// the expansion of a stored text with its wait lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_file_system.h"

namespace vanto::macro {

inline constexpr int kSlots = 40;
inline constexpr std::size_t kSlotBytes = 256;  // a length byte and the text
inline constexpr std::size_t kAreaBytes = kSlots * kSlotBytes;
inline constexpr std::size_t kMaxText = 255;
inline constexpr std::size_t kMaxWaits = 10;
inline constexpr std::size_t kMaxWaitText = 80;
// In an expanded text these bytes stand for the next wait of each kind.
inline constexpr char kWaitCharMark = static_cast<char>(255);
inline constexpr char kWaitTextMark = static_cast<char>(254);
inline constexpr std::string_view kShellPrefix = "@O ";

// Reads the text file `name` into the 40 slots of `area` (kAreaBytes):
// line n into slot n - 1, cut at 255 characters.  0 or the DOS error code;
// when the file cannot be opened `area` is left as it was.
int ReadMacrosFile(pc::DosFileSystem& dos, std::string_view name, std::uint8_t* area);
std::string SlotText(const std::uint8_t* area, int slot);

// ^x becomes (upper-case x) - 64; a final '^' is dropped.
std::string DecodeCarets(std::string_view text);

struct Waits {
  std::vector<char> chars;
  std::vector<std::string> texts;
};

// What the codes take from outside: the port settings for @M, and the
// text the user types for @I.
struct Context {
  int port = 1;
  std::uint16_t baud = 0;
  char parity = 'N';
  std::function<std::string()> askInsert;
};

// The stored text with its codes resolved, at most 255 characters (a DOS
// command behind "@O ").  `waits` gets the waits in the order of their
// codes; at most ten of each kind, further ones are dropped.
std::string Expand(std::string_view stored, const Context& context, Waits& waits);

}  // namespace vanto::macro
