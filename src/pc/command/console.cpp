/*
 * Writes text to the screen one character at a time and takes keys straight from the machine for
 * the line editor, the questions and the break check. A break while a line is being typed just
 * yields an empty line. In a question, a pause or a break check it throws Break instead, which
 * unwinds the running command up to Interpreter::Execute.
 */
#include "pc/command/console.h"

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc::command {

namespace {
constexpr std::uint8_t kAttr = 0x07;
constexpr std::uint16_t kCtrlBreak = 0x0000;
constexpr std::uint8_t kCtrlC = 3;
}  // namespace

Console::Console(Machine& machine) : machine_(machine), kit_(machine) { kit_.SetTextAttr(kAttr); }

void Console::Write(std::string_view text) {
  for (char c : text) {
    if (c == '\t') {
      // Writes at least one blank, so a tab at column 9 runs on to column 17. Columns count from
      // 1, hence the subtraction.
      do kit_.Write(' ');
      while ((kit_.CursorColumn() - 1) % 8 != 0);
    } else {
      kit_.Write(static_cast<std::uint8_t>(c));
    }
  }
}

void Console::Line(std::string_view text) {
  Write(text);
  Write("\r\n");
}

bool Console::IsBreak(std::uint16_t code) {
  return code == kCtrlBreak || (code & 0xFF) == kCtrlC;
}

void Console::CheckBreak() {
  if (!machine_.KeyWaiting()) return;
  const std::uint16_t code = machine_.ReadKey();
  if (!IsBreak(code)) {
    machine_.UnreadKey(code);
    return;
  }
  Line("^C");
  throw Break{};
}

// RunProgram calls this before it prints anything; the attribute is set again so that output goes
// on in the interpreter's own colour.
void Console::Reread() {
  kit_.ReinitScreen();
  kit_.SetTextAttr(kAttr);
}

std::string Console::ReadLine() {
  std::string line;
  auto add = [&](char c) {
    if (line.size() >= kMaxLine) {
      kit_.Bell();
      return;
    }
    line.push_back(c);
    kit_.Write(static_cast<std::uint8_t>(c));
  };
  for (;;) {
    const std::uint16_t code = machine_.ReadKey();
    const auto ch = static_cast<std::uint8_t>(code & 0xFF);
    if (IsBreak(code)) {
      Line("^C");
      return {};
    }
    if (code == key::kEnter || ch == '\r') {
      Line();
      // A bare Enter empties the template too, while a line broken off with Ctrl-C leaves it as it
      // was.
      previous_ = line;
      return line;
    }
    if (code == key::kBackspace || code == key::kLeft || ch == '\b') {
      if (!line.empty()) {
        line.pop_back();
        Write("\b \b");
      }
    } else if (code == key::kEsc || ch == 0x1B) {
      Line("\\");
      line.clear();
    } else if (code == key::F(1) || code == key::kRight) {
      // The template is read at the length typed so far: with "DIR A:" before and "CO" typed, F1
      // adds the R.
      if (line.size() < previous_.size()) add(previous_[line.size()]);
    } else if (code == key::F(3)) {
      while (line.size() < previous_.size() && line.size() < kMaxLine) add(previous_[line.size()]);
    } else if (ch == '\t') {
      add(' ');
    } else if (ch >= 0x20 && ch != 0xE0) {
      add(static_cast<char>(ch));
    }
  }
}

bool Console::AskYesNo(std::string_view question) {
  Write(question);
  for (;;) {
    const std::uint16_t code = machine_.ReadKey();
    const char ch = static_cast<char>(code & 0xFF);
    if (IsBreak(code)) {
      Line("^C");
      throw Break{};
    }
    if (ch == 'y' || ch == 'Y' || ch == 'n' || ch == 'N') {
      Line(std::string(1, ch));
      return ch == 'y' || ch == 'Y';
    }
  }
}

void Console::Pause() {
  Write("Press any key to continue . . .");
  const std::uint16_t code = machine_.ReadKey();
  if (IsBreak(code)) {
    Line("^C");
    throw Break{};
  }
  Line();
}

}  // namespace pc::command
