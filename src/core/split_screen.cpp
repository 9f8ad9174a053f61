// Split mode itself: claiming row 24 for typing, acting on the key that
// ended each line, and giving the row back to the terminal.
#include "core/split_screen.h"

#include "core/app.h"
#include "core/commands.h"
#include "serial/serial_driver.h"
#include "term/emulator.h"

namespace vanto {

namespace {
constexpr std::uint8_t kScanAltW = 0x11, kScanAltS = 0x1F;
constexpr std::uint8_t kEnter = 13;

// F1 to F10 and their Shift, Ctrl and Alt forms: macro keys in terminal
// mode, which split mode does not offer.
bool IsFunctionKey(std::uint8_t scan) {
  return (scan >= 0x3B && scan <= 0x44) || (scan >= 0x54 && scan <= 0x71);
}
}  // namespace

SplitScreen::SplitScreen(App& app) : app_(app) {}

void SplitScreen::Init() {
  wordWrap = true;
  wrapColumn = 68;
  insertMode = true;
  active_ = false;
}

void SplitScreen::SplitScreenMode() {
  pc::ScreenKit& kit = app_.kit;
  // Row 24 must be free: output that reached it moves up one row.
  terminalCursor = kit.SaveCursor();
  if (terminalCursor.row >= kTypingRow) {
    kit.Write("\n");
    kit.MoveCursor(terminalCursor.column, kTypingRow - 1);
  }
  terminalCursor = kit.SaveCursor();
  kit.SetWindow(kOutputWindow);
  kit.RestoreCursor(terminalCursor);
  active_ = true;

  std::string line;
  std::string carryText;
  for (;;) {
    std::uint16_t key = 0;
    EditSplitLine(line, carryText, key, kTypingRow, kTypingAttr);
    const auto ch = static_cast<std::uint8_t>(key & 0xFF);
    const auto scan = static_cast<std::uint8_t>(key >> 8);
    if (ch == 0) {
      if (scan == kScanAltS) {
        EndSplitScreen();
        return;
      }
      // Every other command key comes back to the same half-typed line.
      carryText = line;
      if (scan == kScanAltW) {
        wordWrap = !wordWrap;
      } else if (!IsFunctionKey(scan)) {
        app_.commands->HandleKey(key);
        terminalCursor = kit.SaveCursor();
        if (kit.window() != kOutputWindow) ReclaimOutputWindow();
      }
    } else if (ch == kEnter) {
      app_.serial->SendMacroString(line + "\r");
    } else if (ch >= 32) {
      // Word wrap ended the line: the rest follows on the next one.
      app_.serial->SendMacroString(line + "...\r");
    }
    // Esc and other control characters send nothing.
  }
}

void SplitScreen::ReclaimOutputWindow() {
  pc::ScreenKit& kit = app_.kit;
  kit.SetWindow(kOutputWindow);
  if (terminalCursor.row > kOutputWindow.y2) {
    kit.ScrollUp();
    terminalCursor.row = kOutputWindow.y2;
  }
  kit.RestoreCursor(terminalCursor);
}

void SplitScreen::EndSplitScreen() {
  pc::ScreenKit& kit = app_.kit;
  const Emulator& e = *app_.emulator;
  kit.SetWindow(e.termWindow);
  kit.RestoreCursor(terminalCursor);
  kit.NormalCursor();
  const auto attr = static_cast<std::uint8_t>(((e.backColour & 0x0F) << 4) | (e.textColour & 0x0F));
  kit.WriteAt(std::string(80, ' '), kTypingRow, 1, attr);
  active_ = false;
}

}  // namespace vanto
