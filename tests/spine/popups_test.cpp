// Pop-up windows, the status line and the row-25 prompts.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/popups.h"
#include "pc/keyboard.h"
#include "serial/serial_driver.h"
#include "serial/time_services.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

// Each flag keeps its own columns, and one that is off leaves blanks, so nothing after it shifts.
// Counting from 0, the speed fills 0 to 4, M7 starts at 11, N is at 17, D at 19, X at 21, the
// duplex at 23, B at 26 and the emulation name at 29. The two strings set opposite flags, so
// between them every position is seen both filled and blank.
TEST(StatusLine, SettingsFieldPlacesEveryFlag) {
  VantoHarness h;
  h.Start();
  TerminalSettings& s = h.app->settings;
  s.baud = 2400;
  s.parity = 'E';
  s.dataBits = 7;
  s.stopBits = 1;
  s.mask7 = s.noise = s.exitAfterTransfer = s.pictureFlag = true;
  s.dropDtrOnExit = false;
  s.fullDuplex = false;
  h.app->serial->emulationName = "VT100/52";
  h.app->popups->DrawStatusLine();
  EXPECT_EQ(h.Row(25).substr(0, 40), " 2400 E71  M7    N   X HD B  VT100/52   ");
  s.baud = 56000;
  s.dropDtrOnExit = true;
  s.mask7 = s.noise = s.exitAfterTransfer = s.pictureFlag = false;
  s.fullDuplex = true;
  EXPECT_EQ(h.app->popups->SettingsField(), "56000 E71          D   FD    VT100/52   ");
  s.baud = 300;
  // The speed is right-aligned in five columns, so 300 gets two leading spaces while 56000 fills
  // the field.
  EXPECT_EQ(h.app->popups->SettingsField().substr(0, 5), "  300");
}

TEST(Popups, NestedPopupsCloseBackToTheExactScreen) {
  VantoHarness h;
  h.Start();
  h.HostSends("Some text on the terminal\r\nand a second line");
  ASSERT_TRUE(h.RunUntilIdle());
  const std::string before = h.ScreenDump();
  const std::uint8_t attr = h.AttrAt(1, 1);
  const int row = h.CursorRow(), column = h.CursorColumn();
  const pc::Rect window = h.app->kit.window();

  // The windows overlap in columns 30 to 50 of rows 8 to 12. What inner saves there is part of
  // outer, so inner has to be closed first; the other order would put pieces of outer back on the
  // terminal.
  PopupWindow outer, inner;
  Popups& p = *h.app->popups;
  ASSERT_TRUE(p.OpenPopup(outer, 10, 2, 50, 12, " Outer "));
  EXPECT_EQ(static_cast<std::uint8_t>(h.CharAt(2, 10)), 0xD5);
  EXPECT_EQ(static_cast<std::uint8_t>(h.CharAt(12, 50)), 0xBE);
  EXPECT_EQ(static_cast<std::uint8_t>(h.CharAt(5, 10)), 0xB3);
  // OpenPopup takes column before row, CharAt and AttrAt take row before column. The window is 50
  // - 10 + 1 = 41 wide, so the seven-character title starts at column 10 + 17 = 27, which is index
  // 26 in the row string.
  EXPECT_EQ(h.Row(2).substr(26, 7), " Outer ");  // x1 + (41 - 7) div 2
  EXPECT_EQ(h.AttrAt(2, 27), 0x1E);
  EXPECT_EQ(h.AttrAt(3, 11), 0x17);
  EXPECT_EQ(h.CursorRow(), 3);
  EXPECT_EQ(h.CursorColumn(), 11);
  ASSERT_TRUE(p.OpenPopup(inner, 30, 8, 70, 20, ""));
  p.ClosePopup(inner);
  p.ClosePopup(outer);
  EXPECT_EQ(h.ScreenDump(), before);
  EXPECT_EQ(h.AttrAt(1, 1), attr);
  EXPECT_EQ(h.CursorRow(), row);
  EXPECT_EQ(h.CursorColumn(), column);
  EXPECT_EQ(h.app->kit.window(), window);
}

TEST(Popups, TitleLongerThanTheInsideIsCutAndStartsAtTheSecondColumn) {
  VantoHarness h;
  h.Start();
  PopupWindow w;
  ASSERT_TRUE(h.app->popups->OpenPopup(w, 1, 1, 10, 5, "A very long title"));
  // Ten columns less two corners leave eight for the title. The literal is split after \xD5
  // because the A that follows is a hex digit and would be read as part of the escape.
  EXPECT_EQ(h.Row(1).substr(0, 10), "\xD5" "A very l\xB8");
  h.app->popups->ClosePopup(w);
}

TEST(Popups, NoMemoryForTheBufferRefusesToOpen) {
  VantoHarness h;
  h.Start();
  // The budget is set relative to what is already in use, so only the pop-up's own request can
  // fail. The refusal must come before any drawing, or the screen would differ from the dump.
  h.machine->heap().set_budget(h.machine->heap().used() + 100);
  PopupWindow w;
  const std::string before = h.ScreenDump();
  EXPECT_FALSE(h.app->popups->OpenPopup(w, 1, 1, 10, 5, "x"));
  EXPECT_EQ(h.ScreenDump(), before);
}

// The prompts are called from the test's side while the program waits in
// its loop, with the keys already in the keyboard buffer.
class Prompts : public ::testing::Test {
 protected:
  void SetUp() override { h.Start(); }
  // A prompt does not return until a key ends it, so the whole sequence is queued before the call
  // and its last key must be one that the prompt accepts as an ending.
  void Keys(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) h.machine->keyboard().Push(k);
  }
  VantoHarness h;
};

TEST_F(Prompts, EditPromptEscReturnsTheDefaultAndEnterTheEditedText) {
  Popups& p = *h.app->popups;
  Keys({pc::key::Char('x'), pc::key::kEsc});
  EXPECT_EQ(p.EditPrompt("New path: ", "C:\\OLD"), "C:\\OLD");
  Keys({pc::key::kBackspace, pc::key::kBackspace, pc::key::kBackspace, pc::key::Char('N'),
        pc::key::Char('E'), pc::key::Char('W'), pc::key::kEnter});
  EXPECT_EQ(p.EditPrompt("New path: ", "C:\\OLD"), "C:\\NEW");
  Keys({pc::key::kHome, pc::key::kDel, pc::key::kDel, pc::key::kDel, pc::key::kDel,
        pc::key::kDel, pc::key::kDel, pc::key::kEnter});
  // Enter on an emptied field returns the empty string; only Esc brings the default back.
  EXPECT_EQ(p.EditPrompt("New path: ", "C:\\OLD"), "");
  // Afterwards row 25 is the status line again, the clock back on.
  EXPECT_EQ(h.Row(25).substr(43, 15), "[Home] for Menu");
  EXPECT_TRUE(h.app->time->showClock);
  EXPECT_EQ(h.CursorRow(), 1);
}

TEST_F(Prompts, ChoicePromptTakesOnlyAllowedKeysUpperCased) {
  Popups& p = *h.app->popups;
  // The q is not in the allowed set and F1 is no character, so both are swallowed without ending
  // the prompt; b matches B.
  Keys({pc::key::Char('q'), pc::key::F(1), pc::key::Char('b')});
  EXPECT_EQ(p.ChoicePrompt("[S]creen, Scrollback [B]uffer, [Esc]: ", "\x1b" "BS"), 'B');
  Keys({pc::key::kEsc});
  EXPECT_EQ(p.ChoicePrompt("[S]creen, Scrollback [B]uffer, [Esc]: ", "\x1b" "BS"), '\x1b');
  EXPECT_EQ(h.Row(25).substr(43, 15), "[Home] for Menu");
}

TEST_F(Prompts, StatusErrorPadsSoundsTheAlarmAndLastsThreeSeconds) {
  Popups& p = *h.app->popups;
  h.machine->speaker().ClearRecord();
  const pc::Nanos t0 = h.world.now();
  std::string shown;
  std::uint8_t attr = 0;
  // Look at row 25 while the message is up, from the alarm's first tone.
  h.machine->speaker().set_output([&](int hz) {
    if (hz == 440) {
      shown = h.Row(25).substr(0, 39);
      attr = h.AttrAt(25, 1);
    }
  });
  p.ShowStatusError("Invalid path - assuming original");
  EXPECT_EQ(shown, "Invalid path - assuming original       ");
  EXPECT_EQ(attr, 0x4F);
  ASSERT_EQ(h.machine->speaker().tones().size(), 2u);
  EXPECT_NEAR(h.machine->speaker().tones()[0].hz, 440, 1);
  EXPECT_NEAR(h.machine->speaker().tones()[1].hz, 880, 1);
  // The bound is 225 ms above three seconds, so a message whose three seconds included the alarm
  // would fail.
  EXPECT_GE(h.world.now() - t0, 3225 * pc::kMillisecond);
  EXPECT_EQ(h.Row(25).substr(0, 5), " 9600");
}

// A message longer than the settings field runs over the menu hint;
// once it is gone the row reads as before it, not "- pictures not saved"
// in the hint's place until something else redraws the row.
TEST_F(Prompts, StatusErrorLongerThanTheSettingsFieldLeavesNoTail) {
  Popups& p = *h.app->popups;
  const std::string before = h.Row(25);
  p.ShowStatusError("Capture files in use by another program - pictures not saved");
  // The message is 60 characters long and covers the hint at index 43. The comparison stops at 63,
  // where the online timer begins, since that may advance while the message is up.
  EXPECT_EQ(h.Row(25).substr(0, 63), before.substr(0, 63));
  EXPECT_EQ(h.Row(25).substr(43, 15), "[Home] for Menu");
}

}  // namespace
}  // namespace vanto::test
