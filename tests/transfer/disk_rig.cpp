/*
 * Runs the App inside an emulated machine whose C: drive is a fresh temporary directory. The
 * constructor sets up the disk, then the machine, then its serial port; Start creates the App, so
 * app is set only from then on. Keys and screen go through the machine, while the file helpers
 * work on the host directory directly, past the DOS layer.
 */
#include "disk_rig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pc/keyboard.h"
#include "pc/program.h"
#include "pc/uart8250.h"

namespace vanto::test {

DiskRig::DiskRig() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vanto-disk-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  drive_c_ = pattern;
  dos_ = std::make_unique<pc::DosFileSystem>(disk);
  dos_->Mount('C', drive_c_.string());
  pc::MachineConfig config;
  config.com[0] = &line;
  config.dos = dos_.get();
  machine = std::make_unique<pc::Machine>(world.clock(), world, config);
  world.Attach(*machine);
  // 9600 baud, 8N1 left on the port, as the harness does.
  pc::Uart8250* uart = machine->uart(1);
  // Bit 7 of the line control register turns the next two ports into the divisor, 115200 / 12 =
  // 9600; writing 0x03 turns them back.
  uart->Out(0x3FB, 0x80);
  uart->Out(0x3F8, 12);
  uart->Out(0x3F9, 0);
  uart->Out(0x3FB, 0x03);
}

DiskRig::~DiskRig() {
  // The world stops first, while the App and the machine its program runs on still exist.
  world.Shutdown();
  app = nullptr;
  app_.reset();
  std::error_code ec;
  std::filesystem::remove_all(drive_c_, ec);
}

void DiskRig::Start() {
  app_ = std::make_unique<App>(*machine, std::vector<std::string>{});
  app = app_.get();
  world.StartProgram([this] { return pc::RunProgram(machine->exits(), [this] { app_->Run(); }); });
  world.RunFor(2100 * pc::kMillisecond);
  world.RunUntilIdle();
}

void DiskRig::TypeText(std::string_view text) {
  std::vector<std::uint16_t> keys;
  for (char c : text) keys.push_back(pc::key::Char(c));
  world.Type(keys);
}

std::string DiskRig::Row(int row) const {
  const pc::TextView v = machine->video().View();
  std::string s;
  // Cells are pairs of character and attribute bytes, so row 2 of an 80-column screen starts at
  // byte 160.
  for (int c = 0; c < 80; ++c) s.push_back(static_cast<char>(v.cells[((row - 1) * v.columns + c) * 2]));
  return s;
}

std::string DiskRig::ScreenDump() const {
  std::string s;
  for (int r = 1; r <= 25; ++r) {
    std::string row = Row(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    s += row + "\n";
  }
  return s;
}

void DiskRig::WriteFile(const std::string& name, std::string_view contents) {
  std::ofstream out(drive_c_ / name, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string DiskRig::ReadFile(const std::string& name) const {
  std::ifstream in(drive_c_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool DiskRig::FileExists(const std::string& name) const {
  return std::filesystem::exists(drive_c_ / name);
}

}  // namespace vanto::test
