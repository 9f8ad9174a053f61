// The transfer status window: frame, labels, fields and their colours,
// numbers and times, the prompt and closing.
#include "bplus_fixture.h"

namespace vanto::test {
namespace {

using pc::kSecond;

// The transfer window is drawn on a simulated screen and read back cell by cell. SetUp opens it,
// ShowNumber and ShowField write into fields placed by FieldLayout, and the checks read characters
// and attributes at the same places through WindowRow and WindowColumn. Drawing depends on the
// window being open, and closing it restores what lay beneath. Keys for prompts are queued
// beforehand or pressed by a peer while the call waits.
class WindowTest : public BPlusFixture {
 protected:
  void SetUp() override {
    BPlusFixture::SetUp();
    w().OpenTransferWindow();
  }
  const ColourSet& colours() const { return h.app->activeColours; }
};

TEST_F(WindowTest, FrameTitleAndLabels) {
  EXPECT_NE(h.Row(11).find(" CIS B/BPlus Transfer in Progress "), std::string::npos);
  EXPECT_EQ(static_cast<unsigned char>(h.CharAt(11, 1)), 0xD5);
  EXPECT_EQ(static_cast<unsigned char>(h.CharAt(23, 80)), 0xBE);
  // Columns count from 1 but string offsets from 0, hence the - 1 here and in the checks below.
  EXPECT_EQ(h.Row(WindowRow(1)).substr(WindowColumn(8) - 1, 37), "Direction          Type      Filename");
  const std::string grid = h.Row(WindowRow(4));
  EXPECT_EQ(grid.substr(WindowColumn(15) - 1, 59),
            "    Port      Data      File  Remaining  Packets    Errors ");
  for (auto [text, row] : {std::pair{"Read", 5}, {"Sent", 6}, {"Rate", 7}, {"Ef/Tm", 8}})
    EXPECT_EQ(h.Row(WindowRow(row)).substr(WindowColumn(9) - 1, std::string(text).size()), text);
  EXPECT_EQ(h.AttrAt(WindowRow(4), WindowColumn(19)), colours()[kWindowNormal]);
  EXPECT_TRUE(w().transferWindowOpen);
}

TEST_F(WindowTest, NumbersInTheirFields) {
  struct Case {
    int field;
    std::int32_t value;
    std::string text;
  };
  // A negative value has no number to show and becomes "?". So does a time of 7 hours, while
  // 6:59:59 still fits.
  const Case cases[] = {
      {FieldDataRead, 123456, "  123456"},
      {FieldDataRead, -1, "       ?"},
      {FieldEfficiency, 87, "     87%"},
      {FieldLineUse, 100, "    100%"},
      {FieldElapsed, 7 * 3600, "       ?"},
      {FieldElapsed, 6 * 3600 + 59 * 60 + 59, " 6:59:59"},
      {FieldTimeLeft, 125, "    2:05"},
      {FieldErrorsRead, 3, "    3"},
      {FieldPacketsSent, 12, "      12"},
  };
  for (const Case& c : cases) {
    // The extra argument to FieldText is the expected text's length less the field's width, so the
    // comparison spans the whole expected text.
    w().ShowNumber(c.field, c.value);
    EXPECT_EQ(FieldText(c.field, static_cast<int>(c.text.size()) - w().FieldLayout()[c.field].width),
              c.text)
        << c.field;
  }
}

TEST_F(WindowTest, FieldColours) {
  w().ShowNumber(FieldErrorsSent, 1);
  w().ShowNumber(FieldPortRead, 1);
  w().ShowField(FieldMessage, "m");
  // The position comes from the layout table, so the check follows a field that is moved.
  auto attr = [&](int field) {
    const FieldEntry& f = w().FieldLayout()[field];
    return h.AttrAt(WindowRow(f.row), WindowColumn(f.column));
  };
  EXPECT_EQ(attr(FieldErrorsSent), colours()[kWindowError]);
  EXPECT_EQ(attr(FieldPortRead), colours()[kWindowHighlight]);
  EXPECT_EQ(attr(FieldMessage), colours()[kWindowInfo]);
}

TEST_F(WindowTest, MessagesAreCentredAndReplaceTheLastOne) {
  const std::string text(26, 'm');
  w().ShowField(FieldMessage, "a much longer message that fills more of the line");
  w().ShowField(FieldMessage, text);
  // The line is 75 columns wide. The 26 characters leave 49 spare, 24 on the left and the odd one
  // on the right; the spaces also prove that the longer message was wiped.
  EXPECT_EQ(FieldText(FieldMessage), std::string(24, ' ') + text + std::string(25, ' '));
}

TEST_F(WindowTest, LongTextsStopAtTheFrame) {
  // Only 42 of the 60 characters fit from column 37, and the frame's right edge must survive the
  // other 18.
  w().ShowField(FieldFileName, std::string(60, 'N'));
  EXPECT_EQ(h.Row(WindowRow(2)).substr(WindowColumn(37) - 1, 42), std::string(42, 'N'));
  EXPECT_EQ(static_cast<unsigned char>(h.CharAt(WindowRow(2), 80)), 0xB3);
}

TEST_F(WindowTest, NothingIsDrawnWhileClosed) {
  w().CloseTransferWindow(false);
  const std::string before = h.ScreenDump();
  w().ShowField(FieldMessage, "hidden");
  w().ShowNumber(FieldDataRead, 5);
  EXPECT_EQ(h.ScreenDump(), before);
  EXPECT_FALSE(h.ScreenContains("CIS B/BPlus"));
}

TEST_F(WindowTest, AskYesNoTakesOnlyYesNoOrEscAndBlanksThePrompt) {
  // The keys are queued before the question. 'x', 'Q' and Enter are taken and ignored, then 'n' is
  // accepted and returned in upper case. The 'Y' passed below is the answer for Esc, not a default
  // for other keys.
  for (char c : {'x', 'Q', '\r', 'n'}) PressKey(pc::key::Char(c));
  EXPECT_EQ(w().AskYesNo("Retain partial file? (Y/N) ", 'Y'), 'N');
  EXPECT_TRUE(h.machine->keyboard().empty());
  EXPECT_EQ(PromptLine(), "");
  EXPECT_EQ(h.AttrAt(WindowRow(11), WindowColumn(2)), 0x1F);
  PressKey(pc::key::Char('Y'));
  EXPECT_EQ(w().AskYesNo("Again? ", 'N'), 'Y');
  // Esc leaves the question with the answer that loses nothing.
  for (const char unseen : {'Y', 'N'}) {
    PressKey(pc::key::kEsc);
    EXPECT_EQ(w().AskYesNo("Retain partial file? (Y/N) ", unseen), unseen);
    EXPECT_EQ(PromptLine(), "");
  }
}

TEST_F(WindowTest, ClosingWithNoiseOffTakesThreeSecondsAndNoKey) {
  h.app->settings.noise = false;
  h.machine->speaker().ClearRecord();
  const pc::Nanos start = Now();
  w().CloseTransferWindow(false);
  EXPECT_GE(Now() - start, 3 * kSecond);
  // The upper limit leaves 100 ms beyond the three seconds, so waiting for a key would fail here.
  EXPECT_LT(Now() - start, 3 * kSecond + 100 * pc::kMillisecond);
  EXPECT_FALSE(w().transferWindowOpen);
  EXPECT_TRUE(h.machine->speaker().tones().empty());
}

TEST_F(WindowTest, ClosingWithWaitRepeatsTheAlarmUntilAKey) {
  h.machine->speaker().ClearRecord();
  bool shown = false;
  h.world.AddPeer("user", [&](pc::SimPeer& p) {
    p.Sleep(2 * kSecond);
    // The prompt is sampled before the key is pressed, because closing the window removes it.
    shown = PromptLine() == "Press any key:";
    h.machine->keyboard().Push(pc::key::Char('k'));
  });
  w().CloseTransferWindow(true);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(w().transferWindowOpen);
  // Each round: 225 ms of tones and a 500 ms pause.
  EXPECT_GE(h.machine->speaker().tones().size(), 2u * 2);
  EXPECT_TRUE(h.machine->keyboard().empty());
}

TEST_F(WindowTest, ClosingPutsTheScreenBack) {
  w().CloseTransferWindow(false);
  // Row 15 lies between the window's top at row 11 and its bottom at row 23, so opening must cover
  // this text and closing must bring it back.
  h.app->kit.WriteAt("terminal text", 15, 1, 0x07);
  w().OpenTransferWindow();
  EXPECT_FALSE(h.ScreenContains("terminal text"));
  w().CloseTransferWindow(false);
  EXPECT_EQ(h.RowText(15), "terminal text");
}

// The video card is part of the harness options and must be chosen before Start, so this test
// builds its own harness instead of using the fixture's colour one.
TEST(WindowMono, PromptBlankingUsesTheMonochromeAttribute) {
  HarnessOptions o;
  o.machine.video.card = pc::VideoCard::kMda;
  VantoHarness h(o);
  h.Start();
  TransferWindow& w = *h.app->transferWindow;
  EXPECT_EQ(w.FieldLayout()[FieldPrompt].attr, 0x0F);
  EXPECT_EQ(w.FieldLayout()[FieldPrompt].column, 3);
}

}  // namespace
}  // namespace vanto::test
