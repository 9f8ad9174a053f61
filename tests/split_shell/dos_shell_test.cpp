// The DOS shell: Alt-A and single commands leave for the command
// interpreter and come back to the same screen with the line kept open.
// The interpreter is played by the simulated world's program runner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "core/dos_shell.h"
#include "core/split_screen.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "serial/time_services.h"
#include "term/emulator.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

using pc::kMillisecond;
using pc::kSecond;
using pc::key::Alt;

// What the screen holds, cell by cell (character and attribute); the clock
// in columns 73 to 80 of row 25 moves on while the shell runs and is left out.
std::string Cells(const VantoHarness& h) {
  // Two bytes go in for each cell, so a difference in colour alone also makes two snapshots
  // unequal.
  std::string s;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= (row == 25 ? 72 : 80); ++column) {
      s.push_back(h.CharAt(row, column));
      s.push_back(static_cast<char>(h.AttrAt(row, column)));
    }
  return s;
}

// Text only, without attributes or the status row, so it can be compared whatever row 25 shows.
std::string TerminalRows(const VantoHarness& h) {
  std::string s;
  for (int row = 1; row <= 24; ++row) s += h.RowText(row) + "\n";
  return s;
}

// The interpreter: remembers how it was called and what the screen showed,
// and keeps the user busy for a while of simulated time.
struct FakeShell {
  int calls = 0;
  std::string host_path, parameters;
  std::string first_row;
  bool rest_blank = false;
  std::string status_row_at_end;
  // Simulated time, long enough by default for the clock to tick several times during the call.
  std::uint32_t runs_for_ms = 5000;
  // What the runner returns, apart from the program's exit code: 0 means it ran, another value
  // comes out as a DOS error number.
  int result = 0;

  // The runner keeps `this` and a reference to the harness, so both must exist whenever a program
  // is run.
  void Install(VantoHarness& h) {
    h.world.program_runner = [this, &h](const std::string& path, const std::string& params,
                                        int& exit_code) {
      ++calls;
      host_path = path;
      parameters = params;
      first_row = h.Row(1);
      rest_blank = true;
      for (int row = 2; row <= 25; ++row) rest_blank &= h.RowText(row).empty();
      // Time passes between the blank check and the reading of row 25, so a clock still drawing
      // would leave its digits in status_row_at_end.
      h.machine->Delay(runs_for_ms);
      status_row_at_end = h.RowText(25);
      exit_code = 0;
      return result;
    };
  }
};

// With an empty argument the variable is not set at all, which is how the NoComspec case is made.
HarnessOptions WithComspec(const std::string& comspec) {
  HarnessOptions o;
  if (!comspec.empty()) o.environment.emplace_back("COMSPEC", comspec);
  return o;
}

class Shell : public ::testing::Test {
 protected:
  Shell() : h(WithComspec("C:\\COMMAND.COM")) {}
  void SetUp() override {
    // The file only has to exist for the path lookup; FakeShell plays the program.
    h.WriteFile("COMMAND.COM", "");
    h.WriteFile("VANTO.FKS", "@O dir /w\r\n");  // F1 runs a command
    shell.Install(h);
    h.Start();
    h.HostSends("Some terminal text\r\n");
    ASSERT_TRUE(h.RunUntilIdle());
    // The two lines now differ in colour, so the comparisons show whether both the cell attributes
    // and the current colour survive the shell.
    h.app->emulator->SetColours(12, 0);  // as the host may have chosen
    h.HostSends("and a second line");
    ASSERT_TRUE(h.RunUntilIdle());
  }

  VantoHarness h;
  FakeShell shell;
};

TEST_F(Shell, AltAShowsTheShellLineAndComesBackToTheSameScreen) {
  const std::string before = Cells(h);
  const pc::CursorState cursor = h.app->kit.SaveCursor();
  h.Key(Alt('a'));
  ASSERT_TRUE(h.RunUntilIdle());

  ASSERT_EQ(shell.calls, 1);
  EXPECT_EQ(shell.parameters, "");
  EXPECT_EQ(shell.host_path, (h.drive_c() / "COMMAND.COM").string());
  EXPECT_EQ(shell.first_row, pc::PadRight("DOS Shell - enter EXIT to return to VANTO", 80));
  EXPECT_TRUE(shell.rest_blank);
  EXPECT_EQ(shell.status_row_at_end, "") << "the clock drew while the shell ran";

  EXPECT_EQ(Cells(h), before) << h.ScreenDump();
  EXPECT_EQ(h.app->kit.SaveCursor(), cursor);
  // Row 25 stays outside the window, since it belongs to the status line.
  EXPECT_EQ(h.app->kit.window(), (pc::Rect{1, 1, 80, 24}));
  EXPECT_TRUE(h.app->time->showClock);
  EXPECT_TRUE(h.app->time->showTimers);
  // The terminal goes on in the colours the host had chosen.
  h.HostSends("!");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(2), "and a second line!");
  // "and a second line" has 17 characters, so the new mark stands in column 18 and must match the
  // colour of the line's first cell.
  EXPECT_EQ(h.AttrAt(2, 18), h.AttrAt(2, 1));
}

TEST_F(Shell, AMacroCommandRunsThroughTheInterpreterAndReturnsAtOnce) {
  const std::string before = Cells(h);
  shell.runs_for_ms = 200;
  h.Key(pc::key::F(1));
  ASSERT_TRUE(h.RunUntilIdle());
  // The macro is a command for the interpreter, so none of its text may go out on the line.
  EXPECT_EQ(h.TakeSent(), "");
  ASSERT_EQ(shell.calls, 1);
  EXPECT_EQ(shell.parameters, "/C dir /w");
  EXPECT_EQ(shell.first_row, pc::PadRight("* dir /w", 80));
  EXPECT_EQ(Cells(h), before);
}

TEST_F(Shell, BytesSentDuringTheShellAreShownAfterwardsInOrder) {
  std::string shown;
  auto show = h.app->hooks.displayCharHook;
  // Wraps the hook already in place: each byte is recorded, then passed on so that it is still
  // displayed.
  h.app->hooks.displayCharHook = [&shown, show](std::uint8_t b) {
    shown.push_back(static_cast<char>(b));
    show(b);
  };
  // More than the receive ring holds.
  std::string sent;
  // Each line is padded to 58 characters plus CR and LF, so 120 lines make 7200 bytes against a
  // ring of 4096.
  for (int i = 1; i <= 120; ++i) {
    std::string line = "message " + std::to_string(i) + " ";
    sent += line + std::string(58 - line.size(), '.') + "\r\n";
  }
  ASSERT_GT(sent.size(), 4096u);
  h.world.AddPeer("host", [&](pc::SimPeer& peer) {
    // Sending starts only once the interpreter has been called. The 36 pieces, 20 ms apart, are
    // written within about 0.7 seconds, well inside the shell's ten.
    peer.WaitFor([&] { return shell.calls == 1; }, 60 * kSecond);
    for (std::size_t i = 0; i < sent.size(); i += 200) {
      h.line.PeerWrite(std::string_view(sent).substr(i, 200));
      peer.Sleep(20 * kMillisecond);
    }
  });
  shell.runs_for_ms = 10000;
  h.Key(Alt('a'));
  ASSERT_TRUE(h.RunUntilIdle());
  ASSERT_EQ(shell.calls, 1);
  EXPECT_EQ(shell.status_row_at_end, "");
  EXPECT_EQ(shown, sent);
  // The final CR LF moves the cursor to row 24, which leaves the last message on row 23.
  EXPECT_EQ(h.RowText(23), "message 120 " + std::string(46, '.'));
}

struct FailureCase {
  const char* name;
  std::string comspec;
  int runner_result;
  std::string message;
};

// Builds its own harness in the test body, because COMSPEC differs by case and is fixed at
// construction.
class ShellFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ShellFailure, ScreenComesBackAndTheStatusLineShowsTheDosError) {
  const FailureCase& c = GetParam();
  VantoHarness h(WithComspec(c.comspec));
  h.WriteFile("COMMAND.COM", "");
  FakeShell shell;
  shell.result = c.runner_result;
  shell.runs_for_ms = 0;
  shell.Install(h);
  h.Start();
  h.HostSends("terminal text");
  ASSERT_TRUE(h.RunUntilIdle());
  const std::string rows = TerminalRows(h);
  // Forgets earlier tones, so any found below were sounded after Alt-A.
  h.machine->speaker().ClearRecord();

  h.Key(Alt('a'));
  // One second in, the message is still up; the 2.5 seconds further down outlast it and the normal
  // status line returns.
  h.RunForMs(1000);
  EXPECT_EQ(h.Row(25).substr(0, 39), pc::PadRight(c.message, 39));
  EXPECT_EQ(h.AttrAt(25, 1), h.app->activeColours[kErrorMessages]);
  EXPECT_FALSE(h.machine->speaker().tones().empty()) << "no alarm";
  EXPECT_EQ(h.RowText(1), "terminal text");

  h.RunForMs(2500);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.Row(25).substr(0, 9), " 9600 N81");
  EXPECT_EQ(TerminalRows(h), rows);
}

// The first two cases fail with error 2 although the runner would return 0; in the third the file
// exists and the 8 comes from the runner itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellFailure,
    ::testing::Values(FailureCase{"NoComspec", "", 0, "DOS Error 2 during shell"},
                      FailureCase{"ComspecNamesNoFile", "C:\\NOSUCH.COM", 0,
                                  "DOS Error 2 during shell"},
                      FailureCase{"NotEnoughMemoryToRun", "C:\\COMMAND.COM", 8,
                                  "DOS Error 8 during shell"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shell, WithoutMemoryForTheScreenNoShellStarts) {
  pc::Heap& heap = h.machine->heap();
  // Leaves 3999 bytes free, one fewer than the 80 x 25 x 2 = 4000 that a copy of the screen's
  // characters and attributes takes.
  auto hog = std::make_unique<pc::HeapBlock>(heap, heap.available() - 3999);
  ASSERT_TRUE(*hog);
  h.Key(Alt('a'));
  h.RunForMs(1000);
  EXPECT_EQ(h.RowText(25).substr(0, 27), "Unable to safely init shell");
  h.RunForMs(2500);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(shell.calls, 0);
  EXPECT_EQ(h.RowText(2), "and a second line");

  // With the memory given back the same key works, so the refusal left nothing behind that blocks
  // a later shell.
  hog.reset();
  shell.runs_for_ms = 0;
  h.Key(Alt('a'));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(shell.calls, 1);
}

}  // namespace
}  // namespace vanto::test
