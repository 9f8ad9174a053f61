#include "core/macros.h"

#include "core/app.h"
#include "core/popups.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"

namespace vanto {

namespace {

constexpr std::uint16_t kNotEnoughMemory = 8;  // the DOS code
constexpr std::uint8_t kCr = 13;

}  // namespace

Macros::Macros(App& app) : app_(app) {}

int Macros::LoadMacros(const std::string& fileName) {
  if (!app_.macroArea) return kNotEnoughMemory;
  return macro::ReadMacrosFile(app_.machine.dos(), fileName, app_.macroArea.as<std::uint8_t>());
}

std::string Macros::SlotText(int slot) const {
  if (!app_.macroArea) return {};
  return macro::SlotText(app_.macroArea.as<const std::uint8_t>(), slot);
}

std::string Macros::ExpandMacro(std::string_view stored) {
  const TerminalSettings& s = app_.settings;
  macro::Context context{s.port, s.baud, s.parity,
                         [this] { return app_.popups->EditPrompt("Macro insert: ", ""); }};
  macro::Waits waits;
  std::string expanded = macro::Expand(stored, context, waits);
  waitChars = std::move(waits.chars);
  waitStrings = std::move(waits.texts);
  return expanded;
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
    if (b == macro::kWaitCharMark && nextChar < chars.size()) {
      if (!WaitForChar(chars[nextChar++])) return;
    } else if (b == macro::kWaitTextMark && nextText < texts.size()) {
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
  // Steps of a millisecond, each with a pass of the loop.
  for (int step = 0; step < kPauseSteps; ++step) {
    app_.kit.Delay(1);
    app_.MainLoopPass();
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
