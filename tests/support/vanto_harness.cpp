/*
 * Runs the real App on a simulated machine whose drive C: is a fresh host folder. The constructor
 * builds DOS, the machine and the port settings and attaches the machine to the simulated world;
 * Launch then hands App::Run to that world as its program. The program advances while a test waits
 * in a Run call, and the screen checks render a new frame each time, so they show the state at
 * that moment. The destructor stops the world before it lets go of the App and the folder.
 */
#include "vanto_harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/fonts/built_in_fonts.h"
#include "pc/command/command_main.h"
#include "pc/keyboard.h"

namespace vanto::test {

namespace {
std::filesystem::path MakeTempFolder() {
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a modifiable string, and
  // it holds the real path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "vanto-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}
}  // namespace

VantoHarness::VantoHarness(HarnessOptions options) : options_(std::move(options)) {
  drive_c_ = MakeTempFolder();
  dos_ = std::make_unique<pc::DosFileSystem>(options_.files ? *options_.files : host_files_);
  dos_->Mount('C', drive_c_.string());
  pc::MachineConfig config = options_.machine;
  if (!config.fonts) config.fonts = &host::BuiltInFonts();
  // A line made by the test wins over the loopback line, even though com1 is true by default.
  if (options_.com1_line)
    config.com[0] = options_.com1_line(world);
  else if (options_.com1)
    config.com[0] = &line;
  config.dos = dos_.get();
  config.environment = options_.environment;
  machine = std::make_unique<pc::Machine>(world.clock(), world, config);
  world.Attach(*machine);
  machine->programs().Register(pc::command::kFileName, pc::command::CommandMain);
  // The settings a previous program left on the port.
  if (pc::Uart8250* uart = machine->uart(1)) {
    // Bit 7 of the line control register turns the next two ports into the divisor latch. The
    // default 12 goes out as 0x0C and 0x00, and 115200 / 12 = 9600. The last write sets the
    // framing and, with bit 7 clear, gives the ports back to data and interrupts, so it must come
    // last.
    uart->Out(0x3FB, 0x80);
    uart->Out(0x3F8, static_cast<std::uint8_t>(options_.line_speed_divisor));
    uart->Out(0x3F9, static_cast<std::uint8_t>(options_.line_speed_divisor >> 8));
    uart->Out(0x3FB, options_.line_lcr);
  }
}

VantoHarness::~VantoHarness() {
  // The program's function calls into app_, so the world has to be stopped before app_ is
  // destroyed.
  world.Shutdown();
  app = nullptr;
  app_.reset();
  std::error_code ec;
  // With the error code overload, a folder that cannot be removed does not throw out of the
  // destructor.
  std::filesystem::remove_all(drive_c_, ec);
}

void VantoHarness::Launch() {
  app_ = std::make_unique<App>(*machine, options_.args);
  app = app_.get();
  world.StartProgram([this] { return pc::RunProgram(machine->exits(), [this] { app_->Run(); }); });
}

void VantoHarness::Start() {
  Launch();
  // StartUp ends with a 2-second pause; after it the loop idles.
  RunFor(2100 * pc::kMillisecond);
  RunUntilIdle();
}

bool VantoHarness::RunUntilScreenShows(std::string_view text, pc::Nanos limit) {
  return world.RunUntil([this, text] { return ScreenContains(text); }, limit);
}

void VantoHarness::TypeText(std::string_view text) {
  std::vector<std::uint16_t> keys;
  for (char c : text) keys.push_back(pc::key::Char(c));
  world.Type(keys);
}

pc::Frame VantoHarness::Screen() const {
  pc::Frame f;
  machine->video().Render(f, pc::RenderDetail::kCellsOnly);
  return f;
}

char VantoHarness::CharAt(int row, int column) const {
  const pc::Frame v = Screen();
  // A cell is two bytes, character then attribute, row after row. Row 2, column 3 of an 80-column
  // screen is (80 + 2) * 2 = byte 164, its attribute byte 165. Neither coordinate is checked, so
  // both must lie on the screen.
  return static_cast<char>(v.cells[static_cast<std::size_t>(((row - 1) * v.columns + (column - 1)) * 2)]);
}

std::uint8_t VantoHarness::AttrAt(int row, int column) const {
  const pc::Frame v = Screen();
  return v.cells[static_cast<std::size_t>(((row - 1) * v.columns + (column - 1)) * 2 + 1)];
}

std::string VantoHarness::Row(int row) const {
  const pc::Frame v = Screen();
  // The result is 80 characters long at any screen width: a narrower screen leaves blanks, a wider
  // one is cut.
  std::string s(80, ' ');
  const std::uint8_t* cells = v.cells.data() + (row - 1) * v.columns * 2;
  for (int c = 0; c < 80 && c < v.columns; ++c) s[static_cast<std::size_t>(c)] = static_cast<char>(cells[2 * c]);
  return s;
}

std::string VantoHarness::RowText(int row) const {
  std::string s = Row(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool VantoHarness::ScreenContains(std::string_view text) const {
  const pc::Frame v = Screen();
  // In a graphics mode there are no character cells to search.
  if (!v.text) return false;
  std::string row(static_cast<std::size_t>(v.columns), ' ');
  for (int r = 0; r < v.rows; ++r) {
    const std::uint8_t* cells = v.cells.data() + r * v.columns * 2;
    for (int c = 0; c < v.columns; ++c) row[static_cast<std::size_t>(c)] = static_cast<char>(cells[2 * c]);
    // Each row is searched by itself, so text that wraps onto the next row is not found.
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string VantoHarness::ScreenDump() const {
  std::string s;
  for (int r = 1; r <= 25; ++r) s += RowText(r) + "\n";
  return s;
}

int VantoHarness::CursorRow() const { return Screen().cursor_row + 1; }
int VantoHarness::CursorColumn() const { return Screen().cursor_column + 1; }

std::pair<int, int> VantoHarness::CursorShape() const {
  // The start line is in the high byte: 0x0607 gives {6, 7}.
  const std::uint16_t shape = machine->memory().Read16(pc::bda::kCursorShape);
  return {shape >> 8, shape & 0xFF};
}

void VantoHarness::WriteFile(const std::string& name, std::string_view contents) {
  std::ofstream out(drive_c_ / name, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string VantoHarness::ReadFile(const std::string& name) const {
  // A missing file reads as an empty string; FileExists tells the two apart.
  std::ifstream in(drive_c_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool VantoHarness::FileExists(const std::string& name) const {
  return std::filesystem::exists(drive_c_ / name);
}

}  // namespace vanto::test
