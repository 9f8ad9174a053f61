// The host's queries and the hand-over of the screen to pictures: the exact
// reply bytes, the sign on the screen, the line settings around the picture
// hooks and what comes back afterwards.
#include <gtest/gtest.h>

#include "image/pictures.h"
#include "pc/keyboard.h"
#include "serial/serial_driver.h"
#include "term_rig.h"
#include "term_test_support.h"

namespace vanto::test {
namespace {

// The string up to and including the plus sign; its bytes add up to 2390, the number the replies
// below end with.
const std::string kId = "#CM1,VANTO8.9,CC,CA,AC,GH,GM,GF,PB,DT,+";

TEST(Identification, SendsTheStringThenItsByteSumAndCr) {
  VantoHarness h;
  h.Start();
  Receive(h, "\x1bI");
  EXPECT_EQ(h.TakeSent(), kId + "2390\r");
  // The reply goes out on the line and leaves no trace on the screen.
  EXPECT_EQ(h.RowText(1), "");
}

TEST(Identification, TheSumFollowsTheString) {
  // A short string of its own shows that the sum is computed from the string and not a fixed 2390.
  term_rig::TermRig rig(24, "AB");  // 65 + 66
  rig.Feed("\x1bI");
  EXPECT_EQ(rig.line.PeerReadAll(), "AB131\r");
}

TEST(Identification, BytesArrivingWhileTheSumGoesOutAreShown) {
  VantoHarness h;
  h.Start();
  // The text after the query is the same digits as the sum, so it would be missed on the screen if
  // the terminal took it for part of its own reply. The CR and LF after it put the cursor on row
  // 2.
  Receive(h, "\x1bI2390\r\n");
  EXPECT_EQ(h.TakeSent(), kId + "2390\r");
  EXPECT_EQ(h.RowText(1), "2390");
  EXPECT_EQ(h.CursorRow(), 2);
}

TEST(Identification, EveryQueryOfABurstIsAnsweredWholeAndWhatFollowsIsActedOn) {
  VantoHarness h;
  h.Start();
  const std::string reply = kId + "2390\r";
  const std::string capability = "#87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r";
  // Ten queries, then a capability enquiry, cursor addressing, a colour and
  // text; then enough queries to overrun the receive ring many times.
  std::string burst;
  for (int i = 0; i < 10; ++i) burst += "\x1bI";
  // The address bytes are offset by 32: % is 37, giving 5 and so row 6; * is 42, giving 10 and so
  // column 11. Bold red on black is attribute 0x0C.
  burst += "\x1b[0g\x1bY%*\x1b[1;31mX\x1bI";
  Receive(h, burst);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += reply;
  // Replies must come in the order of the queries: ten identifications, the capability, then the
  // one asked for after the X.
  EXPECT_EQ(h.TakeSent(), expected + capability + reply);
  EXPECT_EQ(h.CharAt(6, 11), 'X');
  EXPECT_EQ(h.AttrAt(6, 11), 0x0C);

  std::string flood;
  // 3000 queries are 6000 bytes in and, at 44 bytes a reply, 132000 bytes out.
  for (int i = 0; i < 3000; ++i) flood += "\x1bI";
  Receive(h, flood + "ok");
  const std::string sent = h.TakeSent();
  std::string all;
  for (int i = 0; i < 3000; ++i) all += reply;
  // Compared inside EXPECT_TRUE, so a failure reports the size and does not print both long
  // strings.
  EXPECT_TRUE(sent == all) << "replies interleaved or missing: " << sent.size() << " bytes";
  EXPECT_NE(h.ScreenDump().find("ok"), std::string::npos);
}

// The flag shows up as the second field of the reply, 1 or 0; the rest is the same in both cases.
struct CapabilityCase {
  const char* name;
  bool pictureFlag;
  std::string reply;
};

class Capability : public ::testing::TestWithParam<CapabilityCase> {};

TEST_P(Capability, ReplyAndRedSign) {
  const CapabilityCase& c = GetParam();
  VantoHarness h;
  h.Start();
  // Set after StartUp, so the reply has to follow the setting as it is when the query arrives.
  h.app->settings.pictureFlag = c.pictureFlag;
  Receive(h, "abc\x1b[0g");
  const std::string sent = h.TakeSent();
  EXPECT_EQ(sent, c.reply);
  EXPECT_EQ(sent.size(), 49u);
  EXPECT_EQ(h.CharAt(1, 80), '0');
  // Bright white (F) on red (4).
  EXPECT_EQ(h.AttrAt(1, 80), 0x4F);
  EXPECT_EQ(h.CursorColumn(), 4);  // the sign does not move the cursor
  Receive(h, "def");
  EXPECT_EQ(h.CharAt(1, 80), '0');  // it stays until the picture starts
}

INSTANTIATE_TEST_SUITE_P(
    Flag, Capability,
    ::testing::Values(
        CapabilityCase{"On", true, "#87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r"},
        CapabilityCase{"Off", false, "#87a;0;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureQuery, OtherKindsDoNothing) {
  VantoHarness h;
  h.Start();
  Receive(h, "\x1b[g\x1b[2g\x1b[10g");  // '[', '2' and '0' before the final
  // One reply for three sequences: the last is answered because the byte just before its final g
  // is 0, although the whole number is 10.
  EXPECT_EQ(h.TakeSent(), "#87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r");
}

// What a picture does to the screen: another mode, another window, another
// attribute, text everywhere, the cursor elsewhere.
void ScribbleLikeAPicture(App& app) {
  // Each step spoils something the hand-over must restore: the window, the colour, the text, the
  // status line in row 25 and the cursor.
  pc::ScreenKit& kit = app.kit;
  kit.SetWindow(1, 1, 80, 25);
  kit.SetTextAttr(0x70);
  kit.ClearWindow();
  kit.WriteAt("picture", 25, 1, 0x70);
  kit.MoveCursor(40, 20);
}

HarnessOptions SevenEvenOne() {
  HarnessOptions o;
  // 0x1A is binary 11010: the low bits 10 mean 7 data bits, bit 2 clear one stop bit, bit 3 parity
  // on, bit 4 even.
  o.line_lcr = 0x1A;  // 7 data bits, even parity, 1 stop bit
  return o;
}

TEST(GifHandOver, RunsTheHookOn8N1AndPutsEverythingBack) {
  VantoHarness h(SevenEvenOne());
  h.Start();
  Emulator& e = *h.app->emulator;
  Receive(h, "\x1b[0g");
  // Drops the capability reply. The query was sent to put its sign on the screen, which the hook
  // below expects to find removed.
  h.TakeSent();
  Receive(h, "\x1b[1;33;44mhello\r\nthere");
  const std::string status = h.Row(25);
  // Taken before the picture; the same figure afterwards shows that the memory for the saved
  // screen was given back.
  const std::size_t heapBefore = h.machine->heap().used();
  int calls = 0;
  pc::LineSettings during;
  h.app->pictureHooks.gifPictureHook = [&] {
    ++calls;
    // Read inside the hook, since the line is back on 7E1 by the time Receive returns.
    during = h.line.settings();
    EXPECT_EQ(h.CharAt(1, 80), ' ');  // the query's sign is gone
    ScribbleLikeAPicture(*h.app);
  };
  Receive(h, "\x1b[1g");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(during.data_bits, 8);
  EXPECT_EQ(during.parity, 'N');
  EXPECT_EQ(during.stop_bits, 1);
  EXPECT_EQ(h.line.settings().data_bits, 7);
  EXPECT_EQ(h.line.settings().parity, 'E');
  EXPECT_EQ(h.RowText(1), "hello");
  EXPECT_EQ(h.RowText(2), "there");
  EXPECT_EQ(h.Row(25), status);
  EXPECT_EQ(h.CursorRow(), 2);
  EXPECT_EQ(h.CursorColumn(), 6);
  EXPECT_EQ(h.app->kit.window(), e.termWindow);
  // Blue background (1) with bold yellow (E), as the host set it before the picture, not the 0x70
  // the hook left.
  EXPECT_EQ(h.app->kit.text_attr(), 0x1E);
  EXPECT_EQ(h.machine->heap().used(), heapBefore);
  // The terminal carries on in its colours.
  Receive(h, "!");
  EXPECT_EQ(h.CharAt(2, 6), '!');
  EXPECT_EQ(h.AttrAt(2, 6), 0x1E);
}

TEST(GifHandOver, WithoutMemoryForTheScreenTheWindowIsClearedInstead) {
  VantoHarness h;
  h.Start();
  Receive(h, "hello\r\nthere");
  h.app->pictureHooks.gifPictureHook = [&] { ScribbleLikeAPicture(*h.app); };
  // Leaves 100 bytes to allocate, while 24 rows of 80 two-byte cells alone need 3840.
  h.machine->heap().set_budget(h.machine->heap().used() + 100);
  Receive(h, "\x1b[1g");
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(h.RowText(row), "") << row;
  EXPECT_EQ(h.AttrAt(1, 1), 0x07);
  EXPECT_EQ(h.CursorRow(), 1);
  EXPECT_EQ(h.CursorColumn(), 1);
  EXPECT_EQ(h.app->kit.window(), h.app->emulator->termWindow);
}

// bytes starts the picture, highRes is what the hook should be told, and result is what the hook
// returns: true for a normal end, false for one ended early.
struct RleCase {
  const char* name;
  std::string bytes;
  bool highRes;
  bool result;
};

class RleHandOver : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleHandOver, RunsTheHookAndRestoresAtOnce) {
  const RleCase& c = GetParam();
  VantoHarness h(SevenEvenOne());
  h.Start();
  Receive(h, "hello");
  int calls = 0;
  // Starts as the opposite of the expected value, so the check below passes only if the hook
  // really received it.
  bool asked = !c.highRes;
  int dataBits = 0;
  h.app->pictureHooks.rlePictureHook = [&](bool highRes) {
    ++calls;
    asked = highRes;
    dataBits = h.line.settings().data_bits;
    ScribbleLikeAPicture(*h.app);
    // Marked ready in every case, so whether the file name is asked for depends on the hook's
    // result alone.
    h.app->pictures->rleCaptureReady = true;
    return c.result;
  };
  Receive(h, c.bytes);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(asked, c.highRes);
  EXPECT_EQ(dataBits, 7);  // the line is left as it is for these pictures
  // The picture waits for its own key (here it has none): the terminal is
  // back as soon as it returns, without a second wait on a blank screen.
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_NE(h.RowText(25), "picture");
  // A picture that ended normally is offered for saving.
  EXPECT_EQ(h.ScreenContains("RLE capture file name"), c.result) << h.ScreenDump();
  EXPECT_FALSE(h.app->pictures->rlePictureDone) << "taken by the naming step";
  if (c.result) {
    // The prompt takes this Enter; the empty TakeSent below shows that it did not go out on the
    // line. The terminal's screen is checked after the prompt has closed.
    h.Key(pc::key::kEnter);
    ASSERT_TRUE(h.RunUntilIdle());
  }
  EXPECT_EQ(h.RowText(1), "hello");
  EXPECT_EQ(h.CursorColumn(), 6);
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(h.app->kit.window(), h.app->emulator->termWindow);
}

// The last case sends the same bytes as the first and differs only in what the hook returns.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RleHandOver,
    ::testing::Values(RleCase{"High", "\x1bGH", true, true}, RleCase{"Medium", "\x1bGM", false, true},
                      RleCase{"EndedWithEsc", "\x1bGH", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoPictureCase {
  const char* name;
  std::string bytes;
  std::string row1;
};

class NoRlePicture : public ::testing::TestWithParam<NoPictureCase> {};

// The byte after ESC G is consumed even when it names no picture, so a and b end up side by side.
TEST_P(NoRlePicture, TheByteIsDropped) {
  const NoPictureCase& c = GetParam();
  VantoHarness h;
  h.Start();
  int calls = 0;
  h.app->pictureHooks.rlePictureHook = [&](bool) { return ++calls, true; };
  Receive(h, c.bytes);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(h.RowText(1), c.row1);
}

// 0xC8 is H (0x48) with the high bit set, so masking to seven bits would start a picture. The
// literal is split after it because b is a hex digit and would be read into the escape.
INSTANTIATE_TEST_SUITE_P(
    Bytes, NoRlePicture,
    ::testing::Values(NoPictureCase{"OtherLetter", "a\x1bGxb", "ab"},
                      NoPictureCase{"Lowercase", "a\x1bGhb", "ab"},
                      // Read unmasked: 0xC8 is not 'H'.
                      NoPictureCase{"HighBitSet", "a\x1bG\xc8" "b", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RlePictureStart, ATimeOutDropsItAndLaterBytesAreText) {
  VantoHarness h;
  h.Start();
  int calls = 0;
  h.app->pictureHooks.rlePictureHook = [&](bool) { return ++calls, true; };
  Receive(h, "\x1bG");
  // Long enough for the wait for the third byte to run out, so the H that follows belongs to no
  // sequence.
  h.RunForMs(5100);
  Receive(h, "H");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(h.RowText(1), "H");
}

TEST(DirectCursorAddress, TheBytesBypassTheMainLoop) {
  VantoHarness h;
  h.Start();
  h.app->waitText.clear();
  Receive(h, "\x1bY%*");
  // The tail holds just the Y: the two address bytes were read within the sequence and did not
  // pass through it.
  EXPECT_EQ(h.app->receivedTail, "Y");
  EXPECT_EQ(h.CursorRow(), 6);
  EXPECT_EQ(h.CursorColumn(), 11);
}

TEST(DirectCursorAddress, TimeOutsCountAsFarBeyondTheEdge) {
  VantoHarness h;
  h.Start();
  // The row byte arrives and the column byte does not. The missing one counts as a very large
  // column, which is held at the right edge, 80, while the row stays as sent.
  Receive(h, "\x1bY%");
  h.RunForMs(5100);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.CursorRow(), 6);
  EXPECT_EQ(h.CursorColumn(), 80);
}

TEST(Selection, StartUpSelectsTheEmulatorAndFalseGivesThePlainTeletype) {
  VantoHarness h;
  h.Start();
  EXPECT_EQ(h.app->serial->emulationName, "VT100/52");
  EXPECT_NE(h.Row(25).find("VT100/52"), std::string::npos) << h.Row(25);
  Receive(h, "\x1b[1ma");
  // Bold adds the bright bit to the normal 0x07.
  EXPECT_EQ(h.AttrAt(1, 1), 0x0F);
  h.app->emulator->SelectEmulation(false);
  EXPECT_EQ(h.app->serial->emulationName, "DumbTTY");
  Receive(h, "\x1b[2Jb");
  // The plain teletype shows the sequence as characters, ESC included, and clears nothing.
  EXPECT_EQ(h.RowText(1), "a\x1b[2Jb");
  h.app->emulator->SelectEmulation(true);
  Receive(h, "\x1b[H\x1b[2J");
  EXPECT_EQ(h.RowText(1), "");
}

TEST(HalfDuplex, TypedBytesAreEmulatedLocallyAndMasked) {
  VantoHarness h;
  h.Start();
  h.app->settings.fullDuplex = false;
  // Leaves the cursor on row 2, so that the rows above and below it show where the erasing starts.
  Receive(h, NumberedRows(3) + "\x1b[2;1H");
  h.Keys({pc::key::Char('\xe1'), pc::key::Char('\x1b'), pc::key::Char('['), pc::key::Char('2'),
          pc::key::Char('J')});
  ASSERT_TRUE(h.RunUntilIdle());
  // The line gets the typed bytes unmasked, 0xE1 included; the high bit is dropped just for the
  // local display. The sequence typed key by key still works as one, and row 1, above the cursor,
  // survives it.
  EXPECT_EQ(h.TakeSent(), "\xe1\x1b[2J");
  EXPECT_EQ(h.RowText(1), "row01");
  EXPECT_EQ(h.RowText(2), "a");  // 0xE1 shown as 'a', then erased from the cursor on
  EXPECT_EQ(h.RowText(3), "");
  EXPECT_EQ(h.CursorColumn(), 2);
}

}  // namespace
}  // namespace vanto::test
