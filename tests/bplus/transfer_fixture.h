// Transfers through the running program: a scripted host on the line, the
// main loop taking ENQ and DLE, the window on the screen, files on C:.
#pragma once

#include <functional>
#include <string>

#include "bplus_fixture.h"

namespace vanto::test {

class TransferFixture : public BPlusFixture {
 protected:
  explicit TransferFixture(HarnessOptions options = {}) : BPlusFixture(std::move(options)) {}
  void SetUp() override {
    BPlusFixture::SetUp();
    h.app->settings.noise = false;  // the window closes by itself after 3 s
  }

  // Runs `script` as the host beside the program until the script ends,
  // then lets the program finish and idle in its loop again.
  void PlayHost(const std::function<void(HostPeer&)>& script,
                pc::Nanos limit = 4000 * pc::kSecond) {
    bool done = false;
    h.world.AddPeer("host", [&](pc::SimPeer& sp) {
      HostPeer p(sp, h.line);
      script(p);
      done = true;
    });
    ASSERT_TRUE(h.RunUntil([&] { return done; }, limit)) << h.ScreenDump();
    ASSERT_TRUE(h.RunUntilIdle(limit)) << h.ScreenDump();
  }

  // ENQ and the program's answer; numbering starts again.
  void Enquire(HostPeer& p) {
    p.Send(std::string(1, kEnq));
    EXPECT_EQ(p.ReadBytes(5), std::string("\x10++\x10" "0"));
    seq_ = 0;
    host.crc = false;
  }
  // ENQ, our '+' packet and the program's; `crc` as the offer agrees.
  void Negotiate(HostPeer& p, const std::string& offer, bool crc) {
    Enquire(p);
    p.Send(host.Packet(NextSeq(), offer));
    auto reply = p.NextOf(Unit::kPacket);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->checkOk);
    EXPECT_EQ(reply->data.substr(0, 1), "+");
    seq_ = reply->seq;
    p.Send(Ack(seq_));
    host.crc = crc;
  }
  int NextSeq() { return seq_ = (seq_ + 1) % 10; }
  // A host packet that the program must acknowledge.
  void SendAcked(HostPeer& p, const std::string& data) {
    const int s = NextSeq();
    p.Send(host.Packet(s, data));
    auto ack = p.NextOf(Unit::kAck);
    ASSERT_TRUE(ack) << data.substr(0, 2);
    EXPECT_EQ(ack->seq, s) << data.substr(0, 2);
  }
  // The program's next packet, acknowledged.
  std::optional<Unit> TakePacket(HostPeer& p) {
    auto u = p.NextOf(Unit::kPacket, host.crc);
    if (!u) return u;
    EXPECT_TRUE(u->checkOk);
    EXPECT_EQ(u->seq, NextSeq());
    p.Send(Ack(u->seq));
    return u;
  }
  // Waits for `text` on the screen, then presses `key`.
  void AnswerWhenShown(HostPeer& p, std::string_view text, char key) {
    ASSERT_TRUE(p.WaitFor([&] { return h.ScreenContains(text); })) << text;
    h.machine->keyboard().Push(pc::key::Char(key));
  }

  int seq_ = 0;
};

}  // namespace vanto::test
