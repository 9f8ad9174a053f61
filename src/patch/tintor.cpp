/*
 * Finds the colour block in a program file by its mark, loads both 11-byte sets and edits them in
 * memory from a keyboard loop. Start must succeed before DrawScreen, because it leaves the file
 * open with its block offset known. Values pass from the file through copy_ into colour_set_ and
 * mono_set_, and from the selected one into work_, which the screen shows. EditRun puts an
 * accepted edit back into the selected set, and Update copies both sets into copy_ and writes
 * them.
 */
#include "patch/tintor.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "patch/patch_blocks.h"
#include "patch/patch_file.h"
#include "patch/search_marks.h"
#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"

namespace vanto::tintor {

namespace {

using Set = std::array<std::uint8_t, 11>;

constexpr std::string_view kTitle = "Velmora Programs Colors Patcher 1.0";
constexpr std::string_view kKeyLine =
    "F1=Edit    F2=Swap Mono/Color Sets    F10=Update Program File   ESC=Exit Patcher";
constexpr std::string_view kEditKeys = "   0-9 A-F   CR=Accept    ESC=Abort";
// Label i names byte i of a colour set, so the order is that of the block, and kErrorRole depends
// on it too. Drawn from column 10, a label has its bracket in column 25 and the gap for the digits
// at kValueColumn, 26.
constexpr std::array<std::string_view, 11> kLabels = {
    "Normal text    [   ]", "Hilighted text [   ]", "Status Line    [   ]",
    "Error messages [   ]", "Info messages  [   ]", "Window Normal  [   ]",
    "Window Hilight [   ]", "Window Frame   [   ]", "Window Header  [   ]",
    "Window Error   [   ]", "Window Info    [   ]"};

constexpr std::uint8_t kNormal = 0x07, kBright = 0x0F;
constexpr int kValueColumn = 26;
constexpr int kFirstFieldRow = 3;
// The block from its mark to the end of the monochrome set.
constexpr std::uint32_t kBlockSize = sizeof(ColourPatchBlock);

constexpr char kHex[] = "0123456789ABCDEF";

std::string Hex2(std::uint8_t v) { return {kHex[v >> 4], kHex[v & 15]}; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

class Tintor {
 public:
  explicit Tintor(pc::Machine& machine) : machine_(machine), kit_(machine), files_(machine) {}

  void Run(const std::vector<std::string>& arguments);

 private:
  enum class Direction { kForward, kBack };

  bool Start(const std::vector<std::string>& arguments);
  // Before the editor nothing was changed, so the stamp stays as it is.
  void CloseUntouched() {
    // Goes straight to DOS because ClosePatchFile would give the file today's date. The flag is
    // tested since Start also comes here when the open itself failed.
    if (file_.open) machine_.dos().Close(file_.handle);
    file_.open = false;
  }
  void DrawScreen();
  void DrawValues();
  void DrawSetName();
  void MainKeyLine();
  void ClearRow24();
  void Message(std::string_view text, std::uint8_t attr);
  void EditRun();
  std::uint8_t EditAttribute(int row, std::uint8_t value, Direction& direction);
  void Update();
  Set& Selected() { return mono_selected_ ? mono_set_ : colour_set_; }
  // The BIOS keeps the display mode; 7 is the monochrome text mode.
  bool MonoDisplay() const { return machine_.memory().Read8(pc::bda::kVideoMode) == 7; }
  // TINTOR's own messages keep the colours it was built with: the file's
  // may be anything, unreadable ones included.
  std::uint8_t ErrorAttr() const {
    return (MonoDisplay() ? patch::kDefaultMonoSet : patch::kDefaultColourSet)[kErrorRole];
  }

  static constexpr int kErrorRole = 3;

  pc::Machine& machine_;
  pc::ScreenKit kit_;
  patch::PatchFiles files_;
  patch::PatchFile file_;
  std::string name_;
  std::uint32_t offset_ = 0;
  // TINTOR's own copy of the block, with the defaults it was built with.
  ColourPatchBlock copy_{13,
                         {'K', 'T', '*', 'P', 'a', 't', 'c', 'h', 'P', 'o', 'i', 'n', 't'},
                         {0x07, 0x0F, 0x1F, 0x4F, 0x2F, 0x17, 0x1F, 0x17, 0x1E, 0x4F, 0x1E},
                         0,
                         {0x07, 0x0F, 0x70, 0x70, 0x0F, 0x07, 0x0F, 0x07, 0x0F, 0x70, 0x0F}};
  Set colour_set_{};
  Set mono_set_{};
  // The set on the screen. Outside EditRun it equals Selected(), so F2 can replace it without
  // losing anything; during an edit it holds changes that Esc can still drop.
  Set work_{};
  bool mono_selected_ = false;
  bool abort_ = false;
  int row24_length_ = 0;
};

// True means that the file is open, offset_ points at the mark's length byte and both sets hold
// the file's values. On false the reason has been shown and file_ is not open.
bool Tintor::Start(const std::vector<std::string>& arguments) {
  kit_.SetTextAttr(kit_.text_attr() | 0x08);
  kit_.WriteLine(kTitle);
  if (arguments.empty()) {
    kit_.WriteLine("Syntax: TINTOR [program pathspec]");
    kit_.WriteLine("");
    kit_.WriteLine("This program allows you to modify the colors the QUONEX and VANTO programs");
    kit_.WriteLine("use for display of screen text and windows.  It patches the default color");
    kit_.WriteLine("arrays within the main program file; no external data files are required.");
    kit_.WriteLine("You must be using QUONEX version 13.1b or later, or VANTO version 8.8b or");
    kit_.WriteLine("later, for this program to work correctly.  Do NOT attempt to use it on");
    kit_.WriteLine("earlier versions; damage to the program file may result.");
    kit_.WriteLine("");
    kit_.WriteLine("No program name provided - aborting");
    return false;
  }
  name_ = ProgramFileName(arguments[0]);
  if (!machine_.dos().Exists(name_)) {
    kit_.WriteLine("File " + name_ + " not found - aborting");
    return false;
  }
  kit_.Write("Seeking patch address mark: ");
  offset_ = files_.FindMarkInFile(name_, file_, patch::ColourMark());
  // A failed open, a failed read and a missing mark all give 0, so one message serves for them.
  // The carriage return puts it over the "Seeking" text.
  if (offset_ == 0) {
    kit_.WriteLine("\rFile " + name_ + " patch address mark not found - aborting");
    CloseUntouched();
    return false;
  }
  kit_.WriteLine("Found.");
  files_.ReadPatchBytes(file_, offset_ + patch::kColourSetOffset, copy_.colourSet, 11);
  // A second read would overwrite the last error, so the first is checked before it.
  if (files_.PatchLastError() == 0)
    files_.ReadPatchBytes(file_, offset_ + patch::kMonoSetOffset, copy_.monoSet, 11);
  if (const std::uint16_t error = files_.PatchLastError(); error != 0) {
    // Values that were not read must not be shown as the file's, nor
    // written back over it.
    kit_.WriteLine("Error " + std::to_string(error) + " reading " + name_ + " - aborting");
    CloseUntouched();
    return false;
  }
  std::copy(std::begin(copy_.colourSet), std::end(copy_.colourSet), colour_set_.begin());
  std::copy(std::begin(copy_.monoSet), std::end(copy_.monoSet), mono_set_.begin());
  return true;
}

void Tintor::DrawValues() {
  for (int i = 0; i < 11; ++i) {
    const std::uint8_t v = work_[static_cast<std::size_t>(i)];
    kit_.WriteAt(Hex2(v), kFirstFieldRow + i, kValueColumn, kBright);
    kit_.WriteAt(" * * ", kFirstFieldRow + i, 40, v);
  }
}

// The blank after "Mono Set" covers the last letter of "Color Set".
void Tintor::DrawSetName() { kit_.WriteAt(mono_selected_ ? "Mono Set " : "Color Set", 14, 15, kNormal); }

void Tintor::MainKeyLine() {
  kit_.WriteAt(kKeyLine, 25, 1, kNormal);
  // These columns are where the key names stand in kKeyLine, so a change to that text has to be
  // followed here.
  kit_.PaintAt(25, 1, 2, kBright);
  kit_.PaintAt(25, 12, 2, kBright);
  kit_.PaintAt(25, 39, 3, kBright);
  kit_.PaintAt(25, 65, 3, kBright);
}

void Tintor::DrawScreen() {
  mono_selected_ = MonoDisplay();
  work_ = Selected();
  kit_.SetWindow(1, 1, kit_.columns(), kit_.rows());
  kit_.ClearWindow();
  kit_.HiddenCursor();
  kit_.WriteAt(pc::Center(kTitle, 80), 1, 1, kBright);
  for (int i = 0; i < 11; ++i)
    kit_.WriteAt(kLabels[static_cast<std::size_t>(i)], kFirstFieldRow + i, 10, kNormal);
  kit_.WriteAt("    Foreground   ", 3, 59, kNormal);
  kit_.WriteAt(" 0123456789ABCDEF", 4, 59, kBright);
  kit_.WriteVertAt("Backgrnd", 5, 57, kNormal);
  kit_.WriteVertAt("01234567", 5, 59, kBright);
  // The high four bits choose the row and the low four the column: 0x4F is 79, so 79 / 16 = 4
  // gives row 9 and 79 % 16 = 15 gives column 75, beside background 4 and under foreground F.
  for (int a = 0; a < 128; ++a)
    kit_.WriteAt("*", 5 + a / 16, 60 + a % 16, static_cast<std::uint8_t>(a));
  MainKeyLine();
  DrawValues();
  DrawSetName();
}

void Tintor::ClearRow24() {
  // Seven blanks are the least written, the length of "Updated"; a longer error text is covered by
  // the length Message recorded.
  kit_.WriteAt(std::string(static_cast<std::size_t>(std::max(row24_length_, 7)), ' '), 24, 1, kNormal);
  row24_length_ = 0;
}

void Tintor::Message(std::string_view text, std::uint8_t attr) {
  kit_.WriteAt(text, 24, 1, attr);
  row24_length_ = static_cast<int>(text.size());
}

std::uint8_t Tintor::EditAttribute(int row, std::uint8_t value, Direction& direction) {
  for (;;) {
    direction = Direction::kForward;
    std::string text = Hex2(value);
    bool started = false;
    kit_.WriteAt(text, row, kValueColumn, kBright);
    kit_.PlaceCursor(row, kValueColumn);
    kit_.NormalCursor();
    bool done = false;
    while (!done) {
      const std::uint16_t code = kit_.ReadKeyCode();
      // The low byte is the character and the high byte the scan code; the movement keys are
      // recognised by scan code when the character is 0. Without the upper case, IsHexDigit would
      // refuse a to f.
      const char ch = static_cast<char>(std::toupper(code & 0xFF));
      const std::uint16_t scan = code & 0xFF00;
      bool ignored = false;
      if (ch == 0) {
        if (scan == (pc::key::kHome & 0xFF00) || scan == (pc::key::kUp & 0xFF00) ||
            scan == (pc::key::kPgUp & 0xFF00)) {
          // A movement key leaves the field backwards only as the first key, and the value shown
          // is then returned unchanged.
          if (!started) {
            direction = Direction::kBack;
            done = true;
          }
        } else if (scan == (pc::key::kEnd & 0xFF00) || scan == (pc::key::kDown & 0xFF00) ||
                   scan == (pc::key::kPgDn & 0xFF00)) {
          if (!started) done = true;
        } else {
          ignored = true;
        }
      } else if (IsHexDigit(ch)) {
        // The first digit replaces the value shown and the second ends the field without Enter:
        // over 07, typing 4 and F gives "4" and then "4F".
        if (!started) text.clear();
        text += ch;
      } else if (ch == '\b') {
        // As the first key, backspace works on the value shown: "07" becomes "0", and F then
        // completes "0F".
        if (!text.empty()) text.pop_back();
      } else if (ch == '\r') {
        if (!started) done = true;
      } else if (ch == 0x1B) {
        abort_ = true;
        done = true;
      } else {
        ignored = true;
      }
      kit_.WriteAt(pc::PadRight(text, 3), row, kValueColumn, kBright);
      if (text.size() == 2 && started)
        done = true;
      else if (!ignored)
        kit_.PlaceCursor(row, kValueColumn + static_cast<int>(text.size()));
      started = true;
    }
    kit_.HiddenCursor();
    if (text.empty()) continue;  // nothing to take: the field again as it was
    std::uint32_t number = 0;
    for (char c : text) number = number << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    return static_cast<std::uint8_t>(number);
  }
}

void Tintor::EditRun() {
  kit_.WriteAt(pc::Center(std::string{'\x18', '\x19'} + std::string(kEditKeys), 80), 25, 1, kNormal);
  abort_ = false;
  int field = 0;
  do {
    Direction direction;
    const std::uint8_t v = EditAttribute(kFirstFieldRow + field, work_[static_cast<std::size_t>(field)], direction);
    work_[static_cast<std::size_t>(field)] = v;
    DrawValues();
    // Forward from field 10 gives 11, which ends the loop and accepts the set; back from field 0
    // wraps to 10.
    if (direction == Direction::kForward)
      ++field;
    else if (field > 0)
      --field;
    else
      field = 10;
  } while (field <= 10 && !abort_);
  // Esc drops the changes of the whole run, not just those of the last field. Accepting them
  // changes memory only; the file waits for Update.
  if (abort_)
    work_ = Selected();
  else
    Selected() = work_;
  DrawValues();
  DrawSetName();
  MainKeyLine();
}

void Tintor::Update() {
  // The changes below are views into copy_, so it must be filled before WriteBlock runs. The two
  // runs start at offsets 14 and 26, which leaves the filler at 25 unwritten, and the 37 bytes of
  // kBlockSize cover both, so a failed write can be undone.
  std::copy(colour_set_.begin(), colour_set_.end(), std::begin(copy_.colourSet));
  std::copy(mono_set_.begin(), mono_set_.end(), std::begin(copy_.monoSet));
  const patch::BlockChange changes[] = {
      {patch::kColourSetOffset, copy_.colourSet},
      {patch::kMonoSetOffset, copy_.monoSet},
  };
  switch (files_.WriteBlock(file_, offset_, kBlockSize, changes)) {
    case patch::PatchOutcome::kWritten:
      Message("Updated", kNormal);
      break;
    case patch::PatchOutcome::kNotWritten:
      Message("Error " + std::to_string(files_.PatchLastError()) + " writing " + name_ +
                  " - not updated",
              ErrorAttr());
      break;
    case patch::PatchOutcome::kUndoFailed:
      Message("Error " + std::to_string(files_.PatchLastError()) + " writing " + name_ +
                  " - the file may be damaged",
              ErrorAttr());
      break;
  }
}

void Tintor::Run(const std::vector<std::string>& arguments) {
  if (!Start(arguments)) return;
  DrawScreen();
  for (;;) {
    const std::uint16_t code = kit_.ReadKeyCode();
    // Clearing before the key is acted on keeps an update's result on the screen until the next
    // key.
    ClearRow24();
    if (code == pc::key::F(1)) {
      EditRun();
    } else if (code == pc::key::F(2)) {
      mono_selected_ = !mono_selected_;
      work_ = Selected();
      DrawValues();
      DrawSetName();
    } else if (code == pc::key::F(10)) {
      Update();
    } else if ((code & 0xFF) == 0x1B) {
      // Unlike CloseUntouched, this applies the default stamp mode: today's date with the old
      // time.
      files_.ClosePatchFile(file_);
      kit_.ClearWindow();
      kit_.NormalCursor();
      return;
    }
  }
}

}  // namespace

std::string ProgramFileName(const std::string& argument) {
  // An extension is what follows the last dot, unless a directory
  // separator follows that dot.
  std::string name = argument;
  const std::size_t dot = name.find_last_of('.');
  // "VANTO.COM" becomes "VANTO.EXE", while in "..\VANTO" the last dot belongs to the path, so the
  // result is "..\VANTO.EXE".
  if (dot != std::string::npos && name.find_first_of("\\/", dot) == std::string::npos)
    name = name.substr(0, dot + 1) + "EXE";
  else
    name += ".EXE";
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

int TintorMain(pc::Machine& machine, std::vector<std::string> arguments) {
  Tintor tintor(machine);
  pc::RunProgram(machine.exits(), [&] { tintor.Run(arguments); });
  return 0;
}

}  // namespace vanto::tintor
