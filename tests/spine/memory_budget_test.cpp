// VANTO within its memory: at the 40960 bytes it is designed to keep its
// dynamic memory in, every allocation that does not fit is refused and the
// program goes on (a scrollback not created, a pop-up not saved, a copy
// not written); at the host's default budget the largest scrollback fits
// and everything else still has room.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/capture.h"
#include "host/host_options.h"
#include "pc/keyboard.h"
#include "term/scrollback.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

constexpr std::size_t kDesignBudget = 40960;

HarnessOptions Budget(std::size_t bytes, std::vector<std::string> args) {
  HarnessOptions o;
  o.machine.heap_budget = bytes;
  o.args = std::move(args);
  return o;
}

void ScrollLines(VantoHarness& h, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + "\r\n";
  h.HostSends(text);
  ASSERT_TRUE(h.RunUntilIdle());
}

TEST(MemoryBudget, TheHostsDefaultHoldsTheLargestScrollbackWithRoomToSpare) {
  VantoHarness h(Budget(host::kDefaultHeapBudget, {"/T400"}));
  h.Start();
  EXPECT_TRUE(h.app->scrollback->scrollbackReady);
  ScrollLines(h, 30);
  h.Key(pc::key::kHome);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_TRUE(h.ScreenContains("VANTO Commands"));
  h.Key(pc::key::kEsc);
  ASSERT_TRUE(h.RunUntilIdle());
  h.Key(pc::key::Alt('v'));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(1), "line 0");  // the lines that scrolled away
  h.Key(pc::key::kEsc);
  ASSERT_TRUE(h.RunUntilIdle());
  h.WriteFile("GIFCAP.$$$", "picture");
  EXPECT_TRUE(h.app->capture->CopyFile("GIFCAP.$$$", "SAVED.GIF"));
}

TEST(MemoryBudget, AtTheDesignBudgetALargeScrollbackIsNotCreatedAndTheProgramRunsWithout) {
  VantoHarness h(Budget(kDesignBudget, {"/T400"}));
  h.Start();
  EXPECT_FALSE(h.app->scrollback->scrollbackReady);
  ScrollLines(h, 30);
  const std::string before = h.ScreenDump();
  h.Key(pc::key::Alt('v'));  // an empty window until Esc
  ASSERT_TRUE(h.RunUntilIdle());
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(h.RowText(row), "") << row;
  h.Key(pc::key::kEsc);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.ScreenDump(), before);
}

TEST(MemoryBudget, AtTheDesignBudgetWhatDoesNotFitIsRefusedAndNothingIsLost) {
  // 150 lines take 24000 bytes: with the ring and the macros that leaves
  // too little for a pop-up's 4000, the viewer's 3840 or a copy's 8192.
  VantoHarness h(Budget(kDesignBudget, {"/T150"}));
  h.Start();
  ASSERT_TRUE(h.app->scrollback->scrollbackReady);
  ScrollLines(h, 30);
  const std::string before = h.ScreenDump();
  for (std::uint16_t key : {pc::key::kHome, pc::key::Alt('v')}) {
    h.Key(key);  // the commands window, the scrollback viewer
    ASSERT_TRUE(h.RunUntilIdle());
    EXPECT_EQ(h.ScreenDump(), before) << "nothing drawn over the terminal for " << key;
  }
  h.WriteFile("GIFCAP.$$$", "picture");
  EXPECT_FALSE(h.app->capture->CopyFile("GIFCAP.$$$", "SAVED.GIF"));
  EXPECT_FALSE(h.FileExists("SAVED.GIF"));
  EXPECT_EQ(h.ReadFile("GIFCAP.$$$"), "picture");
  // The terminal goes on, and what was refused leaves the memory as it was.
  const std::size_t used = h.machine->heap().used();
  h.HostSends("still here");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_NE(h.ScreenDump().find("still here"), std::string::npos);
  EXPECT_EQ(h.machine->heap().used(), used);
}

}  // namespace
}  // namespace vanto::test
