/*
 * Runs a program on a simulated machine whose drive C is a temporary folder, and lets a test type
 * keys and read the result. Launch hands the program to the world, TypeText queues its keys, and
 * the screen readers all work from a freshly rendered frame, so they show the machine as it is at
 * that moment. Rows and columns are counted from 1 here, but from 0 in the frame.
 */
#include "program_harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/fonts/built_in_fonts.h"
#include "pc/keyboard.h"

namespace vanto::test {

ProgramHarness::ProgramHarness(ProgramHarnessOptions options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vanto-prog-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  drive_c_ = pattern;
  // The file system comes before the machine, whose configuration keeps a plain pointer to it.
  dos_ = std::make_unique<pc::DosFileSystem>(options.files ? *options.files : host_files_);
  dos_->Mount('C', drive_c_.string());
  pc::MachineConfig config = options.machine;
  if (!config.fonts) config.fonts = &host::BuiltInFonts();
  config.dos = dos_.get();
  machine = std::make_unique<pc::Machine>(world.clock(), world, config);
  world.Attach(*machine);
}

ProgramHarness::~ProgramHarness() {
  // The world is shut down while the machine still exists, and the machine goes before the file
  // system it points to.
  world.Shutdown();
  machine.reset();
  dos_.reset();
  std::error_code ec;
  // A test may have taken rights away from the folder; without them its contents could not be
  // removed. Errors go to `ec`, so the destructor does not throw.
  std::filesystem::permissions(drive_c_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(drive_c_, ec);
}

void ProgramHarness::Launch(const Entry& entry, std::vector<std::string> arguments) {
  // Entry and arguments are captured by copy, so the caller's own may be gone when the program
  // runs.
  world.StartProgram([this, entry, arguments] { return entry(*machine, arguments); });
}

void ProgramHarness::TypeText(std::string_view text) {
  std::vector<std::uint16_t> keys;
  for (char c : text) keys.push_back(pc::key::Char(c));
  world.Type(keys);
}

pc::Frame ProgramHarness::Screen() const {
  pc::Frame f;
  machine->video().Render(f, pc::RenderDetail::kCellsOnly);
  return f;
}

char ProgramHarness::CharAt(int row, int column) const {
  const pc::Frame v = Screen();
  // A cell is a character byte followed by its attribute: on 80 columns, row 2, column 3 is at (80
  // + 2) * 2 = 164, its attribute at 165.
  return static_cast<char>(v.cells[static_cast<std::size_t>(((row - 1) * v.columns + (column - 1)) * 2)]);
}

std::uint8_t ProgramHarness::AttrAt(int row, int column) const {
  const pc::Frame v = Screen();
  return v.cells[static_cast<std::size_t>(((row - 1) * v.columns + (column - 1)) * 2 + 1)];
}

std::string ProgramHarness::Row(int row) const {
  const pc::Frame v = Screen();
  // The result is 80 characters long even on a narrower screen, with spaces filling the rest.
  std::string s(80, ' ');
  for (int c = 0; c < 80 && c < v.columns; ++c)
    s[static_cast<std::size_t>(c)] = static_cast<char>(v.cells[static_cast<std::size_t>(((row - 1) * v.columns + c) * 2)]);
  return s;
}

std::string ProgramHarness::RowText(int row) const {
  std::string s = Row(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool ProgramHarness::ScreenContains(std::string_view text) const {
  // Rows are searched one at a time, so text that runs over a row's end is not found.
  for (int r = 1; r <= 25; ++r)
    if (Row(r).find(text) != std::string::npos) return true;
  return false;
}

std::string ProgramHarness::ScreenDump() const {
  std::string s;
  for (int r = 1; r <= 25; ++r) s += RowText(r) + "\n";
  return s;
}

int ProgramHarness::CursorRow() const { return Screen().cursor_row + 1; }
int ProgramHarness::CursorColumn() const { return Screen().cursor_column + 1; }
bool ProgramHarness::CursorVisible() const { return Screen().cursor_visible; }

void ProgramHarness::WriteFile(const std::string& name, std::string_view contents, bool executable) {
  const std::filesystem::path path = drive_c_ / name;
  {
    // The inner block closes the file, and so writes it out, before its permissions change.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }
  if (executable)
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
}

std::string ProgramHarness::ReadFile(const std::string& name) const {
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::ifstream in(drive_c_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace vanto::test
