// TINTOR on a simulated machine: its start-up messages, the editor screen,
// the edit keys, swapping sets, writing both sets back and the stamp.
#include <gtest/gtest.h>

#include <filesystem>

#include "patch/tintor.h"
#include "patch_fixture.h"
#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "write_faults.h"

namespace vanto::test {
namespace {

using pc::key::Char;
using pc::key::F;
using tintor::TintorMain;

// Runs the colour editor inside a simulated machine: a test puts a made-up program file on drive
// C, launches the editor, sends keys, and reads characters, attributes and cursor from the screen.
// The machine must be run until idle after keys are sent, or the screen still shows the state
// before them; Type and Press do both steps. Edits live in memory until F10, so tests of editing
// compare the values on screen, while tests of updating compare the file's bytes and time stamp.
constexpr std::size_t kAt = 5000;  // where the block lies in the test's program file
// One attribute per field in screen order, row 3 first: high digit background, low digit
// foreground. The two sets differ in enough fields for the screen to show which one is in use.
const Set kColour = {0x07, 0x0F, 0x1F, 0x4F, 0x2F, 0x17, 0x1F, 0x17, 0x1E, 0x4F, 0x1E};
const Set kMono = {0x07, 0x0F, 0x70, 0x70, 0x0F, 0x07, 0x0F, 0x07, 0x0F, 0x70, 0x0F};

std::string ProgramFile(std::uint8_t filler = 0xAA) {
  return WithColourBlock(Filler(9000), kAt, kColour, kMono, filler);
}

// TINTOR on a program file "vanto" (VANTO.EXE to DOS), waiting in its editor.
void StartEditor(ProgramHarness& h, const std::string& file = ProgramFile()) {
  h.WriteFile("vanto", file, true);
  h.Launch(TintorMain, {"vanto"});
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_TRUE(h.RunUntilIdle());
  ASSERT_EQ(h.RowText(25).substr(0, 7), "F1=Edit") << h.ScreenDump();
}

std::string Values(ProgramHarness& h) {
  std::string s;
  // Row strings count from 0 and screen columns from 1, so offset 25 is column 26, where the
  // cursor stands on a field's first digit.
  for (int row = 3; row <= 13; ++row) s += h.Row(row).substr(25, 2) + (row < 13 ? " " : "");
  return s;
}

void Type(ProgramHarness& h, std::string_view text) {
  // The whole text is sent before the machine runs, so the editor must take several waiting keys
  // in turn.
  h.TypeText(text);
  ASSERT_TRUE(h.RunUntilIdle());
}

void Press(ProgramHarness& h, std::uint16_t key) {
  h.Key(key);
  ASSERT_TRUE(h.RunUntilIdle());
}

TEST(TintorNames, TheExtensionBecomesExe) {
  // Only a dot after the last separator starts an extension: the one in tools.old stays. A bare
  // trailing dot is replaced too, and a name longer than eight letters is not cut.
  const std::pair<const char*, const char*> cases[] = {
      {"vanto", "VANTO.EXE"},
      {"vanto.com", "VANTO.EXE"},
      {"Vanto.", "VANTO.EXE"},
      {"..\\vanto", "..\\VANTO.EXE"},
      {".\\vanto", ".\\VANTO.EXE"},
      {"../vanto", "../VANTO.EXE"},
      {"c:\\tools.old\\vanto", "C:\\TOOLS.OLD\\VANTO.EXE"},
      {"abcdefghijklm", "ABCDEFGHIJKLM.EXE"},
  };
  for (const auto& [argument, name] : cases) EXPECT_EQ(tintor::ProgramFileName(argument), name) << argument;
}

TEST(TintorStart, EndsWithAMessageAndChangesNothing) {
  // In the last case the file keeps 30 bytes of the block: the mark, the first set at 14 to 24,
  // and four bytes of the second, which starts at 26. The mark is therefore found, but reading the
  // sets runs short.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string file;  // "" for none
    bool read_only;
    bool over_seeking;  // the message is written over "Seeking ..."
    std::vector<std::string> lines;
  } cases[] = {
      {"no argument", {}, "", false, true,
       {"Syntax: TINTOR [program pathspec]",
        "This program allows you to modify the colors the QUONEX and VANTO programs",
        "earlier versions; damage to the program file may result.",
        "No program name provided - aborting"}},
      {"no such file", {"vanto"}, "", false, true, {"File VANTO.EXE not found - aborting"}},
      {"no mark", {"vanto"}, Filler(9000), false, true,
       {"File VANTO.EXE patch address mark not found - aborting"}},
      {"read-only", {"vanto"}, ProgramFile(), true, true,
       {"File VANTO.EXE patch address mark not found - aborting"}},
      {"the file ends inside the block", {"vanto"}, ProgramFile().substr(0, kAt + 30), false, false,
       {"Seeking patch address mark: Found.", "Error 100 reading VANTO.EXE - aborting"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramHarness h;
    if (!c.file.empty()) {
      h.WriteFile("vanto", c.file, true);
      // An old stamp, so that any rewrite or new stamp shows in the comparison at the end.
      SetStamp(h, "VANTO.EXE", 1989, 6, 1, 14, 30, 10);
      if (c.read_only)
        std::filesystem::permissions(h.drive_c() / "vanto",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    h.Launch(TintorMain, c.args);
    ASSERT_TRUE(h.RunUntilExit());
    // Giving up is not reported through the exit code; only the message tells.
    EXPECT_EQ(h.exit_code(), 0);
    EXPECT_EQ(h.RowText(1), "Velmora Programs Colors Patcher 1.0");
    EXPECT_EQ(h.AttrAt(1, 1), 0x0F);
    for (const std::string& line : c.lines) EXPECT_TRUE(h.ScreenContains(line)) << line << "\n" << h.ScreenDump();
    if (c.over_seeking) {
      EXPECT_FALSE(h.ScreenContains("Seeking")) << h.ScreenDump();
    }
    if (!c.file.empty()) {
      EXPECT_EQ(h.ReadFile("vanto"), c.file);
      EXPECT_EQ(StampOf(h, "VANTO.EXE"), Stamp(1989, 6, 1, 14, 30, 10));
    }
  }
}

TEST(TintorEditor, ShowsTheColourSetBesideTheChart) {
  ProgramHarness h;
  StartEditor(h);
  EXPECT_EQ(h.Row(1), pc::Center("Velmora Programs Colors Patcher 1.0", 80));
  EXPECT_EQ(h.AttrAt(1, 23), 0x0F);
  EXPECT_EQ(h.Row(3).substr(9, 20), "Normal text    [07 ]");
  EXPECT_EQ(h.Row(13).substr(9, 20), "Window Info    [1E ]");
  EXPECT_EQ(h.AttrAt(3, 10), 0x07);
  EXPECT_EQ(h.AttrAt(5, 26), 0x0F);
  EXPECT_EQ(Values(h), "07 0F 1F 4F 2F 17 1F 17 1E 4F 1E");
  // The sample of each field in its own attribute.
  EXPECT_EQ(h.Row(5).substr(39, 5), " * * ");
  // Row 5 is the third field, 1F in the colour set, and row 6 the fourth, 4F.
  EXPECT_EQ(h.AttrAt(5, 41), 0x1F);
  EXPECT_EQ(h.AttrAt(6, 41), 0x4F);
  EXPECT_EQ(h.Row(14).substr(14, 9), "Color Set");
  // The chart and its scales.
  EXPECT_EQ(h.Row(3).substr(58, 17), "    Foreground   ");
  EXPECT_EQ(h.Row(4).substr(58, 17), " 0123456789ABCDEF");
  EXPECT_EQ(h.AttrAt(4, 60), 0x0F);
  std::string side, digits;
  // Chart rows 5 to 12 stand for backgrounds 0 to 7 and columns 60 to 75 for foregrounds 0 to F,
  // so a cell's attribute is (row - 5) * 16 + column - 60. Row 6, column 75 gives 16 + 15 = 1F.
  for (int row = 5; row <= 12; ++row) {
    side += h.CharAt(row, 57);
    digits += h.CharAt(row, 59);
  }
  EXPECT_EQ(side, "Backgrnd");
  EXPECT_EQ(digits, "01234567");
  EXPECT_EQ(h.CharAt(6, 75), '*');
  EXPECT_EQ(h.AttrAt(6, 75), 0x1F);
  EXPECT_EQ(h.AttrAt(5, 60), 0x00);
  EXPECT_EQ(h.AttrAt(12, 75), 0x7F);
  EXPECT_EQ(h.CharAt(12, 76), ' ');
  // The key line, its key names bright.
  EXPECT_EQ(h.Row(25), "F1=Edit    F2=Swap Mono/Color Sets    F10=Update Program File   ESC=Exit Patcher");
  // Columns 2, 13, 41 and 67 are the last letters of F1, F2, F10 and ESC; columns 3 and 68 are the
  // equals signs after them, back in the normal attribute.
  EXPECT_EQ(h.AttrAt(25, 2), 0x0F);
  EXPECT_EQ(h.AttrAt(25, 3), 0x07);
  EXPECT_EQ(h.AttrAt(25, 13), 0x0F);
  EXPECT_EQ(h.AttrAt(25, 41), 0x0F);
  EXPECT_EQ(h.AttrAt(25, 67), 0x0F);
  EXPECT_EQ(h.AttrAt(25, 68), 0x07);
  EXPECT_FALSE(h.CursorVisible());
}

TEST(TintorEditor, StartsOnTheMonoSetOnAMonochromeDisplay) {
  ProgramHarnessOptions o;
  // The card has to be chosen before the harness is built from these options.
  o.machine.video.card = pc::VideoCard::kMda;
  ProgramHarness h(o);
  StartEditor(h);
  EXPECT_EQ(Values(h), "07 0F 70 70 0F 07 0F 07 0F 70 0F");
  EXPECT_EQ(h.Row(14).substr(14, 9), "Mono Set ");
}

TEST(TintorEditor, TwoDigitsSetAFieldAndMoveOnFirstKeysMoveOnly) {
  ProgramHarness h;
  StartEditor(h);
  Press(h, F(1));
  // 18 and 19 hex are the up and down arrows in the PC character set.
  EXPECT_EQ(h.Row(25), pc::Center("\x18\x19   0-9 A-F   CR=Accept    ESC=Abort", 80));
  EXPECT_TRUE(h.CursorVisible());
  EXPECT_EQ(h.CursorRow(), 3);
  EXPECT_EQ(h.CursorColumn(), 26);

  Type(h, "1f");  // 0x1F, on to the next field
  EXPECT_EQ(h.Row(3).substr(25, 3), "1F ");
  EXPECT_EQ(h.CursorRow(), 4);

  Type(h, "1");  // the old digits go; Enter now does nothing
  EXPECT_EQ(h.Row(4).substr(25, 3), "1  ");
  EXPECT_EQ(h.CursorColumn(), 27);
  // With one digit in, the field can be neither accepted nor left: Enter, Down and a letter
  // outside A to F leave the cursor on the second digit.
  Press(h, pc::key::kEnter);
  Press(h, pc::key::kDown);
  Type(h, "x");  // ignored
  EXPECT_EQ(h.CursorRow(), 4);
  EXPECT_EQ(h.CursorColumn(), 27);
  // Taking back the only digit returns the cursor to the first column, where two new digits
  // complete the field.
  Press(h, pc::key::kBackspace);
  EXPECT_EQ(h.CursorColumn(), 26);
  Type(h, "c3");
  EXPECT_EQ(h.Row(4).substr(25, 3), "C3 ");
  EXPECT_EQ(h.CursorRow(), 5);

  // As the first key: Up moves back, Enter and Down keep the value and go on.
  Press(h, pc::key::kUp);
  EXPECT_EQ(h.CursorRow(), 4);
  Press(h, pc::key::kEnter);
  // PgDn goes on like Enter: the two keys lead from row 4 to row 6.
  Press(h, pc::key::kPgDn);
  EXPECT_EQ(h.CursorRow(), 6);
  EXPECT_EQ(h.Row(5).substr(25, 2), "1F");  // field 2 kept its value
  EXPECT_EQ(h.AttrAt(4, 41), 0xC3);        // the sample follows the value

  // Back from the first field goes to the last; on past the last ends the run.
  for (int i = 0; i < 3; ++i) Press(h, pc::key::kHome);
  // Three steps back from row 6. Home acts as Up here, not as a jump to the first field.
  EXPECT_EQ(h.CursorRow(), 3);
  Press(h, pc::key::kPgUp);
  EXPECT_EQ(h.CursorRow(), 13);
  // End goes on like Down, and from the last row that closes the run with its values kept.
  Press(h, pc::key::kEnd);
  EXPECT_EQ(h.RowText(25).substr(0, 7), "F1=Edit");
  EXPECT_FALSE(h.CursorVisible());
  EXPECT_EQ(Values(h), "1F C3 1F 4F 2F 17 1F 17 1E 4F 1E");
}

TEST(TintorEditor, EscPutsBackTheFieldsOfItsRunOnly) {
  ProgramHarness h;
  StartEditor(h);
  Press(h, F(1));
  Type(h, "11");
  // The digits moved on to the second field, so ten Enters pass rows 4 to 13 and the tenth ends
  // the run.
  for (int i = 0; i < 10; ++i) Press(h, pc::key::kEnter);  // the run ends, kept
  Press(h, F(1));
  Press(h, pc::key::kEnter);
  Type(h, "2233");
  Type(h, "4");  // in the middle of a field
  EXPECT_EQ(h.Row(6).substr(25, 2), "4 ");
  // Esc drops the whole run, finished fields 22 and 33 as well as the half-typed 4, but not the 11
  // kept by the run before.
  Press(h, pc::key::kEsc);
  EXPECT_EQ(h.RowText(25).substr(0, 7), "F1=Edit");
  EXPECT_EQ(Values(h), "11 0F 1F 4F 2F 17 1F 17 1E 4F 1E");
}

TEST(TintorEditor, F2SwapsSetsAndKeepsTheEdits) {
  ProgramHarness h;
  StartEditor(h);
  Press(h, F(1));
  Type(h, "9A");
  Press(h, pc::key::kEsc);  // Esc on a fresh field: the run's 9A goes
  Press(h, F(1));
  Press(h, pc::key::kEnter);
  // Completing AB moves on to row 5, so two Ups are needed to reach the first field before PgUp
  // wraps to the last.
  Type(h, "AB");
  Press(h, pc::key::kUp);
  Press(h, pc::key::kUp);
  Press(h, pc::key::kPgUp);  // back from the first field to the last
  Press(h, pc::key::kEnter);  // and on past it: the run ends
  EXPECT_EQ(Values(h), "07 AB 1F 4F 2F 17 1F 17 1E 4F 1E");
  Press(h, F(2));
  EXPECT_EQ(Values(h), "07 0F 70 70 0F 07 0F 07 0F 70 0F");
  EXPECT_EQ(h.Row(14).substr(14, 9), "Mono Set ");
  EXPECT_EQ(h.AttrAt(5, 41), 0x70);
  // Swapping back shows AB again: each set keeps its edits in memory while the other is on screen.
  Press(h, F(2));
  EXPECT_EQ(Values(h), "07 AB 1F 4F 2F 17 1F 17 1E 4F 1E");
  EXPECT_EQ(h.Row(14).substr(14, 9), "Color Set");
}

TEST(TintorUpdate, F10WritesBothSetsAndEscStampsTodayWithTheOldTime) {
  ProgramHarness h;
  const std::string before = ProgramFile(0x5C);
  h.WriteFile("vanto", before, true);
  SetStamp(h, "VANTO.EXE", 1989, 6, 1, 14, 30, 10);
  // The argument's extension does not matter; VANTO.EXE is opened all the same.
  h.Launch(TintorMain, {"vanto.com"});
  ASSERT_TRUE(h.RunUntilIdle());
  Press(h, F(1));
  // Each carriage return accepts a field, so 4e lands in the third one.
  Type(h, "\r\r4e");
  Press(h, pc::key::kEsc);
  Press(h, F(2));
  Press(h, F(1));
  Type(h, "\r\r4e");
  // After 4e the cursor is on the fourth field; eight Enters end the run and keep the value,
  // unlike the Esc above.
  for (int i = 0; i < 8; ++i) Press(h, pc::key::kEnter);
  Press(h, F(10));
  EXPECT_EQ(h.RowText(24), "Updated");
  Press(h, pc::key::kRight);  // any key clears it
  EXPECT_EQ(h.RowText(24), "");

  std::string after = h.ReadFile("vanto");
  Set mono = kMono;
  mono[2] = 0x4E;
  EXPECT_EQ(SetAt(after, kAt + 14), kColour);  // the aborted run wrote nothing
  EXPECT_EQ(SetAt(after, kAt + 26), mono);
  // Built from the original bytes with only the eleven at 26 to 36 replaced, so a stray change
  // anywhere else fails the comparison.
  std::string expected = before;
  Put(expected, kAt + 26, mono);
  EXPECT_EQ(after, expected);  // the filler and everything else as it was

  Press(h, pc::key::kEsc);
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_EQ(h.exit_code(), 0);
  EXPECT_EQ(h.ScreenDump(), std::string(25, '\n'));
  EXPECT_TRUE(h.CursorVisible());
  // The date is the simulated machine's, while 14:30:10 is carried over from the old stamp.
  EXPECT_EQ(StampOf(h, "VANTO.EXE"), Stamp(1993, 3, 15, 14, 30, 10));
}

TEST(TintorUpdate, AFailedWriteIsShownAndLeavesTheFileAsItWas) {
  WriteFaults faults;
  // The colour set is write 1 and has already reached the file when write 2 fails, so an unchanged
  // file means that the first set was put back.
  faults.fail_write = 2;  // the monochrome set
  ProgramHarnessOptions o;
  // The harness holds a pointer to the faults, which are declared first and so outlive it.
  o.files = &faults;
  ProgramHarness h(o);
  StartEditor(h);
  Press(h, F(1));
  Type(h, "00");
  Press(h, pc::key::kEsc);
  Press(h, F(1));
  Type(h, "01");
  for (int i = 0; i < 10; ++i) Press(h, pc::key::kEnter);
  Press(h, F(10));
  EXPECT_EQ(h.RowText(24), "Error 29 writing VANTO.EXE - not updated");
  EXPECT_EQ(h.AttrAt(24, 1), 0x4F);
  EXPECT_EQ(h.ReadFile("vanto"), ProgramFile());
  // F2 clears the message and swaps to the mono set; the update that follows still writes the
  // colour set's 01.
  Press(h, F(2));
  EXPECT_EQ(h.RowText(24), "");
  // The next try goes through.
  Press(h, F(10));
  EXPECT_EQ(h.RowText(24), "Updated");
  EXPECT_EQ(h.ReadFile("vanto")[kAt + 14], '\x01');
}

TEST(TintorStart, APathFindsTheProgramFileThroughDos) {
  ProgramHarness h;
  h.WriteFile("vanto", ProgramFile(), true);
  std::filesystem::create_directory(h.drive_c() / "sub");
  // With SUB as the current directory, the two dots must be resolved by DOS to reach the file in
  // the root.
  ASSERT_EQ(h.machine->dos().ChangeDir("SUB"), pc::kDosOk);
  h.Launch(TintorMain, {"..\\vanto"});
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(Values(h), "07 0F 1F 4F 2F 17 1F 17 1E 4F 1E") << h.ScreenDump();
  Press(h, pc::key::kEsc);
  EXPECT_TRUE(h.RunUntilExit());
}

}  // namespace
}  // namespace vanto::test
