#include "core/macros.h"

#include <algorithm>
#include <cstring>

#include "core/app.h"
#include "core/popups.h"
#include "pc/dos/dos_text_file.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"

namespace vanto {

namespace {

constexpr std::uint16_t kNotEnoughMemory = 8;  // the DOS code
constexpr std::uint8_t kCr = 13;
// A pause lasts at most 9 timer ticks of 1/18.2 s (about half a second);
// the day counter wraps at midnight.
constexpr std::uint32_t kPauseTicks = 9;
constexpr std::uint32_t kTicksPerDay = 0x1800B0;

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

Macros::Macros(App& app) : app_(app) {}

int Macros::LoadMacros(const std::string& fileName) {
  pc::DosTextFile file(app_.machine.dos());
  if (const pc::DosError e = file.OpenRead(fileName)) return e;
  if (!app_.macroArea) return kNotEnoughMemory;
  auto* area = app_.macroArea.as<std::uint8_t>();
  std::memset(area, 0, kSlots * kSlotBytes);
  std::string line;
  for (int slot = 0; slot < kSlots && !file.AtEnd(); ++slot) {
    if (file.ReadLine(line, kMaxText) != pc::kDosOk) break;
    std::uint8_t* counted = area + slot * kSlotBytes;
    counted[0] = static_cast<std::uint8_t>(line.size());
    std::memcpy(counted + 1, line.data(), line.size());
  }
  return file.Close();
}

std::string Macros::SlotText(int slot) const {
  if (slot < 0 || slot >= kSlots || !app_.macroArea) return {};
  const auto* counted = app_.macroArea.as<const std::uint8_t>() + slot * kSlotBytes;
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

std::string Macros::DecodeCarets(std::string_view text) {
  std::string t(text);
  for (std::size_t p = t.find('^'); p != std::string::npos; p = t.find('^', p)) {
    if (p + 1 < t.size())
      t[p + 1] = static_cast<char>(static_cast<std::uint8_t>(Upper(t[p + 1])) - 64);
    t.erase(p, 1);
  }
  return t;
}

std::string Macros::ExpandMacro(std::string_view stored) {
  waitChars.clear();
  waitStrings.clear();
  bool shell = false;
  std::string t = DecodeCarets(stored);
  auto cut = [&t] {
    if (t.size() > kMaxText) t.resize(kMaxText);
  };

  // Codes are resolved at the first '@' not yet looked at; what a code
  // inserts is looked at again.  An '@' that starts no code stays as it is.
  std::size_t scan = 0;
  for (std::size_t p; (p = t.find('@', scan)) != std::string::npos;) {
    const char code = p + 1 < t.size() ? Upper(t[p + 1]) : 0;
    switch (code) {
      case 'O': {
        shell = p == 0;
        t.erase(p, 2);
        const std::size_t front = TrimEnds(t);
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
          const std::size_t length = (close == std::string::npos ? t.size() : close) - p;
          std::string text = t.substr(p, std::min(length, kMaxWaitText));
          t.erase(p, close == std::string::npos ? length : length + 1);
          if (waitStrings.size() < kMaxWaits) {
            waitStrings.push_back(std::move(text));
            t.insert(p, 1, kWaitTextMark);
          }
        } else {
          const char x = t[p + 2];
          t.erase(p, 3);
          if (waitChars.size() < kMaxWaits) {
            waitChars.push_back(x);
            t.insert(p, 1, kWaitCharMark);
          }
        }
        break;
      }
      case 'M': {
        const char which = p + 2 < t.size() ? Upper(t[p + 2]) : 0;
        t.erase(p, std::min<std::size_t>(3, t.size() - p));
        const TerminalSettings& s = app_.settings;
        std::string value;
        if (which == 'C') value = std::to_string(s.port);
        if (which == 'B') value = std::to_string(s.baud);
        if (which == 'P') value.assign(1, s.parity);
        t.insert(p, value);
        cut();
        scan = p;
        break;
      }
      case 'I': {
        t.erase(p, 2);
        t.insert(p, app_.popups->EditPrompt("Macro insert: ", ""));
        cut();
        scan = p;
        break;
      }
      default:
        scan = p + 1;
        break;
    }
  }
  return shell ? std::string(kShellPrefix) + t : t;
}

void Macros::SendMacro(std::string_view expanded) {
  if (expanded.empty()) return;
  // Own copies: a macro key pressed while this one waits expands anew.
  const std::string text(expanded);
  const std::vector<char> chars = waitChars;
  const std::vector<std::string> texts = waitStrings;
  std::size_t nextChar = 0, nextText = 0;
  app_.macroAbort = false;

  SerialDriver& serial = *app_.serial;
  for (const char b : text) {
    // A mark byte with no wait left for it came with the text: send it.
    if (b == kWaitCharMark && nextChar < chars.size()) {
      if (!WaitForChar(chars[nextChar++])) return;
    } else if (b == kWaitTextMark && nextText < texts.size()) {
      if (!WaitForText(texts[nextText++])) return;
    } else if (b == '~') {
      Pause();
    } else if (b == '|') {
      serial.SendByte(kCr);
    } else {
      serial.SendByte(static_cast<std::uint8_t>(b));
    }
  }
}

void Macros::Pause() {
  // Steps of a millisecond, each with a pass of the loop.  A pass may rest
  // until the next tick when it finds nothing to do, so the pause also ends
  // once the day counter says its time is up.
  pc::Machine& m = app_.machine;
  const std::uint32_t start = m.TickCount();
  for (int step = 0; step < kPauseSteps; ++step) {
    app_.kit.Delay(1);
    app_.MainLoopPass();
    std::uint32_t now = m.TickCount();
    if (now < start) now += kTicksPerDay;  // past midnight
    if (now - start >= kPauseTicks) break;
  }
}

bool Macros::WaitForChar(char c) {
  app_.lastReceived = 0;
  for (;;) {
    app_.MainLoopPass();
    if (app_.lastReceived == static_cast<std::uint8_t>(c)) return true;
    if (app_.macroAbort) return false;
  }
}

bool Macros::WaitForText(const std::string& text) {
  app_.waitText = text;
  app_.receivedTail.clear();
  app_.lastReceived = 0;
  for (;;) {
    app_.MainLoopPass();
    // A macro run from a key meanwhile may have waited for a text of its own.
    app_.waitText = text;
    if (app_.receivedTail.find(text) != std::string::npos) return true;
    if (app_.macroAbort) return false;
  }
}

}  // namespace vanto
