// A host that never stops sending, or stops in the middle of a sequence:
// the bell sounds without holding the line, a reply ends, and the user gets
// the keyboard back.
#include <gtest/gtest.h>

#include <string>

#include "pc/keyboard.h"
#include "term_test_support.h"

namespace vanto::test {
namespace {

const std::string kReply = "#CM1,VANTO8.9,CC,CA,AC,GH,GM,GF,PB,DT,+2390\r";

// The tones played, as (pitch, length in ms).
std::vector<std::pair<int, pc::Nanos>> Tones(VantoHarness& h) {
  std::vector<std::pair<int, pc::Nanos>> tones;
  for (const pc::Tone& t : h.machine->speaker().tones())
    tones.emplace_back(t.hz, t.end ? (t.end - t.start) / pc::kMillisecond : 0);
  return tones;
}

TEST(Bell, SoundsWhileTheTextAfterItIsShown) {
  VantoHarness h;
  h.Start();
  h.machine->speaker().ClearRecord();
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\a\r\n";
  const pc::Nanos start = h.world.now();
  Receive(h, text);
  // Twenty beeps of a fifth of a second each used to hold the program for
  // four seconds; the text is all there while the first still sounds.
  EXPECT_LT(h.world.now() - start, 200 * pc::kMillisecond);
  EXPECT_EQ(h.RowText(20), "line 19");
  ASSERT_EQ(Tones(h).size(), 1u) << "one beep, lasting until a fifth of a second after the last BEL";
  EXPECT_EQ(Tones(h)[0].first, 800);
  h.RunForMs(400);
  const auto tones = Tones(h);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_GE(tones[0].second, 200u);
  EXPECT_LE(tones[0].second, 260u) << "the timer tick ends it";
}

TEST(Bell, TwoBeepsApartAreTwoAndATonePlayedMeanwhileIsNotCut) {
  VantoHarness h;
  h.Start();
  h.machine->speaker().ClearRecord();
  Receive(h, "\a");
  h.RunForMs(500);
  Receive(h, "\a");
  h.RunForMs(500);
  EXPECT_EQ(Tones(h).size(), 2u);
  // The program's own tone (as its alarm plays) outlives a bell that ends
  // while it sounds.
  h.machine->speaker().ClearRecord();
  Receive(h, "\a");
  pc::Machine& m = *h.machine;
  m.Out8(0x43, 0xB6);
  m.Out8(0x42, 0x00);
  m.Out8(0x42, 0x0A);  // about 466 Hz
  h.RunForMs(400);
  EXPECT_EQ(m.speaker().sounding_hz(), 466);
}

// A host that sends text with bells and queries in it for as long as the
// test lasts, as fast as the line takes it.
void EndlessHost(VantoHarness& h, const std::string& first) {
  h.HostSends(first);
  h.world.AddPeer("endless host", [&h](pc::SimPeer& p) {
    std::string chunk;
    for (int i = 0; i < 200; ++i) chunk += (i % 50 == 49) ? "\x1bI" : (i % 7 == 0) ? "\a" : "text ";
    for (;;) {
      if (h.line.pending_to_machine() < 4096) h.line.PeerWrite(chunk);
      p.Sleep(pc::kMillisecond);
    }
  });
}

TEST(EndlessHost, TheReplyEndsAndTypedKeysGoOut) {
  VantoHarness h;
  h.Start();
  EndlessHost(h, "\x1bI");
  h.RunForMs(1000);
  std::string sent = h.TakeSent();
  ASSERT_GE(sent.size(), kReply.size());
  EXPECT_EQ(sent.substr(0, kReply.size()), kReply);
  // Replies go out whole, one after another (the last may be on its way).
  std::size_t at = 0;
  for (; at + kReply.size() <= sent.size(); at += kReply.size())
    EXPECT_EQ(sent.substr(at, kReply.size()), kReply) << "at " << at;
  EXPECT_EQ(sent.substr(at), kReply.substr(0, sent.size() - at));
  // A key typed in the middle of it all reaches the line at once.
  h.TypeText("k");
  h.RunForMs(20);
  sent = h.TakeSent();
  EXPECT_NE(sent.find('k'), std::string::npos) << sent.size() << " bytes sent, no k";
}

TEST(DirectCursorAddress, AHostFallenSilentDoesNotHoldTheKeyboard) {
  VantoHarness h;
  h.Start();
  Receive(h, "\x1bY");
  h.RunForMs(500);
  h.TypeText("a");
  h.RunForMs(1100);
  EXPECT_EQ(h.TakeSent(), "a") << "the key went out within a second, not after ten";
  // The sequence ended as on a time-out: the far bottom right.
  EXPECT_EQ(h.CursorRow(), 24);
  EXPECT_EQ(h.CursorColumn(), 80);
}

}  // namespace
}  // namespace vanto::test
