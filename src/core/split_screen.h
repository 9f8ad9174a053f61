// Split-screen (conference) mode: received text keeps scrolling in rows 1
// to 23 while the user composes a whole line on row 24, which is sent only
// when it is complete.
#pragma once

#include <cstdint>
#include <string>

#include "pc/kit/screen_kit.h"

namespace vanto {

struct App;

class SplitScreen {
 public:
  static constexpr int kTypingRow = 24;
  static constexpr std::uint8_t kTypingAttr = 31;  // white on blue
  static constexpr std::size_t kMaxLine = 79;
  // Rows 1 to 23: the terminal's text window while split mode runs.
  static constexpr pc::Rect kOutputWindow{1, 1, 80, kTypingRow - 1};

  explicit SplitScreen(App& app);
  void Init();
  // Alt-S: runs split mode until Alt-S again.
  void Run() { SplitScreenMode(); }
  void SplitScreenMode();
  // Edits one line on `row` in `attr`, starting from `carryText`.  Returns
  // when the line is finished (Enter, or Esc with the line emptied), when a
  // command key is pressed (left in `key`), or when word wrap breaks the
  // line (then `key` holds a printable character and `carryText` the text
  // that starts the next line).
  void EditSplitLine(std::string& line, std::string& carryText, std::uint16_t& key, int row,
                     std::uint8_t attr);
  void EndSplitScreen();
  bool active() const { return active_; }

  // Kept from one use of split mode to the next.
  bool wordWrap = true;
  std::size_t wrapColumn = 68;
  bool insertMode = true;

  // The two cursors swapped around each received byte.
  pc::CursorState typingCursor;
  pc::CursorState terminalCursor;

 private:
  struct EditState;
  // Acts on one key; true when it finishes the line.
  bool EditKey(EditState& e, std::uint16_t key);
  void QuoteCommand(EditState& e);
  void ShowLine(const EditState& e);
  void ShowCursorShape();
  // Breaks a line longer than wrapColumn: the word that did not fit goes to
  // the front of carryText.
  void WrapLine(std::string& line, std::string& carryText) const;
  // Puts back rows 1 to 23 as the text window after a command or a picture
  // reset it, with the terminal cursor kept off the typing row.
  void ReclaimOutputWindow();

  App& app_;
  bool active_ = false;
};

}  // namespace vanto
