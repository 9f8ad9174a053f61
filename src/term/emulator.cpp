#include "term/emulator.h"

#include <algorithm>
#include <charconv>

#include "serial/output_hooks.h"
#include "serial/serial_driver.h"
#include "term/scrollback.h"

namespace vanto {

namespace {
constexpr std::uint8_t kEsc = 27, kLf = 10;
}  // namespace

// The plus sign is stripped by hand because from_chars accepts only a minus; "+-5" is refused so
// that two signs never pass. The 16-bit target makes larger numbers fail, and any leftover
// character fails too. On failure value keeps what the caller put there.
bool ReadInteger(std::string_view text, int& value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  std::int16_t v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = v;
  return true;
}

Emulator::Emulator(pc::ScreenKit& kit, SerialDriver& serial, Scrollback& scrollback, OutputHooks& hooks,
                   PictureHooks& pictures, const TerminalSettings& settings, std::string_view idString)
    : kit_(kit),
      serial_(serial),
      scrollback_(scrollback),
      hooks_(hooks),
      pictures_(pictures),
      settings_(settings),
      idString_(idString) {}

void Emulator::InitTerminal() {
  termWindow = kTermWindow;
  savedCursor = {};
  inEscape = false;
  escapeBuffer.clear();
  sgrColourSeen = false;
  kit_.SetWindow(termWindow);
  SetColours(7, 0);
}

void Emulator::SelectEmulation(bool on) {
  if (on) {
    hooks_.displayCharHook = [this](std::uint8_t b) { EmulateChar(b); };
    hooks_.displayStringHook = [this](std::string_view s) { EmulateString(s); };
    serial_.emulationName = "VT100/52";
  } else {
    serial_.InstallPlainHooks();
    serial_.emulationName = "DumbTTY";
  }
}

void Emulator::EmulateChar(std::uint8_t b) {
  // Replies a typed key put off go out before the host's next byte is
  // acted on.
  if (!replying_ && !pendingQueries_.empty()) AnswerQueries();
  if (inEscape) {
    if (escapeBuffer.size() < kEscapeCapacity) escapeBuffer.push_back(static_cast<char>(b));
    if (IsSequenceFinal(b)) {
      inEscape = false;
      // The buffer is emptied before acting, so that an echo shown while a
      // reply goes out can start a sequence of its own.
      std::string sequence = std::move(escapeBuffer);
      escapeBuffer.clear();
      DispatchSequence(std::move(sequence));
    }
    return;
  }
  if (b == kEsc) {
    inEscape = true;
    escapeBuffer.assign(1, static_cast<char>(kEsc));
    return;
  }
  HandOverTopRowIfScrolling(b);
  kit_.Write(serial_.MaskByte(b));
}

void Emulator::EmulateString(std::string_view s) {
  for (char c : s) EmulateChar(static_cast<std::uint8_t>(c));
}

void Emulator::HandOverTopRowIfScrolling(std::uint8_t b) {
  pc::ScreenKit& kit = kit_;
  const pc::Rect& w = kit.window();
  if (kit.CursorRow() != w.height()) return;
  if (kit.CursorColumn() != w.width() && b != kLf) return;
  scrollback_.PushScrollbackLine(kit.ReadAt(w.y1, w.x1, w.width()));
}

// --- Sequences ------------------------------------------------------------------------

void Emulator::DispatchSequence(std::string sequence) {
  if (sequence.size() < 2) return;
  if (sequence[1] == '[')
    DispatchCsi(sequence);
  else
    DispatchVt52(static_cast<std::uint8_t>(sequence.back()));
}

void Emulator::DispatchCsi(std::string_view s) {
  if (s.size() < 3) return;
  const char final = s.back();
  const char before = s[s.size() - 2];
  const std::string_view p = s.substr(2, s.size() - 3);
  pc::ScreenKit& kit = kit_;
  auto count = [p] {
    int n = 1;
    return ReadInteger(p, n) ? n : 1;
  };
  switch (final) {
    case 'A': StepCursor(count(), 0, -1); break;
    case 'B': StepCursor(count(), 0, 1); break;
    case 'C': StepCursor(count(), 1, 0); break;
    case 'D': StepCursor(count(), -1, 0); break;
    case 'H':
    case 'f': CursorPositionCsi(s, p); break;
    case 'J':
      if (before == '[' || before == '0' || before == '2')
        EraseToEnd();
      else if (before == '1')
        EraseFromStart();
      break;
    case 'K': kit.ClearToEol(); break;
    case 'g': PictureQuery(before); break;
    case 'm': SelectRendition(p); break;
    case 's': savedCursor = {kit.CursorColumn(), kit.CursorRow()}; break;
    case 'u': kit.MoveCursor(savedCursor.column, savedCursor.row); break;
    default:
      // Shown as text, so that the host's unsupported sequence is visible.
      kit.Write(s);
      break;
  }
}

void Emulator::StepCursor(int n, int dColumn, int dRow) {
  pc::ScreenKit& kit = kit_;
  const int top = 1, left = 1;
  const int bottom = termWindow.height(), right = termWindow.width();
  for (int i = 0; i < n; ++i) {
    const int column = kit.CursorColumn(), row = kit.CursorRow();
    if ((dRow < 0 && row <= top) || (dRow > 0 && row >= bottom) ||
        (dColumn > 0 && column >= right) || (dColumn < 0 && column <= left))
      break;
    if (!kit.MoveCursor(column + dColumn, row + dRow)) break;
  }
}

void Emulator::CursorPositionCsi(std::string_view s, std::string_view p) {
  pc::ScreenKit& kit = kit_;
  if (s[s.size() - 2] == '[') {
    kit.MoveCursor(1, 1);
    return;
  }
  int column = kit.CursorColumn(), row = kit.CursorRow();
  auto take = [](std::string_view piece, int& target) {
    int v = 0;
    if (ReadInteger(piece, v) && v >= 0) target = v;
  };
  const std::size_t semicolon = p.find(';');
  if (semicolon != std::string_view::npos) {
    take(p.substr(0, semicolon), row);
    take(p.substr(semicolon + 1), column);
  } else {
    take(p, row);
  }
  kit.MoveCursor(column, row);
}

void Emulator::DispatchVt52(std::uint8_t last) {
  pc::ScreenKit& kit = kit_;
  const int column = kit.CursorColumn(), row = kit.CursorRow();
  switch (last) {
    case 'A': kit.MoveCursor(column, row - 1); break;
    case 'B': kit.MoveCursor(column, row + 1); break;
    case 'C': kit.MoveCursor(column + 1, row); break;
    case 'D': kit.MoveCursor(column - 1, row); break;
    case 'G': PictureStart(); break;
    case 'H': kit.MoveCursor(1, 1); break;
    case 'I': Reply('I'); break;
    case 'J': EraseToEnd(); break;
    case 'K': kit.ClearToEol(); break;
    case 'Y': DirectCursorAddress(); break;
    case 'j': kit.ClearWindow(); break;
    default: break;
  }
}

// The bytes after ESC Y and ESC G come straight from the receive ring:
// not masked, not collected, not seen by the main loop.
void Emulator::DirectCursorAddress() {
  const int first = FollowingByte();
  const int second = FollowingByte();
  const int row = std::min(first - 31, termWindow.height());
  const int column = std::min(second - 31, termWindow.width());
  kit_.MoveCursor(column, row);
}

std::uint16_t Emulator::FollowingByte() {
  SerialDriver& serial = serial_;
  for (std::uint32_t second = 0; second < kFollowTimeout; ++second) {
    const std::uint16_t got = serial.ReceiveByteTimeout(1);
    if (got != SerialDriver::kTimedOut) return got;
    // A key typed meanwhile ends the wait as a time-out does, and waits for
    // the main loop: the user is not kept from the keyboard by a host that
    // fell silent in the middle of a sequence.
    if (kit_.KeyWaiting()) break;
  }
  return SerialDriver::kTimedOut;
}

void Emulator::PictureStart() {
  const std::uint16_t kind = FollowingByte();
  if (kind == 'H')
    RunRlePicture(true);
  else if (kind == 'M')
    RunRlePicture(false);
}

// --- Erasing ------------------------------------------------------------------------------

void Emulator::EraseToEnd() {
  pc::ScreenKit& kit = kit_;
  kit.ClearToEol();
  const pc::Rect& w = kit.window();
  const std::string blanks(static_cast<std::size_t>(w.width()), ' ');
  for (int y = w.y1 + kit.CursorRow(); y <= w.y2; ++y) kit.WriteAt(blanks, y, w.x1, BlankLineAttr());
}

void Emulator::EraseFromStart() {
  pc::ScreenKit& kit = kit_;
  const pc::Rect& w = kit.window();
  const int cursorRow = w.y1 + kit.CursorRow() - 1;
  const std::string blanks(static_cast<std::size_t>(w.width()), ' ');
  for (int y = w.y1; y < cursorRow; ++y) kit.WriteAt(blanks, y, w.x1, BlankLineAttr());
  kit.WriteAt(std::string_view(blanks).substr(0, static_cast<std::size_t>(kit.CursorColumn())),
              cursorRow, w.x1, BlankLineAttr());
}

// --- Colours --------------------------------------------------------------------------------

std::uint8_t Emulator::CurrentAttr() const {
  // Blink is 16 in textColour but bit 7 in the attribute: text 20 on background 1 gives 0x14, then
  // 0x94 with blink.
  std::uint8_t attr = static_cast<std::uint8_t>((textColour & 15) | ((backColour & 7) << 4));
  if (textColour >= 16) attr |= 0x80;
  return attr;
}

std::uint8_t Emulator::BlankLineAttr() const {
  return static_cast<std::uint8_t>(backColour * 16 + (textColour & 15));
}

void Emulator::ApplyConsoleAttr() { kit_.SetTextAttr(CurrentAttr()); }

void Emulator::SetColours(std::uint8_t text, std::uint8_t back) {
  textColour = text;
  backColour = back;
  ApplyConsoleAttr();
}

}  // namespace vanto
