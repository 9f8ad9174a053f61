// The prompt, drives and directories, the small built-in commands, the line
// editor, and programs run by name.
#include "prompt_fixture.h"

namespace pc::command::test {
namespace {

// Drives the command interpreter with typed keys and checks what the simulated screen then shows,
// and in places the host folders behind C:. The interactive tests call Start once, so current
// directories, environment and prompt carry over from one command to the next. Table tests hand
// their commands to Steps, which runs each through Do and compares the output rows and the prompt
// after them. The line editor tests type their keys directly, because they look at the typed row
// itself, which Do leaves out. The last two tests skip the prompt and start the interpreter with
// /C.
struct Step {
  std::string line;
  Lines output;
  std::string prompt;
};

class Prompt : public PromptTest {
 protected:
  // Runs the commands in order on one session, so a step may rest on what the steps before it did.
  // Do goes first because it leaves the cursor on the next prompt, which PromptRow then reads. Do
  // also drops the blank row before that prompt, so {} stands for a command that wrote nothing.
  void Steps(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      EXPECT_EQ(Do(s.line), s.output) << s.line;
      EXPECT_EQ(PromptRow(), s.prompt) << s.line;
    }
  }
};

TEST_F(Prompt, StartsWithItsVersionAndThePromptOfTheCurrentDirectory) {
  Start();
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(2), "Machine DOS Version 5.00");
  EXPECT_EQ(RowText(3), "");
  EXPECT_EQ(RowText(4), "C:\\>");
  // CursorRow counts from 1, like RowText: the BIOS's zero-based row 3 gives 4.
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(Prompt, DrivesAndDirectories) {
  // Serves two refusals below: CD into a file, and RD of a directory that is not empty.
  Put(c_ / "full" / "file.txt", "x");
  Start();
  // Each drive keeps its own current directory: CD C:\SUB typed on D: shows only when C: is chosen
  // again and the prompt reads C:\SUB>. That also makes SUB current, so RD refuses it until CD ..
  // has left it.
  Steps({
      {"md sub", {}, "C:\\>"},
      {"md", {"Required parameter missing"}, "C:\\>"},
      {"md sub", {"Unable to create directory"}, "C:\\>"},
      {"cd sub", {}, "C:\\SUB>"},
      {"cd", {"C:\\SUB"}, "C:\\SUB>"},
      {"cd..", {}, "C:\\>"},
      {"cd nosuch", {"Invalid directory"}, "C:\\>"},
      {"cd full\\file.txt", {"Invalid directory"}, "C:\\>"},
      {"CD \\sub\\..\\SUB", {}, "C:\\SUB>"},
      {"cd\\", {}, "C:\\>"},
      {"d:", {}, "D:\\>"},
      {"cd c:\\sub", {}, "D:\\>"},  // C:'s directory changes, the drive does not
      {"cd c:", {"C:\\SUB"}, "D:\\>"},
      {"c:", {}, "C:\\SUB>"},
      {"q:", {"Invalid drive specification"}, "C:\\SUB>"},
      {"cd q:\\", {"Invalid drive specification"}, "C:\\SUB>"},
      {"rd \\sub", {"Attempt to remove current directory - C:\\SUB"}, "C:\\SUB>"},
      {"cd ..", {}, "C:\\>"},
      {"rd full", {"Invalid path, not directory,", "or directory not empty"}, "C:\\>"},
      {"rd nosuch", {"Invalid path, not directory,", "or directory not empty"}, "C:\\>"},
      {"rd sub", {}, "C:\\>"},
      {"m:", {}, "M:\\>"},
      {"md new", {"Unable to create directory"}, "M:\\>"},
  });
  EXPECT_FALSE(fs::exists(c_ / "sub"));
  EXPECT_TRUE(fs::exists(c_ / "full" / "file.txt"));
}

TEST_F(Prompt, SmallBuiltIns) {
  Start();
  // SET stores the name in capitals and the value as typed, an empty value removes the variable,
  // and a name without "=" is an error. In the prompt, [$p]$q$$ at the root of C: becomes [C:\]=$,
  // and PROMPT alone brings back the default.
  Steps({
      {"ver", {"", "Machine DOS Version 5.00"}, "C:\\>"},
      {"echo Hello,  world", {"Hello,  world"}, "C:\\>"},
      {"echo", {"ECHO is on"}, "C:\\>"},
      {"echo.dotted", {"dotted"}, "C:\\>"},
      {"set", {"PATH=C:\\BIN"}, "C:\\>"},
      {"set greeting=hi there", {}, "C:\\>"},
      {"set", {"PATH=C:\\BIN", "GREETING=hi there"}, "C:\\>"},
      {"set greeting=", {}, "C:\\>"},
      {"set", {"PATH=C:\\BIN"}, "C:\\>"},
      {"set greeting", {"Syntax error"}, "C:\\>"},
      {"rem nothing happens", {}, "C:\\>"},
      {"prompt $n$g", {}, "C>"},
      {"prompt [$p]$q$$", {}, "[C:\\]=$"},
      {"prompt", {}, "C:\\>"},
      {"frobnicate", {"Bad command or file name"}, "C:\\>"},
      {"dir /x", {"Invalid switch - /X"}, "C:\\>"},
  });
  // CLS leaves the prompt alone on the top row.
  Type("cls\r");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(RowText(1), "C:\\>");
  // With ECHO OFF there is no prompt.
  Do("echo off");
  EXPECT_EQ(PromptRow(), "");
  // Commands still run without a prompt, and Do still finds their output because it goes by the
  // cursor's row, not by the prompt's text.
  EXPECT_EQ(Do("echo still here"), (Lines{"still here"}));
}

TEST_F(Prompt, ExitEndsTheInterpreter) {
  Start();
  Type("exit\r");
  ASSERT_TRUE(world_.RunUntilExit(kSecond));
  EXPECT_EQ(world_.exit_code(), 0);
}

TEST_F(Prompt, TheLineEditor) {
  Start();
  // Backspace and Left erase; Esc drops the line and starts a fresh one.
  Type("CLS\r");
  Type("echo abc");
  Keys({key::kBackspace, key::kLeft});
  Type("xy");
  Keys({key::kEnter});
  ASSERT_TRUE(world_.RunUntilIdle());
  // Backspace takes the c and Left the b, so "echo a" is left and "xy" makes it "echo axy".
  EXPECT_EQ(RowText(2), "axy");
  Type("CLS\r");
  Type("echo junk");
  Keys({key::kEsc});
  Type("echo fresh\r");
  ASSERT_TRUE(world_.RunUntilIdle());
  // The dropped line stays on screen with a backslash after it, and the fresh line starts on the
  // next row without a prompt, so the output lands on row 3.
  EXPECT_EQ(RowText(1), "C:\\>echo junk\\");
  EXPECT_EQ(RowText(2), "echo fresh");
  EXPECT_EQ(RowText(3), "fresh");
  // F1 copies one character of the last line, F3 the rest.
  Keys({key::F(1), key::F(1), key::F(3), key::kEnter});
  ASSERT_TRUE(world_.RunUntilIdle());
  // F1 twice gives "ec" and F3 adds "ho fresh". The line copied from is the last one run, not the
  // one Esc dropped. Row 4 is the blank row before the prompt.
  EXPECT_EQ(RowText(5), "C:\\>echo fresh");
  EXPECT_EQ(RowText(6), "fresh");
  // The code page's upper half is typed as it is (Alt and the number on a
  // PC, or a paste), alpha's 0xE0 too: only a key with a scan code is one
  // of the cursor block's.
  Type("CLS\r");
  Type("echo ");
  Keys({key::Code(0, 0x82), key::Code(0, 0xE0), key::Code(0, 0xE1), key::Code(0x48, 0xE0), key::kEnter});
  ASSERT_TRUE(world_.RunUntilIdle());
  // Four keys but three characters: the last key has a scan code, so its 0xE0 is not taken as
  // text.
  EXPECT_EQ(RowText(2), "\x82\xE0\xE1");
  // Ctrl-C drops the line unrun.
  Type("CLS\r");
  Type("md broken");
  Keys({key::Code(0x2E, 3)});
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(1), "C:\\>md broken^C");
  EXPECT_EQ(RowText(2), "C:\\>");
  // The screen alone would not prove that MD never ran, so the folder is checked too.
  EXPECT_FALSE(fs::exists(c_ / "broken"));
}

TEST_F(Prompt, CtrlCBreaksOffALongCommand) {
  std::string text;
  for (int i = 1; i <= 2000; ++i) text += "line " + std::to_string(i) + "\r\n";
  Put(c_ / "long.txt", text);
  Start();
  Type("type long.txt\r");
  // Sent before the machine runs on, so the break arrives long before 2000 lines are written.
  Keys({key::Code(0x2E, 3)});
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_NE(Screen().find("^C"), std::string::npos) << Screen();
  // A full run would leave its last line just above the prompt, so its absence shows that TYPE was
  // cut short.
  EXPECT_EQ(Screen().find("line 2000"), std::string::npos);
  EXPECT_EQ(PromptRow(), "C:\\>");
}

TEST_F(Prompt, ProgramsRunByName) {
  Put(c_ / "readme.txt", "not a program");
  // An empty file will do, because program_runner below stands in for running it. C:\BIN is on the
  // fixture's PATH.
  Put(c_ / "bin" / "TOOL.COM", "");
  Put(c_ / "prog", "#!/bin/sh\n");
  // Sets the execute permission, as prog has no extension that would mark it as a program.
  fs::permissions(c_ / "prog", fs::perms::owner_all);
  std::vector<std::string> host_runs;
  world_.program_runner = [&](const std::string& host_path, const std::string& parameters, int& code) {
    host_runs.push_back(host_path + "|" + parameters);
    code = 0;
    return 0;
  };
  Start();
  Steps({
      {"args one  two", {"ARGS [one] [two]"}, "C:\\>"},
      {"ARGS/x", {"ARGS [/x]"}, "C:\\>"},
      {"m:\\args.exe", {"ARGS"}, "C:\\>"},
      {"args.com", {"Bad command or file name"}, "C:\\>"},
      {"readme.txt", {"Bad command or file name"}, "C:\\>"},
      {"readme", {"Bad command or file name"}, "C:\\>"},
      {"tool -v", {}, "C:\\>"},   // found on PATH: a host program file
      {"prog", {}, "C:\\>"},      // a host program in the current directory
      {"command /c echo nested", {"nested"}, "C:\\>"},
  });
  // The whole list is compared, so README.TXT must never have reached the runner. The parameters
  // come without the blank after the name: "-v" for TOOL, nothing for PROG.
  EXPECT_EQ(host_runs, (std::vector<std::string>{(c_ / "bin" / "TOOL.COM").string() + "|-v",
                                                  (c_ / "prog").string() + "|"}));
}

TEST_F(PromptTest, SlashCRunsOneCommandAndEndsWithItsExitCode) {
  world_.StartProgram([this] { return CommandMain(*machine_, {"/C", "args", "a", "b"}); });
  ASSERT_TRUE(world_.RunUntilExit(kSecond));
  // ARGS.EXE returns the number of its arguments, so "a" and "b" give 2, and /C has to hand that
  // on.
  EXPECT_EQ(world_.exit_code(), 2);
  EXPECT_EQ(RowText(1), "ARGS [a] [b]");
}

TEST_F(PromptTest, ASetInsideTheInterpreterStaysThere) {
  machine_->SetEnv("COMSPEC", "M:\\COMMAND.COM");
  world_.StartProgram([this] {
    return RunProgram(machine_->exits(), [this] {
      machine_->Exec("M:\\COMMAND.COM", "/C set PATH=D:\\");
      EXPECT_EQ(machine_->GetEnv("PATH"), "C:\\BIN");
    });
  });
  ASSERT_TRUE(world_.RunUntilExit(kSecond));
}

}  // namespace
}  // namespace pc::command::test
