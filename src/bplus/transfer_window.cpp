/*
 * Draws the transfer's progress in a popup and asks the user its yes/no questions.
 * OpenTransferWindow writes the fixed labels once; after that ShowNumber formats a value and
 * passes it to ShowField, which looks up the field's place in the layout and writes through
 * WriteInside. The flag transferWindowOpen governs it all: while it is false, fields are dropped
 * and questions answer themselves, so callers need not check whether the window opened.
 */
#include "bplus/transfer_window.h"

#include <algorithm>

#include "pc/machine.h"
#include "serial/settings.h"
#include "serial/sound.h"

namespace vanto {

namespace {

// Positions are the same in both layouts; only the prompt line's attribute
// differs.
constexpr TransferFieldLayout MakeLayout(std::uint8_t promptAttr) {
  // Entries are column, row, width and attribute, found by position, so their order must follow
  // TransferField: entry 4 is FieldPrompt, at column 3, row 11. A field inserted in the enum needs
  // its entry at the same index.
  return {{
      {5, 2, 20, 0},  {37, 2, 40, 0}, {26, 2, 8, 0},  {3, 10, 75, 0}, {3, 11, 75, promptAttr},
      {15, 5, 8, 0},  {15, 6, 8, 0},  {25, 5, 8, 0},  {25, 6, 8, 0},  {35, 5, 8, 0},
      {35, 6, 8, 0},  {45, 5, 8, 0},  {45, 6, 8, 0},  {15, 7, 8, 0},  {25, 7, 8, 0},
      {45, 8, 8, 0},  {35, 8, 8, 0},  {55, 5, 8, 0},  {55, 6, 8, 0},  {67, 5, 5, 0},
      {67, 6, 5, 0},  {25, 8, 7, 0},  {15, 8, 7, 0},
  }};
}
constexpr TransferFieldLayout kColourLayout = MakeLayout(0x1F);
constexpr TransferFieldLayout kMonoLayout = MakeLayout(0x0F);

struct Label {
  std::string_view text;
  int column, row;
};
constexpr Label kLabels[] = {
    {"Direction          Type      Filename", 8, 1},
    {"    Port", 15, 4},
    {"    Data", 25, 4},
    {"    File", 35, 4},
    {"Remaining", 45, 4},
    {" Packets", 55, 4},
    {"Errors ", 67, 4},
    {"Read", 9, 5},
    {"Sent", 9, 6},
    {"Rate", 9, 7},
    {"Ef/Tm", 9, 8},
};

constexpr std::string_view kPressAnyKey = "Press any key:";
constexpr int kMessageWidth = 75;

}  // namespace

// Hours take three characters, blank when zero, then two for minutes and three for seconds. The
// limit tests whole hours: 25199 seconds is " 6:59:59" and 25200 is unknown.
std::string FormatDuration(std::int32_t seconds) {
  const std::int32_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
  if (seconds < 0 || h > 6) return "       ?";
  std::string out = h > 0 ? pc::PadLeft(std::to_string(h), 2) + ":" : "   ";
  out += (h > 0 && m < 10) ? "0" + std::to_string(m) : pc::PadLeft(std::to_string(m), 2);
  out += (s < 10 ? ":0" : ":") + std::to_string(s);
  return out;
}

TransferWindow::TransferWindow(pc::Machine& machine, pc::ScreenKit& kit, PopupScreen& popups,
                               TerminalSettings& settings, const ColourSet& colours)
    : machine_(machine), kit_(kit), popups_(popups), settings_(settings), colours_(colours), layout_(&kColourLayout) {}

// Whatever these three settings held before is lost, so stored values have to be loaded after this
// call.
void TransferWindow::Init() {
  transferWindowOpen = false;
  layout_ = machine_.memory().Read8(pc::bda::kVideoMode) == 7 ? &kMonoLayout : &kColourLayout;
  settings_.transferPath.clear();
  settings_.noise = true;
  settings_.exitAfterTransfer = false;
}

void TransferWindow::OpenTransferWindow() {
  if (transferWindowOpen) return;
  const pc::Rect& r = kWindowRect;
  // Without room to save what is underneath, the transfer runs unseen
  // rather than overwriting the terminal screen.
  if (!popups_.OpenPopup(window_, r.x1, r.y1, r.x2, r.y2, kTitle)) return;
  kit_.HiddenCursor();
  transferWindowOpen = true;
  for (const Label& label : kLabels)
    WriteInside(label.text, label.column, label.row, colours_[kWindowNormal]);
}

std::uint8_t TransferWindow::FieldColour(int n) const {
  const ColourSet& c = colours_;
  if (n == FieldErrorsRead || n == FieldErrorsSent) return c[kWindowError];
  if (n == FieldMessage) return c[kWindowInfo];
  return c[kWindowHighlight];
}

void TransferWindow::WriteInside(std::string_view text, int column, int row, std::uint8_t attr) {
  const int x = kWindowRect.x1 + column;
  // Leaves out the frame's own column: at column 1, x is 2 and 78 cells remain, up to screen
  // column 79.
  const int room = kWindowRect.x2 - x;
  if (room <= 0) return;
  kit_.WriteAt(text.substr(0, static_cast<std::size_t>(room)), kWindowRect.y1 + row, x, attr);
}

void TransferWindow::ShowField(int n, std::string_view text) {
  if (!transferWindowOpen || n < 0 || n >= kTransferFields) return;
  const FieldEntry& f = FieldLayout()[n];
  const std::uint8_t attr = FieldColour(n);
  // Blanking first keeps the tail of a longer old text from showing behind a shorter one.
  WriteInside(std::string(static_cast<std::size_t>(f.width), ' '), f.column, f.row, attr);
  std::string shown(text);
  // "Upload failure" has 14 characters and gets (75 - 14) / 2 = 30 spaces in front.
  if (n == FieldMessage && shown.size() < kMessageWidth)
    shown.insert(0, (kMessageWidth - shown.size()) / 2, ' ');
  WriteInside(shown, f.column, f.row, attr);
}

void TransferWindow::ShowNumber(int n, std::int32_t v) {
  if (!transferWindowOpen || n < 0 || n >= kTransferFields) return;
  const int width = FieldLayout()[n].width;
  std::string text;
  // These two fields are seven wide and the sign goes in the eighth column, past the part
  // ShowField blanks; the padding puts it in the same cell on each redraw of up to seven digits.
  if (n == FieldEfficiency || n == FieldLineUse)
    text = pc::PadLeft(std::to_string(v), width) + "%";
  else if (v < 0)
    text = pc::PadLeft("?", width);
  else if (n == FieldTimeLeft || n == FieldElapsed)
    text = FormatDuration(v);
  else
    text = pc::PadLeft(std::to_string(v), width);
  ShowField(n, text);
}

char TransferWindow::AskYesNo(std::string_view prompt, char unseen) {
  // Without the window (no memory to save the screen under it) the
  // question cannot be seen: the answer that loses nothing is taken.
  if (!transferWindowOpen) return unseen;
  ShowField(FieldPrompt, prompt);
  char answer = 0;
  // `unseen` has to be 'Y' or 'N', or Esc would not end this loop. Other keys are read and
  // ignored.
  while (answer != 'Y' && answer != 'N') {
    const char c = static_cast<char>(kit_.ReadKeyCode() & 0xFF);
    // Esc leaves the question with the answer that loses nothing, as a
    // question nobody saw is answered.
    answer = c == '\x1b' ? unseen : (c == 'y' || c == 'n') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const FieldEntry& prompt_line = FieldLayout()[FieldPrompt];
  // Clears columns 2 to 77, which covers the prompt field, in the layout's own attribute instead
  // of FieldColour's.
  if (transferWindowOpen) WriteInside(std::string(76, ' '), 2, prompt_line.row, prompt_line.attr);
  return answer;
}

void TransferWindow::CloseTransferWindow(bool wait) {
  if (!transferWindowOpen) return;
  if (wait) {
    ShowField(FieldPrompt, pc::Center(kPressAnyKey, kMessageWidth));
    // The alarm sounds before the first key check, so it is heard once even if a key is already
    // waiting. That key is read here so that it is not left for whoever reads the keyboard next.
    for (;;) {
      SoundAlarm();
      if (kit_.KeyWaiting()) {
        kit_.ReadKeyCode();
        break;
      }
      kit_.Delay(500);
    }
  } else {
    kit_.Delay(3000);
  }
  transferWindowOpen = false;
  popups_.ClosePopup(window_);
}

// The qualified name is needed: inside the class, plain SoundAlarm finds this member and hides the
// free function.
void TransferWindow::SoundAlarm() { vanto::SoundAlarm(machine_, settings_.noise); }

}  // namespace vanto
