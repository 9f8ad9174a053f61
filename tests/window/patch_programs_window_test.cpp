// TINTOR and BRASKO started by themselves in a window: the window closes
// as they end, so what they ended with is printed where they were started,
// as a terminal they ran in would still show it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tmux_session.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using vanto::test::RunShell;
using vanto::test::ShellQuote;

TEST(PatchProgramsInAWindow, WhatTheyEndWithIsPrintedWhenTheWindowCloses) {
  if (const std::string missing = vanto::test::MissingXTools(); !missing.empty()) GTEST_SKIP() << missing;
  vanto::test::XServer x;
  if (!x.ready()) GTEST_SKIP() << "Xvfb did not start";
  const fs::path dir = fs::temp_directory_path() / ("vanto-patch-window-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // A file without the patch mark: each ends at once, with a message.
  std::ofstream(dir / "PLAIN.EXE") << "no mark in here";
  for (const char* exe : {TINTOR_EXE, BRASKO_EXE}) {
    SCOPED_TRACE(exe);
    const std::string out = RunShell("cd " + ShellQuote(dir.string()) + " && SDL_AUDIODRIVER=dummy timeout 20 " +
                                     exe + " --display=sdl PLAIN </dev/null; echo rc=$?");
    EXPECT_NE(out.find("PLAIN.EXE"), std::string::npos) << out;
    EXPECT_EQ(out.find("rc=124"), std::string::npos) << out;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
