// A window with no display to open it on: VANTO says why and ends, rather
// than running unseen with its line up.  Asked for with --display=sdl, or
// chosen because DISPLAY is set and standard input is no terminal, it is
// the same.  A driver named in SDL_VIDEODRIVER is still taken as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tmux_session.h"

namespace {

using vanto::test::RunShell;

// A display number no X server here has.
std::string DeadDisplay() {
  for (int n = 4000;; ++n) {
    struct stat st{};
    if (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) != 0) return ":" + std::to_string(n);
  }
}

// What vanto writes on standard error and its exit code ("rc=N"), run with
// the environment changes `env` and its input from /dev/null; a program
// still running after `seconds` is stopped (rc=124).
std::string RunVanto(const std::string& env, const std::string& options, int seconds = 20) {
  return RunShell("cd /tmp && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + " timeout " +
                  std::to_string(seconds) + " " +
                  VANTO_EXE + " " + options + " --com1=exec:cat </dev/null 2>&1 >/dev/null; echo rc=$?");
}

TEST(NoDisplay, TheWindowThatCannotOpenIsRefusedWithTheReason) {
  const std::string dead = DeadDisplay();
  const struct {
    std::string env, options, reason;
  } cases[] = {
      {"", "--display=sdl", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"DISPLAY=" + dead, "--display=sdl", "the X display '" + dead + "' cannot be opened"},
      // Chosen by default: DISPLAY is set and standard input no terminal.
      {"DISPLAY=" + dead, "", "the X display '" + dead + "' cannot be opened"},
      {"WAYLAND_DISPLAY=vanto-none-here", "--display=sdl",
       "the Wayland display 'vanto-none-here' cannot be opened"},
  };
  for (const auto& c : cases) {
    const std::string out = RunVanto(c.env, c.options);
    EXPECT_NE(out.find("vanto: display 'sdl': no window: "), std::string::npos) << c.env << " " << c.options << ":\n" << out;
    EXPECT_NE(out.find(c.reason), std::string::npos)
        << c.env << " " << c.options << ":\n" << out;
    EXPECT_NE(out.find("rc=1\n"), std::string::npos) << c.env << " " << c.options << ":\n" << out;
  }
}

TEST(NoDisplay, ADriverNamedByTheUserIsTaken) {
  // The dummy driver draws nowhere, but it was asked for: the program runs
  // (until the time-out stops it).
  const std::string out = RunVanto("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "--display=sdl", 3);
  EXPECT_EQ(out.find("no window"), std::string::npos) << out;
  EXPECT_NE(out.find("rc=124\n"), std::string::npos) << out;
}

}  // namespace
