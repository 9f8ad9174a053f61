// The one-line editor behind prompts.
#include <algorithm>
#include <cctype>

#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"

namespace pc {

namespace {
bool IsWordChar(char c) { return c != ' '; }
}  // namespace

// Redraws the field, waits for a key, changes the text, and repeats until Enter or Esc. In the
// switch, `continue` means the key is dealt with, while `break` lets the code go on as a possible
// character.
EditResult ScreenKit::EditLine(std::string_view prompt, int row, int column, int max_length,
                               std::uint8_t prompt_attr, std::uint8_t field_attr,
                               std::uint8_t ctrl_attr, std::string_view initial) {
  max_length = std::max(max_length, 1);
  WriteAt(prompt, row, column, prompt_attr);
  const int field = column + static_cast<int>(prompt.size());
  std::string text(initial.substr(0, static_cast<std::size_t>(max_length)));
  std::size_t pos = text.size();
  bool insert = true;

  for (;;) {
    // The whole field is drawn each time, blanks included, so that deleted characters disappear.
    for (int i = 0; i < max_length; ++i) {
      const auto at = static_cast<std::size_t>(i);
      char c = at < text.size() ? text[at] : ' ';
      std::uint8_t attr = field_attr;
      if (static_cast<unsigned char>(c) < 32) {
        c = static_cast<char>(c + 64);  // ^A shows as A, in its own colour
        attr = ctrl_attr;
      }
      WriteAt(std::string_view(&c, 1), row, field + i, attr);
    }
    // In a full field the position can be one past the last cell; the cursor then stays on the
    // last cell.
    const int cursor = field + static_cast<int>(std::min(pos, static_cast<std::size_t>(max_length - 1)));
    cursor_row_ = row;
    cursor_column_ = std::clamp(cursor, 1, columns_);
    SyncCursor();

    const std::uint16_t code = ReadKeyCode();
    const auto ch = static_cast<std::uint8_t>(code & 0xFF);
    switch (code) {
      case key::kEnter:
        return {text, false};
      case key::kEsc:
        // Esc gives back the initial text uncut, even when it was longer than the field.
        return {std::string(initial), true};
      case key::kBackspace:
        if (pos > 0) text.erase(--pos, 1);
        continue;
      case key::kDel:
        if (pos < text.size()) text.erase(pos, 1);
        continue;
      case key::kLeft:
        if (pos > 0) --pos;
        continue;
      case key::kRight:
        if (pos < text.size()) ++pos;
        continue;
      case key::kHome:
        pos = 0;
        continue;
      case key::kEnd:
        pos = text.size();
        continue;
      case key::kIns:
        insert = !insert;
        continue;
      // Skips the blanks to the left, then the word, and so stops at the word's first character.
      case key::kCtrlLeft:
        while (pos > 0 && !IsWordChar(text[pos - 1])) --pos;
        while (pos > 0 && IsWordChar(text[pos - 1])) --pos;
        continue;
      case key::kCtrlRight:
        while (pos < text.size() && IsWordChar(text[pos])) ++pos;
        while (pos < text.size() && !IsWordChar(text[pos])) ++pos;
        continue;
      default:
        break;
    }
    if (ch == 25) {  // Ctrl-Y empties the field
      text.clear();
      pos = 0;
      continue;
    }
    // Keys without a character are ignored, as are these control characters when they come with
    // other scan codes.
    if (ch == 0 || ch == 13 || ch == 27 || ch == 8) continue;
    // At the end of the text, overtyping has nothing to replace, so it adds too. The length limit
    // matters only when the text grows.
    if (insert || pos >= text.size()) {
      if (static_cast<int>(text.size()) >= max_length) continue;
      text.insert(pos, 1, static_cast<char>(ch));
    } else {
      text[pos] = static_cast<char>(ch);
    }
    ++pos;
  }
}

}  // namespace pc
