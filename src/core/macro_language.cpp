/*
 * Stores macro texts in fixed slots and expands them for sending. ReadMacrosFile writes each line
 * behind a length byte, and SlotText reads it back by that length. Expand decodes the carets first
 * and then resolves the '@' codes in place. A wait leaves a mark byte in the text and an entry in
 * a list, and the two are paired by order alone, so neither may be added without the other.
 */
#include "core/macro_language.h"

#include <algorithm>
#include <cstring>

#include "pc/dos/dos_text_file.h"

namespace vanto::macro {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Blanks and control characters off both ends; returns how many came off
// the front.
std::size_t TrimEnds(std::string& t) {
  std::size_t front = 0;
  while (front < t.size() && Blank(t[front])) ++front;
  t.erase(0, front);
  while (!t.empty() && Blank(t.back())) t.pop_back();
  return front;
}

}  // namespace

int ReadMacrosFile(pc::DosFileSystem& dos, std::string_view name, std::uint8_t* area) {
  pc::DosTextFile file(dos);
  if (const pc::DosError e = file.OpenRead(name)) return e;
  // Zero length bytes make the slots beyond the last line read as empty.
  std::memset(area, 0, kAreaBytes);
  std::string line;
  for (int slot = 0; slot < kSlots && !file.AtEnd(); ++slot) {
    if (file.ReadLine(line, kMaxText) != pc::kDosOk) break;
    std::uint8_t* counted = area + slot * kSlotBytes;
    // kMaxText is 255, the largest count one byte can hold; with that byte in front, a full line
    // fills its 256-byte slot exactly.
    counted[0] = static_cast<std::uint8_t>(line.size());
    std::memcpy(counted + 1, line.data(), line.size());
  }
  return file.Close();
}

std::string SlotText(const std::uint8_t* area, int slot) {
  if (slot < 0 || slot >= kSlots) return {};
  const std::uint8_t* counted = area + slot * kSlotBytes;
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

std::string DecodeCarets(std::string_view text) {
  std::string t(text);
  for (std::size_t p = t.find('^'); p != std::string::npos; p = t.find('^', p)) {
    if (p + 1 < t.size())
      t[p + 1] = static_cast<char>(static_cast<std::uint8_t>(Upper(t[p + 1])) - 64);
    // The decoded character moves to p and the search resumes there. "^M" becomes 77 - 64 = 13,
    // and "^^" becomes the single character 30.
    t.erase(p, 1);
  }
  return t;
}

std::string Expand(std::string_view stored, const Context& context, Waits& waits) {
  waits.chars.clear();
  waits.texts.clear();
  bool shell = false;
  std::string t = DecodeCarets(stored);
  auto cut = [&t] {
    if (t.size() > kMaxText) t.resize(kMaxText);
  };
  cut();

  // Codes are resolved at the first '@' not yet looked at; what a code
  // inserts is looked at again.  An '@' that starts no code stays as it is.
  std::size_t scan = 0;
  for (std::size_t p; (p = t.find('@', scan)) != std::string::npos;) {
    const char code = p + 1 < t.size() ? Upper(t[p + 1]) : 0;
    switch (code) {
      case 'O': {
        // An @O further on is removed as well, but does not make the text a DOS command.
        shell = p == 0;
        t.erase(p, 2);
        const std::size_t front = TrimEnds(t);
        // Trimming the front shifts the text left, so the scan position moves with it: in " a@O" p
        // is 2, one blank goes, and the scan resumes at 1.
        scan = front <= p ? p - front : 0;
        break;
      }
      case 'W': {
        scan = p;
        if (p + 2 >= t.size()) {  // nothing to wait for
          t.erase(p);
          break;
        }
        if (t[p + 2] == '"') {
          t.erase(p, 3);
          const std::size_t close = t.find('"', p);
          // Without a closing quote the rest of the text is the wait text.
          const std::size_t length = (close == std::string::npos ? t.size() : close) - p;
          std::string text = t.substr(p, std::min(length, kMaxWaitText));
          // The whole quoted part goes, even when only its first 80 characters were kept.
          t.erase(p, close == std::string::npos ? length : length + 1);
          if (waits.texts.size() < kMaxWaits) {
            waits.texts.push_back(std::move(text));
            t.insert(p, 1, kWaitTextMark);
          }
        } else {
          const char x = t[p + 2];
          t.erase(p, 3);
          if (waits.chars.size() < kMaxWaits) {
            waits.chars.push_back(x);
            t.insert(p, 1, kWaitCharMark);
          }
        }
        break;
      }
      case 'M': {
        const char which = p + 2 < t.size() ? Upper(t[p + 2]) : 0;
        // "@M" at the very end has no third character to erase. An unknown third letter is removed
        // and inserts nothing.
        t.erase(p, std::min<std::size_t>(3, t.size() - p));
        std::string value;
        if (which == 'C') value = std::to_string(context.port);
        if (which == 'B') value = std::to_string(context.baud);
        if (which == 'P') value.assign(1, context.parity);
        t.insert(p, value);
        cut();
        scan = p;
        break;
      }
      case 'I': {
        t.erase(p, 2);
        if (context.askInsert) t.insert(p, context.askInsert());
        cut();
        scan = p;
        break;
      }
      default:
        scan = p + 1;
        break;
    }
  }
  // Added after the loop, so the prefix is not itself resolved as a code and does not count
  // towards the 255 characters.
  return shell ? std::string(kShellPrefix) + t : t;
}

}  // namespace vanto::macro
