/*
 * Shows and changes two SVGA settings, the chipset and the highest mode, inside a program file on
 * disk. Run finds the marked block in the file, reads both bytes into copy_, asks for new values
 * by digit and passes them to WriteAndEnd. FindMarkInFile must succeed first, since the later
 * reads and the write all use its file_ and offset_. Once started, Run ends through pc::Halt on
 * each path, with 0 after an update and 1 otherwise, and BraskoMain returns the result of
 * pc::RunProgram.
 */
#include "patch/brasko.h"

#include <cctype>

#include "patch/patch_blocks.h"
#include "patch/patch_file.h"
#include "patch/search_marks.h"
#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "pc/video/svga_families.h"

namespace vanto::brasko {

namespace {

constexpr std::uint32_t kBlockSize = sizeof(SvgaPatchBlock);
constexpr char kEsc = 0x1B;
static_assert(std::size(pc::kSvgaFamilies) <= 10, "a chipset is chosen with one digit");

class Brasko {
 public:
  explicit Brasko(pc::Machine& machine) : kit_(machine), files_(machine) {}

  void Run(const std::vector<std::string>& arguments);

 private:
  // The mask clears bits 3 and 7, brightness and blinking, and keeps the colours: 0x8F becomes
  // 0x07.
  void Normal() { kit_.SetTextAttr(kit_.text_attr() & 0x77); }
  void Bright() { kit_.SetTextAttr(kit_.text_attr() | 0x08); }
  // Reads keys until one is Esc or in `first`..`last`; not shown.
  char Choose(char first, char last);
  [[noreturn]] void Fail(std::string_view text);
  [[noreturn]] void WriteAndEnd();

  pc::ScreenKit kit_;
  patch::PatchFiles files_;
  patch::PatchFile file_;
  std::string name_;
  // Start of the block in the file; 0 stands for a mark that was not found.
  std::uint32_t offset_ = 0;
  // BRASKO's own copy of the block, with the defaults it was built with.
  SvgaPatchBlock copy_{15, {'S', 'V', 'G', 'A', '*', 'P', 'A', 'T', 'C', 'H', 'P', 'O', 'I', 'N', 'T'}, 0, 5};
};

// Esc comes back like a digit, so callers must test for it before computing with the result. Keys
// without a character have a low byte of 0 and are ignored.
char Brasko::Choose(char first, char last) {
  for (;;) {
    const char ch = static_cast<char>(kit_.ReadKeyCode() & 0xFF);
    if (ch == kEsc || (ch >= first && ch <= last)) return ch;
  }
}

void Brasko::Fail(std::string_view text) {
  kit_.WriteLine(text);
  files_.ClosePatchFile(file_);
  pc::Halt(1);
}

void Brasko::WriteAndEnd() {
  // Two one-byte changes, placed relative to the block's start. The other fields of copy_ are not
  // written.
  const patch::BlockChange changes[] = {
      {patch::kChipsetOffset, {&copy_.svgaChipset, 1}},
      {patch::kMaxModeOffset, {&copy_.maxSvgaMode, 1}},
  };
  const patch::PatchOutcome outcome = files_.WriteBlock(file_, offset_, kBlockSize, changes);
  // Taken right after the write, before closing the file could change it.
  const std::string error = std::to_string(files_.PatchLastError());
  if (outcome == patch::PatchOutcome::kNotWritten)
    Fail("Error " + error + " writing " + name_ + " - no changes made");
  if (outcome == patch::PatchOutcome::kUndoFailed)
    Fail("Error " + error + " writing " + name_ + " - the file may be damaged");
  files_.ClosePatchFile(file_);
  kit_.WriteLine(name_ + " Updated");
  pc::Halt(0);
}

void Brasko::Run(const std::vector<std::string>& arguments) {
  Normal();
  kit_.WriteLine("BRASKO - Utility to set SVGA chipset support in Velmora programs");
  kit_.WriteLine("Velmora Programs - changes nothing but the SVGA settings in the program file");
  if (arguments.empty()) {
    kit_.WriteLine("Syntax: BRASKO [filename{.exe}]");
    kit_.WriteLine("[Filename] is either VANTO or FARLOX");
    pc::Halt(1);
  }
  name_ = ProgramFileName(arguments[0]);
  kit_.WriteLine("");

  offset_ = files_.FindMarkInFile(name_, file_, patch::SvgaMark());
  if (offset_ == 0) Fail("Error initializing " + name_);
  // The second read runs only if the first succeeded, so the error reported below belongs to the
  // read that failed.
  files_.ReadPatchBytes(file_, offset_ + patch::kChipsetOffset, &copy_.svgaChipset, 1);
  if (files_.PatchLastError() == 0)
    files_.ReadPatchBytes(file_, offset_ + patch::kMaxModeOffset, &copy_.maxSvgaMode, 1);
  if (const std::uint16_t error = files_.PatchLastError(); error != 0)
    Fail("Error " + std::to_string(error) + " reading " + name_);

  kit_.Write("Chipset currently set for " + name_ + ": ");
  Bright();
  kit_.Write(std::string(ChipsetName(copy_.svgaChipset)) + "  (Max " +
             std::string(ModeName(copy_.maxSvgaMode)) + ")");
  Normal();
  kit_.WriteLine("");
  kit_.WriteLine("");

  kit_.WriteLine("Specify chipset by number.  Popular cards are noted by their chipset type;");
  kit_.WriteLine("consult your card's documentation or the mfgr. if in doubt.  IMPORTANT: if");
  kit_.WriteLine("have a \"standard\" VGA, select only option 0 here - selecting a SVGA chipset");
  kit_.WriteLine("when your card does not support it can lead to bad system crashes.");
  Bright();
  // The menu prints each entry's chipset number, while the accepted digits and ChipsetName go by
  // table position. The table must therefore list chipsets in order from 0 without gaps.
  for (const pc::SvgaFamily& f : pc::kSvgaFamilies)
    kit_.WriteLine("  " + std::to_string(static_cast<int>(f.chipset)) + " - " + std::string(f.menu));
  Normal();
  kit_.Write("Chipset number to support ([esc] aborts): ");

  char ch = Choose('0', static_cast<char>('0' + std::size(pc::kSvgaFamilies) - 1));
  if (ch == kEsc) {
    kit_.WriteLine("");
    Fail("No changes made");
  }
  kit_.WriteLine(std::string(1, ch));
  copy_.svgaChipset = static_cast<std::uint8_t>(ch - '0');
  // Chipset 0 is the standard VGA choice, so the resolution question is skipped and mode 5,
  // 320x200, is stored. WriteAndEnd does not return, so the second menu is not reached.
  if (copy_.svgaChipset == 0) {
    copy_.maxSvgaMode = 5;
    WriteAndEnd();
  }

  kit_.WriteLine("");
  kit_.WriteLine("Specify by number the maximum resolution your card/monitor combination");
  kit_.WriteLine("can support at 256 colors.  Most users will need to select the 640x480");
  kit_.WriteLine("option.  Please see the documentation.)");
  Bright();
  kit_.WriteLine("  1 - 800x600");
  kit_.WriteLine("  2 - 640x480  (this is the most common)");
  kit_.WriteLine("  3 - 640x350/400");
  Normal();
  kit_.Write("Max 256-color mode size number ([esc] aborts): ");
  // 4 is taken too, for 320x200, although the menu does not list it.
  ch = Choose('1', '4');
  if (ch == kEsc) {
    kit_.WriteLine("");
    Fail("No changes made");
  }
  kit_.WriteLine(std::string(1, ch));
  // Stored modes are one above the menu digit: 1 gives mode 2, 800x600, and 4 gives mode 5,
  // 320x200. Mode 1, 1024x768, can be shown as a current setting but not chosen here.
  copy_.maxSvgaMode = static_cast<std::uint8_t>(ch - '0' + 1);
  WriteAndEnd();
}

}  // namespace

std::string ProgramFileName(const std::string& argument) {
  // Twelve characters are a full DOS name: eight, a dot and three. "vanto" becomes "VANTO.EXE"; a
  // name that already has a dot keeps its ending.
  std::string name = argument.substr(0, 12);
  if (name.find('.') == std::string::npos) name = (name + ".EXE").substr(0, 12);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // characters above 127 may have.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string_view ChipsetName(std::uint8_t chipset) {
  // The byte comes from the file and may hold any value, so it is checked against the table before
  // it is used as an index.
  return chipset < std::size(pc::kSvgaFamilies) ? pc::kSvgaFamilies[chipset].name : "Unknown type!";
}

// Lower numbers mean higher resolutions. Values outside 1 to 4, 0 included, read as 320x200.
std::string_view ModeName(std::uint8_t mode) {
  switch (mode) {
    case 1: return "1024x768";
    case 2: return "800x600";
    case 3: return "640x480";
    case 4: return "640x350/400";
    default: return "320x200";
  }
}

int BraskoMain(pc::Machine& machine, std::vector<std::string> arguments) {
  Brasko brasko(machine);
  return pc::RunProgram(machine.exits(), [&] { brasko.Run(arguments); });
}

}  // namespace vanto::brasko
