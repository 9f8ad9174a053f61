/*
 * Checks how a list of arguments, with an optional string of defaults from the environment,
 * becomes a HostOptions or an error message, and which display is picked when none is named. Each
 * parse starts from a fresh HostOptions and an empty error, so no case depends on the one before.
 * Refused input is judged by the text of its message, accepted input by the fields it sets.
 */
#include "host/host_options.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(HostOptions, AreTakenOutAndTheProgramKeepsItsOwn) {
  HostOptions o;
  std::string error;
  // Slash arguments stand between the host's own options here, to show that they are picked out
  // wherever they occur and keep their order. The null is an environment that gives no defaults.
  ASSERT_TRUE(ParseHostOptions({"/B2400", "--com2=tcp:h:23", "--display=none", "/P2",
                                "--drive=d:/tmp", "--video=mono", "--pace", "--comspec=machine",
                                "--phonebook=pb.txt", "--scale=smooth", "--tty-graphics=sixel",
                                "--screenshots=shots", "--screenshot-at-exit=last.png",
                                "--env=TEMP", "--env=PATH=C:\\BIN"},
                               nullptr, o, error))
      << error;
  EXPECT_EQ(o.program_args, (std::vector<std::string>{"/B2400", "/P2"}));
  // The ports count from zero here, so --com2 fills com[1].
  EXPECT_EQ(o.com[1], "tcp:h:23");
  EXPECT_EQ(o.display, "none");
  // Has to hold before drives[0] is read. The letter was given as 'd' and is stored as a capital.
  ASSERT_EQ(o.drives.size(), 1u);
  EXPECT_EQ(o.drives[0].first, 'D');
  EXPECT_EQ(o.drives[0].second, "/tmp");
  EXPECT_EQ(o.video.card, pc::VideoCard::kMda);  // the old name of the monochrome card
  EXPECT_TRUE(o.pace);
  EXPECT_EQ(o.phonebook, "pb.txt");
  EXPECT_EQ(o.comspec, "machine");
  EXPECT_TRUE(o.smooth_scaling);
  EXPECT_EQ(o.tty_graphics, "sixel");
  EXPECT_EQ(o.screenshots, "shots");
  EXPECT_EQ(o.screenshot_at_exit, "last.png");
  // Only the first '=' ends the option's name: "--env=PATH=C:\BIN" keeps "PATH=C:\BIN" whole.
  EXPECT_EQ(o.environment, (std::vector<std::string>{"TEMP", "PATH=C:\\BIN"}));
}

// The terminal wins even where a window could open. Either of the two display names is enough for
// sdl, and an empty name counts the same as one not set.
TEST(HostOptions, TheDisplayIsTheTerminalElseTheWindowWhereOneCanOpen) {
  EXPECT_EQ(DefaultDisplay(true, ":0", nullptr), "tty");
  EXPECT_EQ(DefaultDisplay(false, ":0", nullptr), "sdl");
  EXPECT_EQ(DefaultDisplay(false, nullptr, "wayland-0"), "sdl");
  EXPECT_EQ(DefaultDisplay(false, "", ""), "none");
  EXPECT_EQ(DefaultDisplay(false, nullptr, nullptr), "none");
}

TEST(HostOptions, TheHeapBudgetIsBytesOrKibibytes) {
  // Null stands for no --heap at all, which gives the default of 101120 bytes. The suffix K
  // multiplies by 1024, so 640K is 655360; zero is accepted as a budget.
  const std::pair<const char*, std::size_t> cases[] = {
      {nullptr, 101120}, {"--heap=40960", 40960}, {"--heap=640K", 640 * 1024}, {"--heap=0", 0}};
  for (const auto& [arg, bytes] : cases) {
    HostOptions o;
    std::string error;
    std::vector<std::string> args;
    if (arg) args.push_back(arg);
    ASSERT_TRUE(ParseHostOptions(args, nullptr, o, error)) << error;
    EXPECT_EQ(o.heap, bytes) << (arg ? arg : "default");
  }
}

TEST(HostOptions, TheEnvironmentGivesDefaultsTheCommandLineOverrides) {
  HostOptions o;
  std::string error;
  // Both sources set com1 and the command line's exec:cat wins. The display is set only in the
  // environment string, so it stays.
  ASSERT_TRUE(ParseHostOptions({"--com1=exec:cat"}, "--com1=tcp:a:1 --display=none", o, error));
  EXPECT_EQ(o.com[0], "exec:cat");
  EXPECT_EQ(o.display, "none");
}

TEST(HostOptions, BadOnesAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each message is a fragment to be found in the error, so the lists of known names can go on
  // after it. The heap of twenty nines is more than 64 bits hold and has to be refused, not
  // wrapped to a smaller number. In the --video=ega row both values are known by themselves; it is
  // the pair that fails.
  const Case cases[] = {
      {{"--colour=red"}, "unknown option '--colour'"},
      {{"--com5=tcp:a:1"}, "unknown option '--com5'"},
      {{"--com1"}, "option '--com1' needs a value"},
      {{"--drive=/tmp"}, "option '--drive' wants LETTER:PATH"},
      {{"--video=tandy"}, "option '--video' does not know 'tandy' (cga, mcga, ega"},
      {{"--svga=s3"}, "option '--svga' does not know 's3' (none, tseng"},
      {{"--video=ega", "--svga=tseng"}, "option '--svga' needs a VGA (--video=vga), not 'ega'"},
      {{"--heap=lots"}, "option '--heap' wants a number of bytes"},
      {{"--heap=10M"}, "option '--heap' wants a number of bytes"},
      {{"--heap=99999999999999999999"}, "option '--heap' wants a number of bytes"},
      {{"--pace=3"}, "option '--pace' takes no value"},
      {{"--help=me"}, "option '--help' takes no value"},
      {{"--phonebook="}, "option '--phonebook' needs a value"},
      {{"--comspec=/bin/sh"}, "option '--comspec' wants machine or host"},
      {{"--scale=2"}, "option '--scale' wants integer or smooth"},
      {{"--tty-graphics"}, "option '--tty-graphics' wants auto, blocks or sixel"},
      {{"--tty-graphics=blocks,88"}, "option '--tty-graphics' wants auto, blocks or sixel, a colour level"},
      {{"--screenshots="}, "option '--screenshots' needs a value"},
      {{"--screenshot-at-exit"}, "option '--screenshot-at-exit' needs a value"},
      {{"--env"}, "option '--env' needs a value"},
      {{"--env==x"}, "option '--env' wants NAME or NAME=VALUE"},
  };
  for (const Case& c : cases) {
    HostOptions o;
    std::string error;
    EXPECT_FALSE(ParseHostOptions(c.args, nullptr, o, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(HostOptions, VideoNamesTheCardAndTheChipset) {
  struct Case {
    std::vector<std::string> args;
    pc::VideoConfig video;
  };
  // The first row shows the defaults, and --svga=ct alone builds on the default VGA card. The
  // whole VideoConfig is compared, so a card named without a chipset has to leave kNone.
  const Case cases[] = {
      {{}, {pc::VideoCard::kVga, pc::SvgaChipset::kNone}},
      {{"--video=colour"}, {pc::VideoCard::kVga, pc::SvgaChipset::kNone}},
      {{"--video=herculesplus"}, {pc::VideoCard::kHerculesPlus, pc::SvgaChipset::kNone}},
      {{"--video=ega64"}, {pc::VideoCard::kEga64, pc::SvgaChipset::kNone}},
      {{"--svga=ct"}, {pc::VideoCard::kVga, pc::SvgaChipset::kChipsTech}},
      {{"--video=vga", "--svga=video7"}, {pc::VideoCard::kVga, pc::SvgaChipset::kVideo7}},
  };
  for (const Case& c : cases) {
    HostOptions o;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(c.args, nullptr, o, error)) << error;
    // The first row has no arguments, and back() on an empty vector is undefined, hence the test
    // before it.
    EXPECT_EQ(o.video, c.video) << (c.args.empty() ? "" : c.args.back());
  }
}

}  // namespace
}  // namespace host
