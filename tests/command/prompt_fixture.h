// COMMAND.COM on a simulated machine with C: and D: on fresh temporary
// folders: keys in, screen out.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/files/host_files.h"
#include "pc/command/command_main.h"
#include "pc/dos/dos_file_system.h"
#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "pc/sim/sim_world.h"

namespace pc::command::test {

namespace fs = std::filesystem;

class PromptTest : public ::testing::Test {
 protected:
  PromptTest() {
    std::string pattern = (fs::temp_directory_path() / "vanto-prompt-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    base_ = pattern;
    fs::create_directory(c_ = base_ / "c");
    fs::create_directory(d_ = base_ / "d");
    dos_.Mount('C', c_.string());
    dos_.Mount('D', d_.string());
    config_.dos = &dos_;
    config_.environment = {{"PATH", "C:\\BIN"}};
    machine_ = std::make_unique<Machine>(world_.clock(), world_, config_);
    world_.Attach(*machine_);
    machine_->programs().Register(kFileName, CommandMain);
    // A program of the machine that shows what it was given.
    machine_->programs().Register("ARGS.EXE", [](Machine& m, std::vector<std::string> args) {
      ScreenKit kit(m);
      std::string shown = "ARGS";
      for (const std::string& a : args) shown += " [" + a + "]";
      kit.WriteLine(shown);
      return static_cast<int>(args.size());
    });
  }
  ~PromptTest() override {
    world_.Shutdown();
    machine_.reset();
    std::error_code ec;
    for (auto& p : fs::recursive_directory_iterator(base_, ec))
      fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base_, ec);
  }

  // Starts the interactive prompt and lets it settle.
  void Start() {
    world_.StartProgram([this] { return CommandMain(*machine_, {}); });
    ASSERT_TRUE(world_.RunUntilIdle());
  }

  void Type(std::string_view text) {
    std::vector<std::uint16_t> keys;
    for (char c : text) keys.push_back(c == '\r' ? key::kEnter : key::Char(c));
    world_.Type(keys);
  }
  void Keys(const std::vector<std::uint16_t>& keys) { world_.Type(keys); }

  // Clears the screen, runs one command line and returns what it wrote:
  // the rows after the command's own, up to the blank row before the next
  // prompt.
  std::vector<std::string> Do(std::string_view line) {
    Type("CLS\r");
    Type(line);
    Type("\r");
    EXPECT_TRUE(world_.RunUntilIdle());
    std::vector<std::string> rows;
    const int prompt_row = CursorRow();
    for (int row = 2; row < prompt_row; ++row) rows.push_back(RowText(row));
    if (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  // The row the cursor is on: the next prompt after Do.
  std::string PromptRow() { return RowText(CursorRow()); }

  std::string RowText(int row) const {
    Frame v;
    machine_->video().Render(v, RenderDetail::kCellsOnly);
    std::string s;
    for (int c = 0; c < v.columns; ++c)
      s += static_cast<char>(v.cells[static_cast<std::size_t>(((row - 1) * v.columns + c) * 2)]);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // The cursor's row as the BIOS keeps it for page 0.
  int CursorRow() const { return (machine_->memory().Read16(bda::kCursorPos) >> 8) + 1; }
  std::string Screen() const {
    std::string s;
    for (int row = 1; row <= 25; ++row) s += RowText(row) + "\n";
    return s;
  }

  static void Put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path base_, c_, d_;
  host::PosixHostFiles host_;
  DosFileSystem dos_{host_};
  MachineConfig config_;
  SimWorld world_;
  std::unique_ptr<Machine> machine_;
};

using Lines = std::vector<std::string>;

}  // namespace pc::command::test
