/*
 * Draws framed windows over the terminal and manages row 25, which the settings, the menu hint,
 * prompts and errors share. A window keeps the cells, text window and cursor it covers when it
 * opens and gives them back when it closes. Prompts run between BeginPrompt and EndPrompt, which
 * hold off the clock and timer displays and then rebuild the row. Colours are looked up in
 * activeColours_ at each draw, so Init has to run before anything is shown.
 */
#include "core/popups.h"

#include <algorithm>
#include <cctype>

#include "core/patch_data.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"
#include "serial/sound.h"
#include "serial/time_services.h"

namespace vanto {

Popups::Popups(pc::Machine& machine, pc::ScreenKit& kit, TimeServices& time, const SerialDriver& serial,
               const TerminalSettings& settings, ColourSet& activeColours)
    : machine_(machine),
      kit_(kit),
      time_(time),
      serial_(serial),
      settings_(settings),
      activeColours_(activeColours) {}

void Popups::Init() {
  // The display mode as the BIOS keeps it: 7 is the monochrome text mode.
  const bool mono = machine_.memory().Read8(pc::bda::kVideoMode) == 7;
  // The assignment goes through the reference, so it changes the set that the constructor's caller
  // owns.
  activeColours_ = mono ? StoredMonoSet() : StoredColourSet();
}

ColourSet Popups::StoredMono() { return StoredMonoSet(); }

bool Popups::OpenPopup(PopupWindow& w, int x1, int y1, int x2, int y2, std::string_view title) {
  pc::ScreenKit& kit = kit_;
  const pc::Rect rect{x1, y1, x2, y2};
  pc::HeapBlock buffer(machine_.heap(), kBufferBytes);
  // Both refusals come before anything is saved or drawn, so a false return leaves w and the
  // screen as they were.
  if (!buffer || pc::ScreenKit::RectBytes(rect) > kBufferBytes) return false;
  w.savedWindow = kit.window();
  w.savedCursor = kit.SaveCursor();
  w.buffer = std::move(buffer);
  w.rect = rect;
  kit.SaveRect(rect, w.buffer.as<std::uint8_t>());
  const ColourSet& c = activeColours_;
  kit.DrawFrame(rect, c[kWindowFrame], c[kWindowHeader], title);
  // The inside is two columns narrower than the frame: x1 = 10 and x2 = 30 give 19 blanks, for
  // columns 11 to 29.
  const std::string blanks(static_cast<std::size_t>(x2 - x1 - 1), ' ');
  for (int y = y1 + 1; y <= y2 - 1; ++y) kit.WriteAt(blanks, y, x1 + 1, c[kWindowNormal]);
  kit.SetWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  kit.MoveCursor(1, 1);
  w.open = true;
  return true;
}

// Windows that overlap must be closed in the reverse order of opening, since each buffer holds the
// screen as it was at its own opening. A second close does nothing.
void Popups::ClosePopup(PopupWindow& w) {
  if (!w.open) return;
  pc::ScreenKit& kit = kit_;
  kit.SetWindow(w.savedWindow);
  kit.RestoreRect(w.rect, w.buffer.as<std::uint8_t>());
  kit.RestoreCursor(w.savedCursor);
  // Only now may the buffer go, as RestoreRect has just read from it.
  w.buffer.Reset();
  w.open = false;
}

// --- Row 25 -----------------------------------------------------------------------------

std::string Popups::StatusTemplate() {
  // String index 41 is column 42. The hint fills columns 44 to 58, and columns 1 to 40 stay blank
  // for the settings field.
  std::string t(80, ' ');
  t[41] = static_cast<char>(0xB0);
  t.replace(43, 15, "[Home] for Menu");
  t[59] = static_cast<char>(0xB0);
  return t;
}

std::string Popups::SettingsField() const {
  const TerminalSettings& s = settings_;
  std::string f(40, ' ');
  // Columns count from 1 as on the screen. As many characters are replaced as are put in, so the
  // field keeps its length of 40.
  auto put = [&f](int column, std::string_view text) {
    f.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  };
  // The rate is right-aligned in columns 1 to 5, so 2400 becomes " 2400".
  std::string baud = std::to_string(s.baud);
  if (baud.size() < 5) baud.insert(0, 5 - baud.size(), ' ');
  put(1, baud.substr(baud.size() - 5));
  // Parity N, 8 data bits and 1 stop bit show as "N81".
  const char framing[3] = {s.parity, static_cast<char>('0' + s.dataBits % 10),
                           static_cast<char>('0' + s.stopBits % 10)};
  put(7, std::string_view(framing, 3));
  if (s.mask7) put(12, "M7");
  if (s.noise) put(18, "N");
  if (s.dropDtrOnExit) put(20, "D");
  if (s.exitAfterTransfer) put(22, "X");
  put(24, s.fullDuplex ? "FD" : "HD");
  if (s.pictureFlag) put(27, "B");
  put(30, std::string_view(serial_.emulationName).substr(0, 10));
  return f;
}

// Writes columns 1 to 40 only, leaving the hint, the timer and the clock alone.
void Popups::DrawStatusLine() {
  kit_.WriteAt(SettingsField(), 25, 1, activeColours_[kStatusLine]);
}

void Popups::WriteStatusTemplate() {
  kit_.WriteAt(StatusTemplate(), 25, 1, activeColours_[kStatusLine]);
}

// The displays are switched off before the row is blanked, or they could write into the prompt.
// There is one savedCursor_, so prompts cannot be nested.
void Popups::BeginPrompt() {
  savedCursor_ = kit_.SaveCursor();
  time_.showClock = false;
  time_.showTimers = false;
  kit_.WriteAt(std::string(80, ' '), 25, 1, activeColours_[kStatusLine]);
}

// The template blanks the whole row, so the settings have to be drawn after it.
void Popups::EndPrompt() {
  WriteStatusTemplate();
  time_.showClock = true;
  time_.showTimers = true;
  DrawStatusLine();
  kit_.RestoreCursor(savedCursor_);
}

// Esc gives back defaultText, while a line emptied and accepted comes back empty.
std::string Popups::EditPrompt(std::string_view prompt, std::string_view defaultText) {
  BeginPrompt();
  const std::uint8_t status = activeColours_[kStatusLine];
  const int maxLength = 78 - static_cast<int>(prompt.size());
  const pc::EditResult r = kit_.EditLine(prompt, 25, 1, maxLength, status, status,
                                             activeColours_[kNormalText], defaultText);
  EndPrompt();
  return r.escaped ? std::string(defaultText) : r.text;
}

// Waits until one of the allowed characters is typed. Keys are raised to upper case before the
// search, so allowed must hold capitals: typing y matches 'Y'.
char Popups::ChoicePrompt(std::string_view prompt, std::string_view allowed) {
  BeginPrompt();
  pc::ScreenKit& kit = kit_;
  std::string text(prompt);
  text += ' ';
  kit.WriteAt(text, 25, 1, activeColours_[kStatusLine]);
  kit.PlaceCursor(25, static_cast<int>(prompt.size()) + 1);
  char answer = 0;
  for (;;) {
    const std::uint16_t code = kit.ReadKeyCode();
    const char c = static_cast<char>(std::toupper(code & 0xFF));
    // Keys without a character, such as function keys, have a zero low byte and are passed over.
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
  // Padding to 39 covers what SettingsField can fill, since its last item ends at column 39.
  if (text.size() < 39) text.resize(39, ' ');
  kit_.WriteAt(text, 25, 1, activeColours_[kErrorMessages]);
  SoundAlarm(machine_, settings_.noise);
  kit_.Delay(3000);
  DrawStatusLine();
  // A message longer than the settings field ran over the menu hint, which
  // DrawStatusLine leaves alone: the template goes back there, up to the
  // on-line timer (the timer and the clock write their own fields).
  constexpr std::size_t kField = 40, kTimerColumn = 64;
  // A message of 50 characters has columns 41 to 50 put back; one of 70 stops at column 63, just
  // short of the timer.
  const std::size_t end = std::min(text.size(), kTimerColumn - 1);
  if (end > kField)
    kit_.WriteAt(StatusTemplate().substr(kField, end - kField), 25, static_cast<int>(kField) + 1,
                 activeColours_[kStatusLine]);
}

}  // namespace vanto
