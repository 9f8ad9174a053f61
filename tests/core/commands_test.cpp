// The command keys on the running program: toggles on the status line, the
// commands window, the path and macros-file prompts, the macro keys.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app.h"
#include "core/commands.h"
#include "pc/keyboard.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

namespace key = pc::key;
const std::uint16_t kCtrlY = key::Char(25);  // clears the line editor's field

// The cases share one running program, so each letter is pressed twice and the second press must
// put the field back before the next letter is tried.
TEST(Toggles, ShowOnTheStatusLineAtOnce) {
  struct Case {
    char letter;
    int column;        // 1-based
    std::string before, after;
  };
  const Case cases[] = {
      {'m', 12, "M7", "  "}, {'n', 18, "N", " "}, {'d', 20, " ", "D"},
      {'e', 22, " ", "X"},   {'h', 24, "FD", "HD"}, {'b', 27, "B", " "},
  };
  VantoHarness h;
  h.Start();
  for (const Case& c : cases) {
    // Rereads row 25 on each call. The column counts from 1 and substr from 0, so 'h' at 24 reads
    // two characters from offset 23, "FD" and then "HD". The width comes from `before`, so
    // `before` and `after` must have equal lengths.
    const auto field = [&] { return h.Row(25).substr(c.column - 1, c.before.size()); };
    EXPECT_EQ(field(), c.before) << c.letter;
    h.Key(key::Alt(c.letter));
    ASSERT_TRUE(h.RunUntilIdle());
    EXPECT_EQ(field(), c.after) << c.letter;
    h.Key(key::Alt(c.letter));
    ASSERT_TRUE(h.RunUntilIdle());
    EXPECT_EQ(field(), c.before) << c.letter;
  }
  // The toggles are local commands, so none of these key presses may reach the line. Alt-Q is
  // checked through its setting instead of a status column.
  EXPECT_EQ(h.TakeSent(), "");
  h.Key(key::Alt('q'));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_TRUE(h.app->settings.showControls);
}

TEST(CommandsWindow, ListsTheCommandsAndALetterOnlyClosesIt) {
  VantoHarness h;
  h.Start();
  h.HostSends("under the window");
  ASSERT_TRUE(h.RunUntilIdle());
  // Taken with host text already on the screen, so the comparison after closing also proves that
  // what lay under the window comes back.
  const std::string before = h.ScreenDump();
  h.Key(key::kHome);
  ASSERT_TRUE(h.RunUntilIdle());
  // The top frame runs from offset 39 to the last column of the row: 12 characters, the 16 of the
  // title with its spaces, then 13, which makes 41.
  EXPECT_EQ(h.Row(1).substr(39, 41),
            "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD VANTO Commands "
            "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB8");
  EXPECT_EQ(h.Row(2).substr(41, 28), "Alt-U  Dump screen/SB buffer");
  EXPECT_EQ(h.Row(8).substr(41, 29), "Alt-N  Toggle \"Noise\" (alarm)");
  EXPECT_EQ(h.Row(15).substr(41, 17), "Alt-X  Exit VANTO");
  EXPECT_EQ(h.Row(16).substr(39, 1), "\xD4");
  // "Alt-U" starts at offset 41, which is column 42, so column 47 is the first one after the key
  // name. Column 46 on row 15 is the X of "Alt-X", which shows that the highlight runs to the end
  // of the name.
  const std::uint8_t normal = h.AttrAt(2, 47), highlight = h.AttrAt(2, 42);
  EXPECT_NE(normal, highlight);
  EXPECT_EQ(h.AttrAt(15, 46), highlight);

  // The window takes the letter itself: the screen returns to its old state and the letter is not
  // sent to the host.
  h.TypeText("a");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.ScreenDump(), before);
  EXPECT_EQ(h.TakeSent(), "");
}

TEST(CommandsWindow, ACommandKeyInItRunsNext) {
  VantoHarness h;
  h.Start();
  // Both keys are queued before the program runs. Home opens the window, and Alt-X must then close
  // it and still be carried out as a command, or the program would never exit.
  h.Keys({key::kHome, key::Alt('x')});
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_EQ(h.exit_code(), 0);
}

// Gives the path tests a directory C:\PICS and a second drive, D:, whose root is a directory
// inside the one that serves as C:. A path on another drive can then be checked as well as one on
// C:.
class PathCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(h.drive_c() / "pics");
    std::filesystem::create_directories(h.drive_c() / "drive_d");
    h.Start();
    ASSERT_EQ(h.machine->dos().Mount('D', (h.drive_c() / "drive_d").string()), pc::kDosOk);
  }
  // Alt-P with the field cleared and `answer` typed.
  void NewGifPath(std::string_view answer) {
    // The prompt opens with the current path in its field, so Ctrl-Y has to come before the
    // answer. The keys are only queued here; the caller must run the program before looking at the
    // result.
    h.Keys({key::Alt('p'), kCtrlY});
    h.TypeText(answer);
    h.Key(key::kEnter);
  }
  VantoHarness h;
};

TEST_F(PathCommand, StoresTheCheckedPathUpperCased) {
  // A bare drive becomes its root, a trailing backslash is dropped unless it belongs to a root,
  // and a relative path stays relative. "c:\pics\" is stored as "C:\PICS", while "C:\" keeps its
  // backslash.
  const std::pair<const char*, const char*> cases[] = {
      {"d:", "D:\\"}, {"c:\\pics\\", "C:\\PICS"}, {"pics", "PICS"}, {"C:\\", "C:\\"}};
  for (const auto& [answer, stored] : cases) {
    NewGifPath(answer);
    ASSERT_TRUE(h.RunUntilIdle());
    EXPECT_EQ(h.app->settings.gifPath, stored) << answer;
  }
}

TEST_F(PathCommand, PromptsOnTheStatusLine) {
  // Set directly, so that the text the prompt starts with is known.
  h.app->settings.gifPath = "C:\\PICS";
  h.Key(key::Alt('p'));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(25), "New GIF/RLE path: C:\\PICS");
  h.Key(key::kEsc);  // the old path, checked again and kept
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.app->settings.gifPath, "C:\\PICS");
  EXPECT_EQ(h.Row(25).substr(43, 15), "[Home] for Menu");
}

TEST_F(PathCommand, AnInvalidPathKeepsTheOldOneWithAMessage) {
  h.app->settings.gifPath = "C:\\PICS";
  // Forgets earlier tones, so any tone found below was made by the refused path.
  h.machine->speaker().ClearRecord();
  NewGifPath("c:\\nowhere");
  // The message is temporary. Running until idle would carry the program past it to the normal
  // status line, so the test stops after one second to read it and lets the rest finish
  // afterwards.
  h.RunForMs(1000);
  EXPECT_EQ(h.RowText(25).substr(0, 32), "Invalid path - assuming original");
  EXPECT_FALSE(h.machine->speaker().tones().empty());
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.app->settings.gifPath, "C:\\PICS");
  EXPECT_EQ(h.Row(25).substr(0, 9), " 9600 N81");
}

TEST_F(PathCommand, AnEmptyTransferPathChangesNothing) {
  h.app->settings.transferPath = "C:\\PICS";
  h.Keys({key::Alt('f'), kCtrlY, key::kEnter});
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.app->settings.transferPath, "C:\\PICS");
  h.Keys({key::Alt('f'), kCtrlY});
  h.TypeText("d:\\");
  h.Key(key::kEnter);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.app->settings.transferPath, "D:\\");
}

TEST(MacrosFileCommand, LoadsTheNamedFileAndIgnoresAnEmptyAnswer) {
  VantoHarness h;
  h.WriteFile("VANTO.FKS", "first\r\n");
  h.WriteFile("OTHER.FKS", "second\r\n");
  h.Start();
  h.Keys({key::Alt('l')});
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(25), "New macros file name: VANTO.FKS");
  h.Key(kCtrlY);
  // The carriage return in the typed text ends the prompt. The name is kept in the case it was
  // typed, unlike the paths above, and still finds OTHER.FKS.
  h.TypeText("other.fks\r");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.app->settings.macroFileName, "other.fks");
  h.Key(key::F(1));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "second");

  // An empty answer must keep the loaded macros as well as the name, so F1 is pressed again and
  // still sends the second file's line.
  h.Keys({key::Alt('l'), kCtrlY, key::kEnter, key::F(1)});
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.app->settings.macroFileName, "other.fks");
  EXPECT_EQ(h.TakeSent(), "second");
}

TEST(MacroKeys, EachFunctionKeySendsItsSlot) {
  VantoHarness h;
  std::string file;
  // Line i holds its own slot number, so the text sent tells which slot a key used. The plain,
  // Shift, Ctrl and Alt keys take ten slots each in that order: Ctrl-F10 is 20 + 9 = 29.
  for (int i = 0; i < 40; ++i) file += "<" + std::to_string(i) + ">\r\n";
  h.WriteFile("VANTO.FKS", file);
  h.Start();
  const std::pair<std::uint16_t, const char*> cases[] = {
      {key::F(1), "<0>"},       {key::F(10), "<9>"},      {key::ShiftF(1), "<10>"},
      {key::CtrlF(10), "<29>"}, {key::AltF(1), "<30>"},   {key::AltF(10), "<39>"}};
  for (const auto& [code, sent] : cases) {
    h.Key(code);
    ASSERT_TRUE(h.RunUntilIdle());
    EXPECT_EQ(h.TakeSent(), sent);
  }
  // A code without a slot gives -1, so the result has to be tested before it is used as an index.
  EXPECT_EQ(Commands::MacroSlot(0x45), -1);
  EXPECT_EQ(Commands::MacroSlot(0x53), -1);
  EXPECT_EQ(Commands::MacroSlot(0x72), -1);
}

TEST(MacroKeys, AShellMacroIsNotSent) {
  VantoHarness h;
  // "@O" at the start of a line makes it a shell command, and nothing goes to the host. Further
  // along, the code is just removed and the rest is sent, so "X@O dir" becomes "X dir".
  h.WriteFile("VANTO.FKS", "@O dir *.gif\r\nX@O dir\r\n");
  h.Start();
  h.Key(key::F(1));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "");
  h.Key(key::F(2));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "X dir");
}

TEST(ClearCommand, BlanksTheTerminalWindowButNotTheStatusLine) {
  VantoHarness h;
  h.Start();
  h.HostSends("line one\r\nline two");
  ASSERT_TRUE(h.RunUntilIdle());
  // Saved after the host's text has been shown and before the clear, so the comparison below sees
  // only what Alt-Z does to row 25.
  const std::string status = h.Row(25);
  h.Key(key::Alt('z'));
  ASSERT_TRUE(h.RunUntilIdle());
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(h.RowText(row), "") << row;
  EXPECT_EQ(h.Row(25), status);
}

TEST(OtherKeys, DoNothing) {
  VantoHarness h;
  h.Start();
  const std::string before = h.ScreenDump();
  h.Keys({key::Alt('w'), key::kPgUp, key::Code(0x85, 0)});  // Alt-W, PgUp, F11
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.ScreenDump(), before);
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_TRUE(h.running());
}

}  // namespace
}  // namespace vanto::test
