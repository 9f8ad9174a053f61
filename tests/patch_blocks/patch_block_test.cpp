// The two patch blocks in VANTO's program file: laid out as the utilities
// expect, each mark exactly once, and read at run time — a patched copy of
// the program shows the patched colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/patch_data.h"
#include "patch/patch_blocks.h"
#include "patch/patch_marks.h"
#include "video/svga_patch_block.h"
#include "tmux_session.h"

namespace vanto {
namespace {

// Takes the raw bytes through stream-buffer iterators, so whitespace is kept. A file that cannot
// be opened gives an empty vector and no error, which the caller has to check for.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects every offset at which the pattern starts, overlapping ones too, so a caller can tell a
// missing mark from a doubled one. Comparing i + N with the size keeps the search inside a file
// shorter than the pattern.
template <std::size_t N>
std::vector<std::size_t> Find(const std::vector<unsigned char>& file,
                              const std::array<std::uint8_t, N>& pattern) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i + N <= file.size(); ++i)
    if (std::equal(pattern.begin(), pattern.end(), file.begin() + static_cast<std::ptrdiff_t>(i)))
      at.push_back(i);
  return at;
}

TEST(PatchBlocks, EachMarkIsInTheProgramFileOnceWithItsDefaults) {
  const auto file = ReadAll(VANTO_EXE);
  ASSERT_FALSE(file.empty());
  const auto colour = Find(file, patch::kColourPattern);
  ASSERT_EQ(colour.size(), 1u);
  const std::size_t c = colour[0];
  EXPECT_TRUE(std::equal(patch::kDefaultColourSet.begin(), patch::kDefaultColourSet.end(),
                         file.begin() + static_cast<std::ptrdiff_t>(c + patch::kColourSetOffset)));
  EXPECT_EQ(file[c + 25], 0);
  EXPECT_TRUE(std::equal(patch::kDefaultMonoSet.begin(), patch::kDefaultMonoSet.end(),
                         file.begin() + static_cast<std::ptrdiff_t>(c + patch::kMonoSetOffset)));
  const auto svga = Find(file, patch::kSvgaPattern);
  ASSERT_EQ(svga.size(), 1u);
  EXPECT_EQ(file[svga[0] + patch::kChipsetOffset], patch::kDefaultChipset);
  EXPECT_EQ(file[svga[0] + patch::kMaxModeOffset], patch::kDefaultMaxSvgaMode);
}

// These calls run in the test's own process, so they check the blocks linked into the test binary,
// not the file searched above.
TEST(PatchBlocks, TheRunningProgramReadsTheStoredSets) {
  EXPECT_EQ(StoredColourSet().attr, patch::kDefaultColourSet);
  EXPECT_EQ(StoredMonoSet().attr, patch::kDefaultMonoSet);
  EXPECT_EQ(StoredSvgaChipset(), 0);
  EXPECT_EQ(StoredMaxSvgaMode(), 5);
}

TEST(PatchBlocks, APatchedCopyShowsItsNewStatusLineColour) {
  if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vanto-patch-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path copy = dir / "vanto";
  std::filesystem::copy_file(VANTO_EXE, copy, std::filesystem::copy_options::overwrite_existing);

  // Status line: yellow on red instead of white on blue.
  auto file = ReadAll(copy.string());
  const auto at = Find(file, patch::kColourPattern);
  ASSERT_EQ(at.size(), 1u);
  // Attribute 4Eh has the background in its high digit, 4 for red, and the foreground in its low
  // one, Eh for yellow. One byte is replaced in place, so the file's other offsets stay as they
  // were.
  file[at[0] + patch::kColourSetOffset + kStatusLine] = 0x4E;
  {
    // The inner scope closes the stream, so the copy is written out and no longer open for writing
    // when the shell starts it.
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);

  std::string row25;
  {
    test::TmuxSession tmux("patch");
    tmux.Start("cd " + test::ShellQuote(dir.string()) +
               " && COLORTERM= TERM=xterm ./vanto --display=tty --com1=exec:cat; sleep 30");
    // Each poll stores the last matching row in row25, and the wait goes on until the start-up
    // text has left that row. The checks below judge whichever row was kept last.
    test::Eventually([&] {
      std::istringstream lines(tmux.ScreenWithAttributes());
      // The status line, wherever the terminal shows the screen.
      std::string line;
      while (std::getline(lines, line))
        if (line.find("[Home] for Menu") != std::string::npos) row25 = line;
      return row25.find("[Home] for Menu") != std::string::npos &&
             row25.find("Initializing") == std::string::npos;
    });
  }
  // Done after the session's scope has ended and before the ASSERT, which would leave the test at
  // once and the directory behind.
  std::filesystem::remove_all(dir);
  ASSERT_NE(row25.find("[Home] for Menu"), std::string::npos) << row25;
  // Yellow (93) on red (41), not white on blue.
  EXPECT_NE(row25.find("93"), std::string::npos) << row25;
  EXPECT_NE(row25.find("41m"), std::string::npos) << row25;
  EXPECT_EQ(row25.find("44m"), std::string::npos) << row25;
}

}  // namespace
}  // namespace vanto
