// The built tintor and brasko, in a real terminal, on a copy of the built
// vanto; then the copy itself, which must show or hold what they wrote.
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "patch/patch_blocks.h"
#include "patch/patch_marks.h"
#include "tmux_session.h"

namespace vanto::test {
namespace {

namespace fs = std::filesystem;

// Drives the two patch utilities through a tmux terminal on a private copy of the program, then
// checks that copy by its bytes and by running it. Each test gets its own folder from the fixture,
// types keys into a utility, waits for its end marker, and only then reads the file back, since
// the update must be finished by then. The marks are found by a plain search of the file. A second
// route through the ELF tables shows that the marked bytes are the ones loaded as the program's
// variables.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <std::size_t N>
std::size_t Find(const std::string& file, const std::array<std::uint8_t, N>& pattern) {
  return file.find(std::string(pattern.begin(), pattern.end()));
}

// Where in the file the loaded program's variable `symbol` begins: its
// address from the symbol table, through the segment that loads it.
std::size_t FileOffsetOfSymbol(const std::string& elf, const std::string& symbol) {
  // Zero means failure all the way through: no ELF header, no such symbol, or an address that no
  // loaded segment holds in the file.
  if (elf.size() < sizeof(Elf64_Ehdr) || std::memcmp(elf.data(), ELFMAG, SELFMAG) != 0) return 0;
  Elf64_Ehdr eh;
  std::memcpy(&eh, elf.data(), sizeof eh);
  auto section = [&](std::size_t i) {
    Elf64_Shdr sh;
    // Headers are copied out with memcpy because their place in the string need not suit the
    // alignment of the struct.
    std::memcpy(&sh, elf.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
    return sh;
  };
  std::uint64_t address = 0;
  for (std::size_t i = 0; i < eh.e_shnum && address == 0; ++i) {
    const Elf64_Shdr symtab = section(i);
    if (symtab.sh_type != SHT_SYMTAB) continue;
    // A symbol table's sh_link is the index of its string table, and st_name is an offset into
    // that table.
    const Elf64_Shdr strtab = section(symtab.sh_link);
    for (std::size_t s = 0; s < symtab.sh_size / sizeof(Elf64_Sym); ++s) {
      Elf64_Sym sym;
      std::memcpy(&sym, elf.data() + symtab.sh_offset + s * sizeof sym, sizeof sym);
      if (symbol == elf.data() + strtab.sh_offset + sym.st_name) {
        address = sym.st_value;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < eh.e_phnum && address != 0; ++i) {
    Elf64_Phdr ph;
    std::memcpy(&ph, elf.data() + eh.e_phoff + i * eh.e_phentsize, sizeof ph);
    // The test is against p_filesz, not p_memsz, because the zero-filled tail of a segment has no
    // bytes in the file. With p_vaddr 0x4000 and p_offset 0x3000, address 0x4010 gives file offset
    // 0x3010.
    if (ph.p_type == PT_LOAD && address >= ph.p_vaddr && address < ph.p_vaddr + ph.p_filesz)
      return static_cast<std::size_t>(address - ph.p_vaddr + ph.p_offset);
  }
  return 0;
}

class PatchedCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    // Process id and test name together keep runs side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("vanto-copy-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    fs::copy_file(VANTO_EXE, dir_ / "vanto", fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string InDir(const std::string& command) const {
    // The shell applies these settings to the first program only, not to what a caller puts after
    // a semicolon.
    return "cd " + ShellQuote(dir_.string()) + " && COLORTERM= TERM=xterm " + command;
  }

  fs::path dir_;
};

TEST_F(PatchedCopy, TintorsStatusLineColourShowsOnTheCopysStatusLine) {
  {
    TmuxSession tmux("tintor");
    // The closing sleep keeps the pane open, so the marker can still be read after the utility has
    // ended.
    tmux.Start(InDir(std::string(TINTOR_EXE) + " vanto; echo TINTOR-ENDED; sleep 30"));
    ASSERT_TRUE(tmux.WaitFor("F1=Edit", 60)) << tmux.Screen();
    // Status line: yellow on red; past the last field the run ends.
    tmux.Keys("F1 Enter Enter 4 e");
    // Typing 4e moved the cursor from the third to the fourth of eleven fields, so eight Enters
    // pass fields 4 to 11 and the last one ends the run with the value kept.
    for (int i = 0; i < 8; ++i) tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("[4E ]")) << tmux.Screen();
    tmux.Keys("F10");
    ASSERT_TRUE(tmux.WaitFor("Updated")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitFor("TINTOR-ENDED")) << tmux.Screen();
  }
  const std::string file = ReadAll(dir_ / "vanto");
  const std::size_t at = Find(file, patch::kColourPattern);
  ASSERT_NE(at, std::string::npos);
  // Index 2 is the third attribute, the field edited above: background 4 (red), foreground E
  // (yellow).
  EXPECT_EQ(static_cast<std::uint8_t>(file[at + patch::kColourSetOffset + 2]), 0x4E);

  std::string row25;
  {
    TmuxSession tmux("copy");
    tmux.Start(InDir("./vanto --display=tty --com1=exec:cat; sleep 30"));
    // Polls because the line changes during start-up. The result is not checked here; the
    // assertion below reports the last line seen.
    Eventually([&] {
      std::istringstream lines(tmux.ScreenWithAttributes());
      // The status line, wherever the terminal shows the screen.
      std::string line;
      while (std::getline(lines, line))
        if (line.find("[Home] for Menu") != std::string::npos) row25 = line;
      return row25.find("[Home] for Menu") != std::string::npos &&
             row25.find("Initializing") == std::string::npos;
    });
  }
  ASSERT_NE(row25.find("[Home] for Menu"), std::string::npos) << row25;
  // Yellow (93) on red (41), not white on blue.
  EXPECT_NE(row25.find("93"), std::string::npos) << row25;
  EXPECT_NE(row25.find("41m"), std::string::npos) << row25;
  EXPECT_EQ(row25.find("44m"), std::string::npos) << row25;
}

TEST_F(PatchedCopy, BraskosBytesAreWhatTheCopyLoadsAsItsSvgaBlock) {
  {
    TmuxSession tmux("brasko");
    tmux.Start(InDir(std::string(BRASKO_EXE) + " vanto; echo BRASKO-ENDED=$?; sleep 30"));
    ASSERT_TRUE(tmux.WaitFor("Chipset number to support", 60)) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("VANTO.EXE: Standard VGA  (Max 320x200)"), std::string::npos);
    tmux.Keys("1");
    ASSERT_TRUE(tmux.WaitFor("Max 256-color mode size number")) << tmux.Screen();
    tmux.Keys("2");
    ASSERT_TRUE(tmux.WaitFor("BRASKO-ENDED=0")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("VANTO.EXE Updated"), std::string::npos);
  }
  const std::string file = ReadAll(dir_ / "vanto");
  const std::size_t at = Find(file, patch::kSvgaPattern);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(file[at + patch::kChipsetOffset], 1);  // Tseng Labs
  // The menu digit is not the stored byte: choice 2 typed above is held as 3.
  EXPECT_EQ(file[at + patch::kMaxModeOffset], 3);  // 640x480
  // The bytes lie where the program's initialised block is loaded from.
  EXPECT_EQ(FileOffsetOfSymbol(file, "vanto_svga_patch_block"), at);
  // Both lookups failing could not pass as a match, as one gives 0 and the other npos.
  EXPECT_EQ(FileOffsetOfSymbol(file, "vanto_colour_patch_block"), Find(file, patch::kColourPattern));
  // And the copy still starts and ends as before.
  EXPECT_EQ(std::system(InDir("./vanto --display=none </dev/null >/dev/null 2>&1").c_str()), 0);
}

TEST_F(PatchedCopy, BothRunFromVantosOwnPromptInItsTerminal) {
  // The copy runs itself, its DOS prompt is the machine's, and TINTOR and
  // BRASKO are its drive M:'s programs: they patch the copy's file (C:'s
  // VANTO.EXE) in the same terminal, and what they end with stays there.
  {
    TmuxSession tmux("prompt");
    tmux.Start(InDir("./vanto --display=tty --comspec=machine --com1=exec:cat; echo VANTO-ENDED=$?; sleep 30"),
               80, 25);
    ASSERT_TRUE(tmux.WaitFor("[Home] for Menu", 60)) << tmux.Screen();
    tmux.Keys("M-a");
    ASSERT_TRUE(tmux.WaitFor("C:\\>")) << tmux.Screen();
    tmux.Keys("'dir m:\\' Enter");
    // The listing is drawn a line at a time: BRASKO's line comes first.
    ASSERT_TRUE(tmux.WaitFor("BRASKO   EXE")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("TINTOR   EXE")) << tmux.Screen();

    tmux.Keys("cls Enter 'brasko vanto' Enter");
    ASSERT_TRUE(tmux.WaitFor("Chipset number to support", 60)) << tmux.Screen();
    tmux.Keys("3");
    ASSERT_TRUE(tmux.WaitFor("Max 256-color mode size number")) << tmux.Screen();
    tmux.Keys("1");
    ASSERT_TRUE(tmux.WaitFor("VANTO.EXE Updated")) << tmux.Screen();
    tmux.Keys("'tintor nosuch' Enter");
    ASSERT_TRUE(tmux.WaitFor("File NOSUCH.EXE not found - aborting")) << tmux.Screen();
    // Both messages, and the prompt after them.
    EXPECT_NE(tmux.Screen().find("VANTO.EXE Updated"), std::string::npos) << tmux.Screen();

    tmux.Keys("'tintor vanto' Enter");
    ASSERT_TRUE(tmux.WaitFor("F1=Edit")) << tmux.Screen();
    tmux.Keys("F1 Enter Enter 4 e");
    for (int i = 0; i < 8; ++i) tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("[4E ]")) << tmux.Screen();
    tmux.Keys("F10");
    ASSERT_TRUE(tmux.WaitFor("Updated")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(Eventually([&] { return tmux.Screen().find("F1=Edit") == std::string::npos; })) << tmux.Screen();
    tmux.Keys("'EXIT' Enter");
    ASSERT_TRUE(tmux.WaitFor("[Home] for Menu")) << tmux.Screen();
    tmux.Keys("M-x");
    ASSERT_TRUE(tmux.WaitFor("VANTO-ENDED=0")) << tmux.Screen();
  }
  const std::string file = ReadAll(dir_ / "vanto");
  const std::size_t svga = Find(file, patch::kSvgaPattern);
  ASSERT_NE(svga, std::string::npos);
  EXPECT_EQ(file[svga + patch::kChipsetOffset], 3);  // Video 7
  EXPECT_EQ(file[svga + patch::kMaxModeOffset], 2);  // 800x600
  const std::size_t colour = Find(file, patch::kColourPattern);
  ASSERT_NE(colour, std::string::npos);
  EXPECT_EQ(static_cast<std::uint8_t>(file[colour + patch::kColourSetOffset + 2]), 0x4E);
  // The marks are still in the patched file once each: the utilities in it
  // found the blocks, not themselves.
  EXPECT_EQ(file.find(std::string(patch::kSvgaPattern.begin(), patch::kSvgaPattern.end()), svga + 1),
            std::string::npos);
  EXPECT_EQ(file.find(std::string(patch::kColourPattern.begin(), patch::kColourPattern.end()), colour + 1),
            std::string::npos);
}

}  // namespace
}  // namespace vanto::test
