// Configuration on the running program: the usage text and the viewer
// requests end it before any port is opened, the environment's port is
// checked, the address overrides and the line options reach the port, and
// paths are checked without moving the current directories.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app.h"
#include "core/config.h"
#include "pc/keyboard.h"
#include "serial/serial_driver.h"
#include "serial/time_services.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

// Runs the program with chosen arguments and environment variables, then checks its screen,
// settings, port table and serial line. These options go into a harness, which is then handled in
// one of two ways: RunToEnd for runs that stop by themselves, Start for those that stay up to be
// looked at or given keys. Where a test says the port was never opened, it goes by DTR still being
// off. The last two tests need no options and call ValidatePath or press Alt-G on a started
// program.
HarnessOptions WithArgs(std::vector<std::string> args,
                        std::vector<std::pair<std::string, std::string>> env = {}) {
  HarnessOptions o;
  o.args = std::move(args);
  o.environment = std::move(env);
  return o;
}

// Runs a program that is expected to end by itself.
void RunToEnd(VantoHarness& h) {
  // A failed ASSERT leaves only this helper, so the caller's own checks still run. The exit code
  // is 0 even for the runs that stop on an invalid port or on an address where nothing answers.
  h.Launch();
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_EQ(h.exit_code(), 0);
}

TEST(Usage, ShowsTheSyntaxAndEndsBeforeAnyPortIsOpened) {
  // The bad port and speed stand before -?, yet the usage text must come up without a complaint
  // about the port. Options may start with a slash or a dash.
  VantoHarness h(WithArgs({"/C9", "/Bxyz", "-?"}));
  RunToEnd(h);
  EXPECT_EQ(h.RowText(1).substr(0, 18), "VANTO version 9.4d");
  EXPECT_EQ(h.RowText(2), "Syntax: VANTO {options...}");
  EXPECT_EQ(h.RowText(3), "Commonly used options:");
  EXPECT_EQ(h.RowText(4), "  /O            Force offline view mode.");
  EXPECT_EQ(h.RowText(7), "                  are done automatically - this is _not_ needed.)");
  EXPECT_EQ(h.RowText(13), "  /L<filename>  Name of alternate macros file");
  EXPECT_EQ(h.RowText(14), "");
  EXPECT_EQ(h.RowText(15).substr(0, 5), "\"GIF\"");
  EXPECT_EQ(h.RowText(17), "");
  EXPECT_NE(h.RowText(18), "");
  EXPECT_FALSE(h.line.dtr());  // the port was never opened
  EXPECT_FALSE(h.ScreenContains("Invalid port selected"));
}

TEST(OfflineViewer, BothOptionsEndWithTheBannerAndNeverOpenThePort) {
  // /E is the viewer at once, /EG included; /O applies the other options
  // first.
  struct Case {
    std::vector<std::string> args;
    bool noiseAfter;
  };
  // Noise is on unless /N is applied. /E takes effect before the /N in front of it, so noise stays
  // on; -o lets the /N after it be applied, so noise ends up off.
  const Case cases[] = {{{"/N", "/E"}, true}, {{"/N", "/EG"}, true}, {{"-o", "/N"}, false}};
  for (const Case& c : cases) {
    VantoHarness h(WithArgs(c.args));
    RunToEnd(h);
    EXPECT_EQ(h.RowText(1).substr(0, 18), "VANTO version 9.4d") << h.ScreenDump();
    EXPECT_FALSE(h.ScreenContains("Initializing"));
    EXPECT_FALSE(h.line.dtr());
    EXPECT_EQ(h.app->settings.noise, c.noiseAfter) << c.args[0] << ' ' << c.args[1];
  }
}

TEST(Environment, InvalidPortEndsEvenWhenTheCommandLineNamesAGoodOne) {
  // KTPORT is checked in its own right, not as a default that /C1 replaces, so the 9 ends the
  // program.
  VantoHarness h(WithArgs({"/C1"}, {{"KTPORT", "9"}}));
  RunToEnd(h);
  EXPECT_TRUE(h.ScreenContains("Invalid environment port variable")) << h.ScreenDump();
  EXPECT_FALSE(h.line.dtr());
}

TEST(Environment, SettingsAppearOnTheStatusLineAndTheCommandLineAddsToThem) {
  VantoHarness h(WithArgs({"/X"}, {{"KTOPT", "hnq"}}));
  h.Start();
  const std::string status = h.Row(25);
  // The offsets count from 0 within the row's text, although rows count from 1. HD comes from
  // KTOPT and X from the command line, so neither source replaces the other.
  EXPECT_EQ(status.substr(17, 1), " ");   // no N: noise off
  EXPECT_EQ(status.substr(21, 1), "X");
  EXPECT_EQ(status.substr(23, 2), "HD");
  EXPECT_EQ(h.TakeSent(), "\x11");        // XON at start
}

TEST(PortOverrides, ReplaceTheTableEntryOnlyWhenBothAreGiven) {
  {
    VantoHarness h(WithArgs({"/A$2E8", "/I5", "/C3"}));
    RunToEnd(h);  // nothing answers at 2E8
    // /C3 picks the entry that the address and IRQ replace, and it keeps them after the program
    // has ended.
    const PortEntry& e = h.app->serial->portEntry(3);
    EXPECT_EQ(e.base, 0x2E8);
    EXPECT_EQ(e.irq, 5);
    // The mask bit follows from the IRQ: 1 shifted left by 5 is 0x20. With IRQ 3 below it is 0x08.
    EXPECT_EQ(e.maskBit, 0x20);
  }
  {
    VantoHarness h(WithArgs({"/A$2E8", "/C3"}));
    RunToEnd(h);
    // An address without an IRQ is ignored, so the entry keeps its own base.
    EXPECT_EQ(h.app->serial->portEntry(3).base, 0x3E8);
  }
  {
    // The environment's address with the command line's IRQ.
    VantoHarness h(WithArgs({"/I3"}, {{"KTBASE", "$3F8"}}));
    // Start, not RunToEnd: the simulated port answers at 3F8, so the program stays up. No port is
    // named, and the overrides go to entry 1.
    h.Start();
    const PortEntry& e = h.app->serial->portEntry(1);
    EXPECT_EQ(e.base, 0x3F8);
    EXPECT_EQ(e.irq, 3);
    EXPECT_EQ(e.maskBit, 0x08);
  }
}

TEST(LineOptions, OverrideWhatThePortWasLeftWith) {
  HarnessOptions o = WithArgs({"/B2400", "/Pe", "/W7", "/S2"});
  o.line_lcr = 0x03;  // 8N1 at 9600
  VantoHarness h(o);
  h.Start();
  // Speed, parity, data bits and stop bits in one field. The checks below ask the line itself, as
  // the status line shows only what the program believes it has set.
  EXPECT_EQ(h.Row(25).substr(0, 9), " 2400 E72");
  const pc::LineSettings& line = h.line.settings();
  EXPECT_EQ(line.bits_per_second(), 2400u);
  EXPECT_EQ(line.parity, 'E');
  EXPECT_EQ(line.data_bits, 7);
  EXPECT_EQ(line.stop_bits, 2);
}

TEST(StartUpPaths, AnInvalidPathIsReportedAndDropped) {
  HarnessOptions o = WithArgs({"/FC:\\NOPE\\", "/GC:\\PICS\\"});
  VantoHarness h(o);
  // Made before Launch, because the paths are checked while the program starts.
  std::filesystem::create_directory(h.drive_c() / "pics");
  h.Launch();
  // The warning is shown only for a while, so the test stops the clock at a chosen moment instead
  // of running until idle, when the text might be gone.
  h.RunForMs(1500);
  EXPECT_EQ(h.RowText(1), "WARNING: specified transfer file path invalid - assuming current path");
  h.RunForMs(700);
  ASSERT_TRUE(h.RunUntilIdle());
  // The invalid path becomes empty, which stands for the current directory. The valid one is kept,
  // less its trailing backslash.
  EXPECT_EQ(h.app->settings.transferPath, "");
  EXPECT_EQ(h.app->settings.gifPath, "C:\\PICS");
}

TEST(ValidatePath, ChecksDirectoriesAndLeavesTheCurrentOnesAlone) {
  VantoHarness h;
  std::filesystem::create_directories(h.drive_c() / "pics" / "new");
  const std::filesystem::path d = h.drive_c() / "drive_d";
  std::filesystem::create_directories(d / "sub");
  h.Start();
  pc::DosFileSystem& dos = h.machine->dos();
  ASSERT_EQ(dos.Mount('D', d.string()), pc::kDosOk);
  ASSERT_EQ(dos.ChangeDir("C:\\PICS"), pc::kDosOk);

  struct Case {
    std::string path;
    bool valid;
    std::string stored;
  };
  // A trailing backslash is dropped from a valid path, except at a root, where D: would mean the
  // current directory instead. A relative path stays relative, and an invalid one is left as
  // given. No drive E: is mounted.
  const Case cases[] = {
      {"NEW\\", true, "NEW"},          {"C:\\PICS\\NEW", true, "C:\\PICS\\NEW"},
      {"D:\\SUB\\", true, "D:\\SUB"},  {"D:\\", true, "D:\\"},
      {"C:\\NOPE", false, "C:\\NOPE"}, {"E:\\", false, "E:\\"},
  };
  for (const Case& c : cases) {
    // ValidatePath changes the string it is given, so it gets a copy.
    std::string path = c.path;
    EXPECT_EQ(h.app->config->ValidatePath(path), c.valid) << c.path;
    EXPECT_EQ(path, c.stored);
    std::string here, onD;
    // Drive 0 is the current drive. Both drives and the choice of drive are checked after each
    // case, since a check that changed directory and failed halfway could leave any of them moved.
    dos.GetCurrentDir(0, here);
    dos.GetCurrentDir('D', onD);
    EXPECT_EQ(here, "C:\\PICS") << c.path;
    EXPECT_EQ(onD, "D:\\") << c.path;
    EXPECT_EQ(dos.current_drive(), 'C');
  }
}

TEST(Viewer, CommandPutsTheScreenBackOrBeepsWithoutMemory) {
  VantoHarness h;
  h.Start();
  h.HostSends("some text");
  ASSERT_TRUE(h.RunUntilIdle());
  const std::string before = h.ScreenDump();
  const int column = h.CursorColumn();
  h.Key(pc::key::Alt('g'));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.ScreenDump(), before);
  EXPECT_EQ(h.CursorColumn(), column);
  EXPECT_TRUE(h.app->time->showClock);

  // Leaves 100 bytes, far less than the 4000 that an 80 by 25 text screen takes with its
  // attributes.
  h.machine->heap().set_budget(h.machine->heap().used() + 100);
  // Forgets earlier tones, so that a tone found below comes from this key press.
  h.machine->speaker().ClearRecord();
  h.Key(pc::key::Alt('g'));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_FALSE(h.machine->speaker().tones().empty());
  EXPECT_EQ(h.ScreenDump(), before);
}

}  // namespace
}  // namespace vanto::test
