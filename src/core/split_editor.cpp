// The typing-row editor of split mode: one line with cursor movement,
// insert and overwrite, word deletion and word wrap, while received bytes
// go on being shown above it, one per pass.
#include <string>

#include "core/app.h"
#include "core/split_screen.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"

namespace vanto {

namespace {

constexpr std::uint8_t kCtrlD = 4, kBs = 8, kEnter = 13, kCtrlQ = 17, kCtrlR = 18, kCtrlS = 19,
                       kCtrlT = 20, kCtrlV = 22, kCtrlY = 25, kEsc = 27;
constexpr std::uint8_t kScanHome = 0x47, kScanLeft = 0x4B, kScanRight = 0x4D, kScanEnd = 0x4F,
                       kScanIns = 0x52, kScanDel = 0x53;
constexpr int kQuoteMarkColumn = 79;

bool IsWordSeparator(char c) { return c == ' ' || c == ',' || c == '-'; }

}  // namespace

struct SplitScreen::EditState {
  std::string& line;
  std::string entry;      // the line as it was on entry, for ^R
  std::size_t position;   // 1 = first character, size() + 1 = after the end
  int row;
  std::uint8_t attr;
};

void SplitScreen::EditSplitLine(std::string& line, std::string& carryText, std::uint16_t& key,
                                int row, std::uint8_t attr) {
  pc::ScreenKit& kit = app_.kit;
  terminalCursor = kit.SaveCursor();
  kit.WriteAt(std::string(80, ' '), row, 1, attr);
  line = carryText;
  carryText.clear();
  EditState e{line, line, line.size() + 1, row, attr};
  ShowCursorShape();
  ShowLine(e);

  for (bool finished = false; !finished;) {
    bool busy = app_.serial->ByteAvailable();
    if (app_.hooks.idleHook) app_.hooks.idleHook();
    if (kit.window() != kOutputWindow) {
      // The byte brought something (a picture) that reset the window.
      ReclaimOutputWindow();
      ShowLine(e);
    }
    if (kit.KeyWaiting()) {
      key = kit.ReadKeyCode();
      finished = EditKey(e, key);
      ShowLine(e);
      busy = true;
    }
    if (!finished && wordWrap && line.size() > wrapColumn) {
      WrapLine(line, carryText);
      e.position = std::min(e.position, line.size() + 1);
      // The caller tells a wrap by its printable key; a line carried over
      // too long may wrap before anything is typed.
      if ((key & 0xFF) < 32) key = ' ';
      finished = true;
    }
    if (!busy && !finished) app_.machine.Yield();
  }
  ShowLine(e);
  kit.RestoreCursor(terminalCursor);
}

bool SplitScreen::EditKey(EditState& e, std::uint16_t key) {
  std::string& line = e.line;
  const auto ch = static_cast<std::uint8_t>(key & 0xFF);
  const auto scan = static_cast<std::uint8_t>(key >> 8);
  if (ch == 0) {
    switch (scan) {
      case kScanHome: e.position = 1; return false;
      case kScanEnd: e.position = line.size() + 1; return false;
      case kScanLeft: if (e.position > 1) --e.position; return false;
      case kScanRight: if (e.position <= line.size()) ++e.position; return false;
      case kScanIns: insertMode = !insertMode; ShowCursorShape(); return false;
      case kScanDel: if (e.position <= line.size()) line.erase(e.position - 1, 1); return false;
      default: return true;  // a command key: the caller runs it
    }
  }
  switch (ch) {
    case kCtrlS: if (e.position > 1) --e.position; return false;
    case kCtrlD: if (e.position <= line.size()) ++e.position; return false;
    case kCtrlV: insertMode = !insertMode; ShowCursorShape(); return false;
    case kBs:
      if (e.position > 1) {
        --e.position;
        line.erase(e.position - 1, 1);
      }
      return false;
    case kCtrlT: {
      // The word at the position: leading blanks, the word, the blanks after.
      const std::size_t i = e.position - 1;
      while (i < line.size() && line[i] == ' ') line.erase(i, 1);
      while (i < line.size() && line[i] != ' ') line.erase(i, 1);
      while (i < line.size() && line[i] == ' ') line.erase(i, 1);
      return false;
    }
    case kCtrlY: line.clear(); e.position = 1; return false;
    case kCtrlR: line = e.entry; e.position = line.size() + 1; return false;
    case kCtrlQ: QuoteCommand(e); return false;
    case kEnter: return true;
    case kEsc: line.clear(); e.position = 1; return true;
    default: break;
  }
  if (ch < 32) return false;
  if (line.size() < kMaxLine) {
    const char c = static_cast<char>(ch);
    if (e.position > line.size())
      line.push_back(c);
    else if (insertMode)
      line.insert(e.position - 1, 1, c);
    else
      line[e.position - 1] = c;
    ++e.position;
  }
  return false;
}

void SplitScreen::QuoteCommand(EditState& e) {
  pc::ScreenKit& kit = app_.kit;
  // A solid block: text and background both the line's text colour.
  const std::uint8_t low = e.attr & 0x0F;
  kit.WriteAt("^Q", e.row, kQuoteMarkColumn, static_cast<std::uint8_t>((low << 4) | low));
  const std::uint16_t next = kit.ReadKeyCode();
  kit.WriteAt("  ", e.row, kQuoteMarkColumn, e.attr);
  auto letter = static_cast<std::uint8_t>(next & 0xFF);
  if (letter >= 1 && letter <= 31) letter = static_cast<std::uint8_t>(letter + 64);
  switch (letter) {
    case 'S': case 's': e.position = 1; break;
    case 'D': case 'd': e.position = e.line.size() + 1; break;
    case 'Y': case 'y': e.line.erase(e.position - 1); break;
    default: break;
  }
}

void SplitScreen::ShowLine(const EditState& e) {
  app_.kit.WriteAt(pc::PadRight(e.line, 80), e.row, 1, e.attr);
  app_.kit.PlaceCursor(e.row, static_cast<int>(e.position));
}

void SplitScreen::ShowCursorShape() {
  pc::ScreenKit& kit = app_.kit;
  if (!insertMode) {
    kit.NormalCursor();
  } else if (kit.mono()) {
    kit.SetCursorShape(0x07, 0x0D);  // the lower half of the cell
  } else {
    kit.SetCursorShape(0x04, 0x07);
  }
}

void SplitScreen::WrapLine(std::string& line, std::string& carryText) const {
  const std::string whole = line;
  const std::string carried = carryText;
  do {
    carryText.insert(carryText.begin(), line.back());
    line.pop_back();
  } while (!line.empty() && !IsWordSeparator(line.back()));
  if (line.empty()) {
    // No word boundary to break at: break at the wrap column instead, or
    // the whole line would come back and wrap again for ever.
    line = whole.substr(0, wrapColumn);
    carryText = whole.substr(wrapColumn) + carried;
  }
}

}  // namespace vanto
