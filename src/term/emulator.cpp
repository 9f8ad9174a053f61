#include "term/emulator.h"

#include "core/app.h"
#include "serial/serial_driver.h"

namespace vanto {

Emulator::Emulator(App& app) : app_(app) {}

void Emulator::InitTerminal() {
  TermLeft = 1;
  TermTop = 1;
  TermRight = 80;
  TermBottom = 24;
  app_.kit.SetWindow(TermLeft, TermTop, TermRight, TermBottom);
  SetColours(7, 0);
}

void Emulator::SelectEmulation(bool on) {
  if (!on) {
    app_.serial->InstallPlainHooks();
    app_.serial->emulationName = "DumbTTY";
  }
}

void Emulator::EmulateChar(std::uint8_t b) { app_.kit.Write(app_.serial->MaskByte(b)); }

void Emulator::EmulateString(std::string_view s) {
  for (char c : s) EmulateChar(static_cast<std::uint8_t>(c));
}

std::uint8_t Emulator::CurrentAttr() const {
  std::uint8_t attr = static_cast<std::uint8_t>((textColour & 15) | ((backColour & 7) << 4));
  if (textColour >= 16) attr |= 0x80;
  return attr;
}

void Emulator::SetColours(std::uint8_t text, std::uint8_t back) {
  textColour = text;
  backColour = back;
  app_.kit.SetTextAttr(CurrentAttr());
}

}  // namespace vanto
