// BRASKO on a simulated machine: the current setting, both questions, the
// two bytes it writes, its messages and exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "patch/brasko.h"
#include "patch_fixture.h"
#include "pc/keyboard.h"
#include "write_faults.h"

namespace vanto::test {
namespace {

using brasko::BraskoMain;

constexpr std::size_t kAt = 7000;  // where the block lies in the test's program file

// Builds the same filler on each call, so two results differ only in the chipset and mode bytes.
// The tests use it both for the file they start from and for the file they expect, which lets one
// comparison cover all 12000 bytes. The defaults 0 and 5 are what BRASKO shows as standard VGA at
// 320x200.
std::string ProgramFile(std::uint8_t chipset = 0, std::uint8_t mode = 5) {
  return WithSvgaBlock(Filler(12000), kAt, chipset, mode);
}

// The row that shows `text`, or 0.
int RowOf(ProgramHarness& h, std::string_view text) {
  // Screen rows count from 1, which leaves 0 free to mean "not shown". When several rows hold the
  // text, the topmost is returned.
  for (int row = 1; row <= 25; ++row)
    if (h.Row(row).find(text) != std::string::npos) return row;
  return 0;
}

// A name without a dot gets .EXE, and the result is cut to 12 characters. "farlox12" just fits: 8
// + 4 = 12. The dot in ".\vanto" counts although it belongs to the path, so no .EXE is added
// there. A full path loses its end, as the first 12 characters of C:\TOOLS\VANTO.EXE stop after
// VAN.
TEST(BraskoNames, CutTo12WithExeWhenThereIsNoDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"vanto", "VANTO.EXE"},
      {"vanto.exe", "VANTO.EXE"},
      {"VANTO.EXE", "VANTO.EXE"},
      {".\\vanto", ".\\VANTO"},
      {"farlox12", "FARLOX12.EXE"},
      {"abcdefghijklm", "ABCDEFGHIJKL"},
      {"C:\\TOOLS\\VANTO.EXE", "C:\\TOOLS\\VAN"},
  };
  for (const auto& [argument, name] : cases) EXPECT_EQ(brasko::ProgramFileName(argument), name) << argument;
}

// The first accepted key is the chipset as stored, and the second is a menu number stored one
// higher: "61" gives chipset 6 and mode 1 + 1 = 2. In the case with stray keys 8, 9 and x are
// passed over until 1 is taken, then 0, 5 and a until 2, which is stored as 3. Chipset 0 skips the
// second question and stores mode 5 by itself.
TEST(BraskoRun, AsksAndWritesTheTwoBytes) {
  struct Case {
    const char* what;
    std::string keys;
    std::uint8_t chipset, mode;
    bool mode_question;
  } cases[] = {
      {"Paradise at 640x480", "22", 2, 3, true},
      {"1 is 800x600", "61", 6, 2, true},
      {"3 is 640x350/400", "73", 7, 4, true},
      {"4, not on the menu, is 320x200", "34", 3, 5, true},
      {"keys outside the choices are not taken", "89x1" "05a2", 1, 3, true},
      {"standard VGA asks nothing more", "0", 0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramHarness h;
    // The file starts as chipset 4 and mode 2. No case picks chipset 4, so a run that wrote
    // nothing would fail. The host name is vanto, while the program's messages call it VANTO.EXE.
    h.WriteFile("vanto", ProgramFile(4, 2), true);
    h.Launch(BraskoMain, {"vanto"});
    ASSERT_TRUE(h.RunUntilIdle());
    h.TypeText(c.keys);
    ASSERT_TRUE(h.RunUntilExit());
    EXPECT_EQ(h.exit_code(), 0);
    const std::string file = h.ReadFile("vanto");
    EXPECT_EQ(static_cast<std::uint8_t>(file[kAt + 16]), c.chipset);
    EXPECT_EQ(static_cast<std::uint8_t>(file[kAt + 17]), c.mode);
    // The two checks above name the byte that is wrong; this one compares the whole file, so a
    // stray write anywhere else, or a change of length, fails as well.
    std::string expected = ProgramFile(c.chipset, c.mode);
    EXPECT_EQ(file, expected);
    EXPECT_EQ(RowOf(h, "Max 256-color mode size number") != 0, c.mode_question);
    EXPECT_NE(RowOf(h, "VANTO.EXE Updated"), 0) << h.ScreenDump();
  }
}

// Checks the layout by row and column, both counted from 1, with attribute 0x07 for normal text
// and 0x0F for bright. It stops at each question in turn, so the screen is compared before and
// after the scroll that the second question causes.
TEST(BraskoRun, ShowsTheCurrentSettingInBrightText) {
  ProgramHarness h;
  h.WriteFile("vanto", ProgramFile(4, 2), true);
  h.Launch(BraskoMain, {"vanto"});
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(1), "BRASKO - Utility to set SVGA chipset support in Velmora programs");
  EXPECT_EQ(h.RowText(3), "");
  EXPECT_EQ(h.RowText(4), "Chipset currently set for VANTO.EXE: ATI VGA Wonder  (Max 800x600)");
  EXPECT_EQ(h.AttrAt(4, 1), 0x07);
  // The text up to and including the space after the colon is 37 characters long, so bright text
  // has to start at column 38. The setting itself has 29 characters, which puts its closing
  // parenthesis at column 66.
  EXPECT_EQ(h.AttrAt(4, 37), 0x07);
  EXPECT_EQ(h.AttrAt(4, 38), 0x0F);
  EXPECT_EQ(h.AttrAt(4, 66), 0x0F);
  EXPECT_EQ(h.RowText(5), "");
  EXPECT_EQ(h.RowText(6), "Specify chipset by number.  Popular cards are noted by their chipset type;");
  EXPECT_EQ(h.RowText(10), "  0 - No support for SVGA extended modes");
  EXPECT_EQ(h.AttrAt(10, 3), 0x0F);
  EXPECT_EQ(h.RowText(17), "  7 - Everex");
  EXPECT_EQ(h.RowText(18), "Chipset number to support ([esc] aborts):");
  EXPECT_EQ(h.AttrAt(18, 1), 0x07);
  EXPECT_EQ(h.CursorRow(), 18);
  // The prompt ends at column 41 and one space follows, so the answer is typed at column 43.
  EXPECT_EQ(h.CursorColumn(), 43);

  h.TypeText("5");
  ASSERT_TRUE(h.RunUntilIdle());
  // The screen has scrolled up one row.
  EXPECT_EQ(h.RowText(17), "Chipset number to support ([esc] aborts): 5");
  EXPECT_EQ(h.RowText(18), "");
  EXPECT_EQ(h.RowText(19), "Specify by number the maximum resolution your card/monitor combination");
  EXPECT_EQ(h.RowText(22), "  1 - 800x600");
  EXPECT_EQ(h.AttrAt(22, 3), 0x0F);
  EXPECT_EQ(h.RowText(25), "Max 256-color mode size number ([esc] aborts):");
  EXPECT_EQ(h.AttrAt(25, 1), 0x07);
  // Leaves at the second question, so the program ends without an answer for the mode.
  h.Key(pc::key::kEsc);
  ASSERT_TRUE(h.RunUntilExit());
}

// Covers values that the menus do not offer as well. Mode 1 shows as 1024x768 although the menu
// starts at 800x600, which is stored as 2. Modes 0 and 6 fall back to 320x200, and chipset 9 is
// shown as an unknown type. Each case stops at the first question, since the setting is already on
// row 4 by then.
TEST(BraskoRun, NamesEveryStoredValue) {
  struct Case {
    std::uint8_t chipset, mode;
    const char* shown;
  } cases[] = {
      {0, 5, "Standard VGA  (Max 320x200)"}, {1, 1, "Tseng Labs  (Max 1024x768)"},
      {2, 2, "Paradise  (Max 800x600)"},     {3, 3, "Video 7  (Max 640x480)"},
      {5, 4, "Trident  (Max 640x350/400)"},  {6, 0, "Chips&Tech  (Max 320x200)"},
      {7, 6, "Everex  (Max 320x200)"},       {9, 5, "Unknown type!  (Max 320x200)"},
  };
  for (const Case& c : cases) {
    ProgramHarness h;
    h.WriteFile("vanto", ProgramFile(c.chipset, c.mode), true);
    h.Launch(BraskoMain, {"vanto"});
    ASSERT_TRUE(h.RunUntilIdle());
    EXPECT_EQ(h.RowText(4), std::string("Chipset currently set for VANTO.EXE: ") + c.shown);
  }
}

// Each way to stop early must give exit code 1, leave its message as the last text and keep the
// bytes. The stamp tells how far the run got: once the file has been opened, closing it sets
// today's date even though nothing was written. In the case that ends inside the block, the cut at
// kAt + 17 keeps the chipset byte at kAt + 16 and drops the mode byte.
TEST(BraskoRun, EndsWithCode1AndChangesNoByte) {
  struct Case {
    const char* what;
    std::string argument;  // "" for none
    std::string file;      // "" for none
    bool read_only;
    std::string keys;
    std::string last_line;
    bool stamped;  // the file was opened, so it is closed with today's date
  } cases[] = {
      {"no argument", "", ProgramFile(), false, "", "[Filename] is either VANTO or FARLOX", false},
      {"no such file", "farlox", "", false, "", "Error initializing FARLOX.EXE", false},
      {"no mark", "vanto", Filler(12000), false, "", "Error initializing VANTO.EXE", true},
      {"read-only", "vanto", ProgramFile(), true, "", "Error initializing VANTO.EXE", false},
      {"the file ends inside the block", "vanto", ProgramFile().substr(0, kAt + 17), false, "",
       "Error 100 reading VANTO.EXE", true},
      {"a name cut to 12", "abcdefghijklm", ProgramFile(), false, "", "Error initializing ABCDEFGHIJKL",
       false},
      {"Esc at the chipset", "vanto", ProgramFile(), false, "\x1b", "No changes made", true},
      {"Esc at the mode", "vanto", ProgramFile(), false, "2\x1b", "No changes made", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramHarness h;
    if (!c.file.empty()) {
      h.WriteFile("vanto", c.file, true);
      // The stamp is set after the file is written, as writing gives it the host's current time. A
      // known old date is needed to tell a file that was closed by BRASKO from one it did not
      // open.
      SetStamp(h, "VANTO.EXE", 1989, 6, 1, 14, 30, 10);
      if (c.read_only)
        std::filesystem::permissions(h.drive_c() / "vanto",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    h.Launch(BraskoMain, c.argument.empty() ? std::vector<std::string>{} : std::vector{c.argument});
    ASSERT_TRUE(h.RunUntilIdle());
    // For the cases that fail before a question the string is empty, so nothing is typed.
    h.TypeText(c.keys);
    ASSERT_TRUE(h.RunUntilExit());
    EXPECT_EQ(h.exit_code(), 1);
    const int row = RowOf(h, c.last_line);
    ASSERT_NE(row, 0) << h.ScreenDump();
    EXPECT_EQ(h.RowText(row), c.last_line);
    // The blank row below shows that nothing was printed after the message.
    EXPECT_EQ(h.RowText(row + 1), "");
    if (!c.file.empty()) {
      EXPECT_EQ(h.ReadFile("vanto"), c.file);
      EXPECT_EQ(StampOf(h, "VANTO.EXE"),
                c.stamped ? Stamp(1993, 3, 15, 14, 30, 10) : Stamp(1989, 6, 1, 14, 30, 10));
    }
  }
}

// The answers change chipset 0 to 1 and mode 5 to 3. The first write succeeds and the second
// fails, so the file can match its old content only if the chipset byte is put back.
TEST(BraskoRun, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
  WriteFaults faults;
  faults.fail_write = 2;  // the largest mode
  ProgramHarnessOptions o;
  o.files = &faults;
  ProgramHarness h(o);
  h.WriteFile("vanto", ProgramFile(), true);
  h.Launch(BraskoMain, {"vanto"});
  ASSERT_TRUE(h.RunUntilIdle());
  h.TypeText("12");
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_EQ(h.exit_code(), 1);
  EXPECT_NE(RowOf(h, "Error 29 writing VANTO.EXE - no changes made"), 0) << h.ScreenDump();
  EXPECT_EQ(RowOf(h, "Updated"), 0);
  EXPECT_EQ(h.ReadFile("vanto"), ProgramFile());
}

// Key 0 stores chipset 0 and mode 5, which the file already holds. The date changes all the same,
// so it does not depend on the bytes being different, and the time of day stays at 14:30:10.
TEST(BraskoRun, AnUpdateStampsTodayWithTheOldTime) {
  ProgramHarness h;
  h.WriteFile("vanto", ProgramFile(), true);
  SetStamp(h, "VANTO.EXE", 1989, 6, 1, 14, 30, 10);
  h.Launch(BraskoMain, {"VANTO.EXE"});
  ASSERT_TRUE(h.RunUntilIdle());
  h.TypeText("0");
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_EQ(StampOf(h, "VANTO.EXE"), Stamp(1993, 3, 15, 14, 30, 10));
}

}  // namespace
}  // namespace vanto::test

namespace vanto::test {
namespace {

// BRASKO runs here as a child of another program, found by its registered name on the program
// drive. The two numbers are separate: Exec returns whether the start worked, and last_exit_code
// gives the child's own code. Both start at -1 so that a launch that does nothing cannot pass as
// 0.
TEST(BraskoRun, RunsByNameFromTheMachinesProgramDrive) {
  ProgramHarness h;
  h.machine->programs().Register("BRASKO.EXE", brasko::BraskoMain);
  h.WriteFile("vanto", WithSvgaBlock(Filler(12000), 7000, 0, 5), true);
  int result = -1, code = -1;
  h.Launch([&](pc::Machine& m, std::vector<std::string>) {
    result = m.Exec(std::string(1, m.program_drive()) + ":\\BRASKO.EXE", "vanto");
    code = m.last_exit_code();
    return 0;
  }, {});
  ASSERT_TRUE(h.RunUntilIdle());
  h.TypeText("3");
  h.TypeText("2");
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(h.ReadFile("vanto")[7000 + 16], 3);
}

}  // namespace
}  // namespace vanto::test
