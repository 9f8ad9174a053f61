#include "core/popups.h"

#include <cctype>

#include "core/app.h"
#include "core/patch_data.h"
#include "serial/sound.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"
#include "serial/time_services.h"

namespace vanto {

Popups::Popups(App& app) : app_(app) {}

void Popups::Init() {
  // The display mode as the BIOS keeps it: 7 is the monochrome text mode.
  const bool mono = app_.machine.memory().Read8(pc::bda::kVideoMode) == 7;
  app_.activeColours = mono ? StoredMonoSet() : StoredColourSet();
}

ColourSet Popups::StoredMono() { return StoredMonoSet(); }

bool Popups::OpenPopup(PopupWindow& w, int x1, int y1, int x2, int y2, std::string_view title) {
  pc::ScreenKit& kit = app_.kit;
  const pc::Rect rect{x1, y1, x2, y2};
  pc::HeapBlock buffer(app_.machine.heap(), kBufferBytes);
  if (!buffer || pc::ScreenKit::RectBytes(rect) > kBufferBytes) return false;
  w.savedWindow = kit.window();
  w.savedCursor = kit.SaveCursor();
  w.buffer = std::move(buffer);
  w.rect = rect;
  kit.SaveRect(rect, w.buffer.as<std::uint8_t>());
  const ColourSet& c = app_.activeColours;
  kit.DrawFrame(rect, c[kWindowFrame], c[kWindowHeader], title);
  const std::string blanks(static_cast<std::size_t>(x2 - x1 - 1), ' ');
  for (int y = y1 + 1; y <= y2 - 1; ++y) kit.WriteAt(blanks, y, x1 + 1, c[kWindowNormal]);
  kit.SetWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  kit.MoveCursor(1, 1);
  w.open = true;
  return true;
}

void Popups::ClosePopup(PopupWindow& w) {
  if (!w.open) return;
  pc::ScreenKit& kit = app_.kit;
  kit.SetWindow(w.savedWindow);
  kit.RestoreRect(w.rect, w.buffer.as<std::uint8_t>());
  kit.RestoreCursor(w.savedCursor);
  w.buffer.Reset();
  w.open = false;
}

// --- Row 25 -----------------------------------------------------------------------------

std::string Popups::StatusTemplate() {
  std::string t(80, ' ');
  t[41] = static_cast<char>(0xB0);
  t.replace(43, 15, "[Home] for Menu");
  t[59] = static_cast<char>(0xB0);
  return t;
}

std::string Popups::SettingsField() const {
  const TerminalSettings& s = app_.settings;
  std::string f(40, ' ');
  auto put = [&f](int column, std::string_view text) {
    f.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  };
  std::string baud = std::to_string(s.baud);
  if (baud.size() < 5) baud.insert(0, 5 - baud.size(), ' ');
  put(1, baud.substr(baud.size() - 5));
  const char framing[3] = {s.parity, static_cast<char>('0' + s.dataBits % 10),
                           static_cast<char>('0' + s.stopBits % 10)};
  put(7, std::string_view(framing, 3));
  if (s.mask7) put(12, "M7");
  if (s.noise) put(18, "N");
  if (s.dropDtrOnExit) put(20, "D");
  if (s.exitAfterTransfer) put(22, "X");
  put(24, s.fullDuplex ? "FD" : "HD");
  if (s.pictureFlag) put(27, "B");
  put(30, std::string_view(app_.serial->emulationName).substr(0, 10));
  return f;
}

void Popups::DrawStatusLine() {
  app_.kit.WriteAt(SettingsField(), 25, 1, app_.activeColours[kStatusLine]);
}

void Popups::WriteStatusTemplate() {
  app_.kit.WriteAt(StatusTemplate(), 25, 1, app_.activeColours[kStatusLine]);
}

void Popups::BeginPrompt() {
  savedCursor_ = app_.kit.SaveCursor();
  app_.time->showClock = false;
  app_.time->showTimers = false;
  app_.kit.WriteAt(std::string(80, ' '), 25, 1, app_.activeColours[kStatusLine]);
}

void Popups::EndPrompt() {
  WriteStatusTemplate();
  app_.time->showClock = true;
  app_.time->showTimers = true;
  DrawStatusLine();
  app_.kit.RestoreCursor(savedCursor_);
}

std::string Popups::EditPrompt(std::string_view prompt, std::string_view defaultText) {
  BeginPrompt();
  const std::uint8_t status = app_.activeColours[kStatusLine];
  const int maxLength = 78 - static_cast<int>(prompt.size());
  const pc::EditResult r = app_.kit.EditLine(prompt, 25, 1, maxLength, status, status,
                                             app_.activeColours[kNormalText], defaultText);
  EndPrompt();
  return r.escaped ? std::string(defaultText) : r.text;
}

char Popups::ChoicePrompt(std::string_view prompt, std::string_view allowed) {
  BeginPrompt();
  pc::ScreenKit& kit = app_.kit;
  std::string text(prompt);
  text += ' ';
  kit.WriteAt(text, 25, 1, app_.activeColours[kStatusLine]);
  kit.PlaceCursor(25, static_cast<int>(prompt.size()) + 1);
  char answer = 0;
  for (;;) {
    const std::uint16_t code = kit.ReadKeyCode();
    const char c = static_cast<char>(std::toupper(code & 0xFF));
    if (c != 0 && allowed.find(c) != std::string_view::npos) {
      answer = c;
      break;
    }
  }
  EndPrompt();
  return answer;
}

void Popups::ShowStatusError(std::string_view message) {
  std::string text(message);
  if (text.size() < 39) text.resize(39, ' ');
  app_.kit.WriteAt(text, 25, 1, app_.activeColours[kErrorMessages]);
  SoundAlarm(app_.machine, app_.settings.noise);
  app_.kit.Delay(3000);
  DrawStatusLine();
}

}  // namespace vanto
