/*
 * Puts a command's output on the screen or into a sink, and turns BIOS key codes into edited lines
 * and answers. Write follows the redirection; Show bypasses it, so prompts and ^C stay visible.
 * CheckBreak, WaitForKey and AskYesNo throw Break on Ctrl-C, and whoever runs a command has to
 * catch it, while ReadLine deals with Ctrl-C itself and returns an empty line. ReadInputLine falls
 * back on ReadLine when no source is set.
 */
#include "pc/command/console.h"

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc::command {

namespace {
constexpr std::uint8_t kAttr = 0x07;
constexpr std::uint16_t kCtrlBreak = 0x0000;
constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kCtrlS = 0x13;
constexpr char kCtrlZ = 0x1A;
}  // namespace

Console::Console(Machine& machine) : machine_(machine), kit_(machine) { kit_.SetTextAttr(kAttr); }

void Console::WriteOnScreen(std::string_view text) {
  for (char c : text) {
    if (c == '\t') {
      // Columns count from 1, so the stops are 1, 9, 17 and so on. A tab at column 3 writes six
      // blanks; one at column 9 writes eight, because the loop moves at least once.
      do kit_.Write(' ');
      while ((kit_.CursorColumn() - 1) % 8 != 0);
    } else {
      kit_.Write(static_cast<std::uint8_t>(c));
    }
  }
}

void Console::Write(std::string_view text) {
  if (output_) {
    output_->Put(text);
    return;
  }
  // Line by line, each after a look at the keyboard, so that Ctrl-C and
  // Ctrl-S act before another line has gone by.
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::size_t n = lf == std::string_view::npos ? text.size() : lf + 1;
    WriteOnScreen(text.substr(0, n));
    text.remove_prefix(n);
    if (lf != std::string_view::npos) CheckBreak();
  }
}

void Console::Line(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Console::Show(std::string_view text) { WriteOnScreen(text); }

void Console::ShowLine(std::string_view text) {
  WriteOnScreen(text);
  WriteOnScreen("\r\n");
}

bool Console::IsBreak(std::uint16_t code) {
  // Cursor and function keys also have a zero low byte, so Ctrl-Break is compared as a whole code;
  // Ctrl-C goes by its character alone.
  return code == kCtrlBreak || (code & 0xFF) == kCtrlC;
}

void Console::BreakOff() {
  ShowLine("^C");
  throw Break{};
}

void Console::CheckBreak() {
  if (!machine_.KeyWaiting()) return;
  // A Ctrl-C typed behind other keys still breaks off; the others stay in
  // the buffer, in order, for the next prompt.
  if (machine_.TakeWaitingKey(&Console::IsBreak)) BreakOff();
  // Held until the next key, which is taken (Ctrl-C breaks off).
  if (machine_.TakeWaitingKey([](std::uint16_t code) { return (code & 0xFF) == kCtrlS; })) WaitForKey();
}

void Console::WaitForKey() {
  if (IsBreak(machine_.ReadKey())) BreakOff();
}

void Console::Reread() {
  kit_.ReinitScreen();
  kit_.SetTextAttr(kAttr);
}

bool Console::ReadInputLine(std::string& line) {
  if (input_) return input_->Next(line);
  if (input_ended_) return false;
  line = ReadLine();
  const std::size_t z = line.find(kCtrlZ);
  if (z == std::string::npos) return true;
  input_ended_ = true;
  line.resize(z);
  // "abc^Z" still delivers "abc", and the call after it reports the end; a bare ^Z reports the end
  // at once.
  return !line.empty();
}

std::string Console::ReadLine() {
  std::string line;
  auto add = [&](char c) {
    if (line.size() >= kMaxLine) {
      kit_.Bell();
      return;
    }
    line.push_back(c);
    if (c == kCtrlZ)
      Show("^Z");
    else
      kit_.Write(static_cast<std::uint8_t>(c));
  };
  for (;;) {
    const std::uint16_t code = machine_.ReadKey();
    const auto ch = static_cast<std::uint8_t>(code & 0xFF);
    if (IsBreak(code)) {
      ShowLine("^C");
      // The template stays as it was, so F3 still brings back the line entered before.
      return {};
    }
    if (code == key::kEnter || ch == '\r') {
      ShowLine();
      previous_ = line;
      return line;
    }
    if (code == key::kBackspace || code == key::kLeft || ch == '\b') {
      if (!line.empty()) {
        // ^Z is one character of the line but two columns on the screen, so erasing it has to step
        // back over two cells.
        const bool control = line.back() == kCtrlZ;
        line.pop_back();
        Show(control ? "\b\b  \b\b" : "\b \b");
      }
    } else if (code == key::kEsc || ch == 0x1B) {
      ShowLine("\\");
      line.clear();
    } else if (code == key::F(1) || code == key::kRight) {
      // The length typed so far is the position in the template: after "DIR A:", typing DEL and
      // pressing F3 gives "DEL A:".
      if (line.size() < previous_.size()) add(previous_[line.size()]);
    } else if (code == key::F(3)) {
      while (line.size() < previous_.size() && line.size() < kMaxLine) add(previous_[line.size()]);
    } else if (code == key::F(6) || ch == kCtrlZ) {
      add(kCtrlZ);
    } else if (ch == '\t') {
      add(' ');
    } else if (ch >= 0x20 && !(ch == 0xE0 && code >> 8)) {
      // 0xE0 with a scan code is a cursor-block key; alone it is alpha.
      add(static_cast<char>(ch));
    }
  }
}

bool Console::AskYesNo(std::string_view question) {
  Show(question);
  for (;;) {
    const std::uint16_t code = machine_.ReadKey();
    const char ch = static_cast<char>(code & 0xFF);
    if (IsBreak(code)) BreakOff();
    if (ch == 'y' || ch == 'Y' || ch == 'n' || ch == 'N') {
      ShowLine(std::string(1, ch));
      return ch == 'y' || ch == 'Y';
    }
  }
}

void Console::Pause() {
  Show("Press any key to continue . . .");
  WaitForKey();
  ShowLine();
}

}  // namespace pc::command
