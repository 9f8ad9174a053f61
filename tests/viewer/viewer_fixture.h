// The off-line viewer on a simulated machine: a folder of picture files as
// drive C:, VANTO started with /O (or from the terminal), keys in, the text
// screen and video memory checked.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vanto_harness.h"

namespace vanto::test {

// The viewer's colours on a colour display.
inline constexpr std::uint8_t kListAttr = 0x06;
inline constexpr std::uint8_t kBarAttr = 0x1F;

// What the pick list shows in one cell.
struct Cell {
  int row = 0;
  int column = 0;
  std::string name;  // trimmed
  bool operator==(const Cell&) const = default;
};

class ViewerTest : public ::testing::Test {
 protected:
  // Starts VANTO with /O and the given further arguments, on a machine
  // whose C: already holds the files written by AddFile; with `settle`, runs
  // it until it waits for a key.
  void StartViewer(std::vector<std::string> args = {}, HarnessOptions options = {}, bool settle = true);
  // The same with exactly the given command line.
  void StartWith(std::vector<std::string> args, HarnessOptions options = {}, bool settle = true);
  // Starts VANTO in the terminal (for Alt-G).
  void StartTerminal(HarnessOptions options = {});
  // Files on C: (or in a folder of it) before the start.
  void AddFile(const std::string& name, const std::string& contents);
  void AddPicture(const std::string& libraryName, const std::string& name = "");
  // Files named F001.GIF ... in C:.
  void AddNumberedFiles(int count, const std::string& extension = "GIF");

  void Press(std::uint16_t key);
  void Press(const std::vector<std::uint16_t>& keys);

  // The cell the marker bar is on (marker colour or its tag colour).
  std::optional<Cell> Marker() const;
  Cell CellAt(int row, int column) const;
  std::string Status() const;
  // Rows 1 to 24, one per line: the screen without the status line, whose
  // clock moves on.
  std::string Rows() const;

  // The bytes of the library picture (the host simulator's built folder).
  static std::string LibraryFile(const std::string& name);
  static std::filesystem::path LibraryDir();

  std::unique_ptr<VantoHarness> h;
  std::vector<std::pair<std::string, std::string>> files_;
};

}  // namespace vanto::test
