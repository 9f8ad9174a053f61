// The session with a whole VANTO as the caller: what the user sees.
#include <gtest/gtest.h>

#include "hostsim/session.h"
#include "hostsim/sim_host_io.h"
#include "vanto_harness.h"

namespace hostsim::test {
namespace {

// gtest builds a new fixture for each test, so every one starts with its own VANTO and its own
// call.
class WithVantoTest : public ::testing::Test {
 protected:
  // VANTO starts, then the service answers the call.
  void Begin() {
    h_.Start();
    // The lambda holds `this` and reads h_.line and options_ when the peer runs, so the fixture
    // must still be alive then.
    h_.world.AddPeer("host", [this](pc::SimPeer& peer) {
      SimHostIo io(peer, h_.line);
      RunSession(io, options_);
    });
  }

  ::testing::AssertionResult Shows(std::string_view text) {
    if (h_.RunUntilScreenShows(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" on\n" << h_.ScreenDump();
  }

  // Waits for each prompt before typing its answer and ends at the menu prompt, where a test can
  // pick a page by its key.
  void LogOn() {
    Begin();
    ASSERT_TRUE(Shows("Press Enter to log on."));
    h_.TypeText("\r");
    ASSERT_TRUE(Shows("User ID:"));
    h_.TypeText("guest\r");
    ASSERT_TRUE(Shows("Password:"));
    h_.TypeText("demo\r");
    ASSERT_TRUE(Shows("Enter choice !"));
  }

  SessionOptions options_;
  vanto::test::VantoHarness h_;  // after the options its peer reads
};

TEST_F(WithVantoTest, LogsOnAndShowsTheWelcomeInColour) {
  LogOn();
  EXPECT_EQ(h_.RowText(1), "Welcome to the VANTO test service");
  EXPECT_EQ(h_.AttrAt(1, 1), 0x0B) << "bright cyan on black";
  EXPECT_FALSE(h_.ScreenContains("demo")) << "the password was shown";
}

TEST_F(WithVantoTest, ALogOnMacroAnswersThePromptsWithItsWaits) {
  // F1 plays this line. The first | is the Enter that the opening prompt wants, and each @W holds
  // the rest back until the quoted prompt has come.
  h_.WriteFile("VANTO.FKS", "|@W\"User ID:\"GUEST|@W\"Password:\"demo|\r\n");
  Begin();
  ASSERT_TRUE(Shows("Press Enter to log on."));
  h_.Key(pc::key::F(1));
  ASSERT_TRUE(Shows("Enter choice !"));
  EXPECT_TRUE(h_.ScreenContains("logged on as GUEST")) << h_.ScreenDump();
}

TEST_F(WithVantoTest, QueryPageShowsWhatVantoAnswered) {
  LogOn();
  h_.TypeText("5\r");
  ASSERT_TRUE(Shows("Press Enter for the menu !"));
  EXPECT_TRUE(h_.ScreenContains("is right.")) << h_.ScreenDump();
  EXPECT_TRUE(h_.ScreenContains("Answer: #87a;1;")) << h_.ScreenDump();
  EXPECT_TRUE(h_.ScreenContains("picture flag 1")) << h_.ScreenDump();
}

TEST_F(WithVantoTest, CursorAndVt52PagesDrawTheSameBox) {
  LogOn();
  struct Page {
    const char* keys;
    const char* title;
  };
  // The second entry starts with \r to leave the first page for the menu before it chooses 4.
  for (const Page& page : {Page{"3\r", "Cursor addressing"}, Page{"\r4\r", "* VT52 sequences"}}) {
    const char* choice = page.keys;
    h_.TypeText(choice);
    ASSERT_TRUE(h_.RunUntil([&] {
      // The prompt in row 24 looks the same on both pages, so the title must match too, or the old
      // page would end the wait.
      return h_.RowText(1).rfind(page.title, 0) == 0 &&
             h_.RowText(24) == "Press Enter for the menu !";
    })) << h_.ScreenDump();
    // substr counts from 0 and CharAt from 1: offset 3 and length 37 cover columns 4 to 40, a
    // corner at each end and 35 dashes between.
    EXPECT_EQ(h_.Row(3).substr(3, 37), "+" + std::string(35, '-') + "+") << h_.ScreenDump();
    EXPECT_EQ(h_.Row(11).substr(3, 37), "+" + std::string(35, '-') + "+");
    for (int row = 4; row <= 10; ++row) {
      EXPECT_EQ(h_.CharAt(row, 4), '|') << choice << row;
      EXPECT_EQ(h_.CharAt(row, 40), '|') << choice << row;
    }
    EXPECT_EQ(h_.RowText(20), "") << "the erase to the end of the screen";
  }
}

TEST_F(WithVantoTest, ConferenceInSplitScreenKeepsTheTypingLineApart) {
  LogOn();
  h_.TypeText("6\r");
  ASSERT_TRUE(Shows("/exit leaves."));
  h_.Key(pc::key::Alt('s'));
  h_.TypeText("half a li");
  // Others talk meanwhile: their lines scroll above, the typing line stays.
  h_.RunFor(30 * pc::kSecond);
  int others = 0;
  // Counts the rows that begin with '<', as conference lines do; row 24 is left out because it
  // holds the typing.
  for (int row = 1; row <= 23; ++row) others += h_.RowText(row).rfind('<', 0) == 0;
  EXPECT_GE(others, 3) << h_.ScreenDump();
  EXPECT_EQ(h_.RowText(24), "half a li") << h_.ScreenDump();
  h_.TypeText("ne\r");
  ASSERT_TRUE(Shows("<you> half a line")) << h_.ScreenDump();
  EXPECT_EQ(h_.RowText(24), "");
  h_.Key(pc::key::Alt('s'));
  h_.TypeText("/exit\r");
  ASSERT_TRUE(Shows("Enter choice !"));
}

TEST_F(WithVantoTest, ByeDropsTheCarrier) {
  LogOn();
  // Makes sure there is a carrier to lose, so the last check sees a real change.
  ASSERT_TRUE(h_.app->online);
  h_.TypeText("B\r");
  ASSERT_TRUE(Shows("Thank you for calling"));
  ASSERT_TRUE(h_.RunUntil([&] { return !h_.app->online; })) << "VANTO still sees a carrier";
}

}  // namespace
}  // namespace hostsim::test
