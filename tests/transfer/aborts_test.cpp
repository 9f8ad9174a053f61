// Transfers that end before their time: the user's Esc, a lost carrier, a
// host that sends nothing but bad packets, a host that falls silent.
#include <gtest/gtest.h>

#include <algorithm>

#include "bplus/packets.h"
#include "hostsim/bplus/codec.h"
#include "hostsim/bplus/fault_io.h"
#include "transfer_fixture.h"

namespace vanto::test {
namespace {

using hostsim::bplus::BPlusHost;
using hostsim::bplus::Event;
using hostsim::bplus::FaultPlan;
using hostsim::bplus::FaultyHostIo;
using hostsim::bplus::Outcome;

class AbortsTest : public TransferTest {
 protected:
  int ErrorCode() const { return h.app->bplus->errorCode; }
  // The file-data counter of the window's Read or Sent row.
  long Counter(int row) const {
    const std::string field = ScreenText(*h.machine).substr((row - 1) * 81 + 25, 8);
    return std::strtol(field.c_str(), nullptr, 10);
  }
  bool Under(pc::Nanos limit, const std::function<bool()>& done) { return h.RunUntil(done, limit); }
  // Runs `body` behind line faults; `faulty` points at them meanwhile.
  void RunFaultyHost(const FaultPlan& plan, std::function<void(hostsim::HostIo&)> body) {
    RunHost([this, plan, body = std::move(body)](hostsim::HostIo& io) {
      FaultyHostIo f(io, plan);
      faulty = &f;
      body(f);
      faulty = nullptr;
    });
  }
  FaultyHostIo* faulty = nullptr;
  const std::string big = TestData(100000, 5);
};

TEST_F(AbortsTest, EscDuringADownloadSendsTheFailurePacketOnce) {
  for (int presses : {1, 3}) {
    SCOPED_TRACE(presses);
    StartDownload("BIG.BIN", big);
    ASSERT_TRUE(Under(60 * pc::kSecond, [&] { return Counter(16) >= 10000; }));
    for (int i = 0; i < presses; ++i) h.Key(pc::key::kEsc);
    ASSERT_TRUE(Shows("Retain partial file? (Y/N)"));
    EXPECT_EQ(Message(), "Keyboard Abort requested - processing");
    EXPECT_EQ(ErrorCode(), 2);
    ASSERT_TRUE(AnswerRetain('n'));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(report.outcome, Outcome::kTerminalFailed);
    EXPECT_EQ(report.failure, "AAborted by user");
    EXPECT_FALSE(h.FileExists("BIG.BIN"));
  }
}

TEST_F(AbortsTest, EscDuringAnUploadAsksTheHostWhereItStandsFirst) {
  h.WriteFile("UP.BIN", big);
  StartUpload("UP.BIN");
  ASSERT_TRUE(Under(60 * pc::kSecond, [&] { return Counter(17) >= 10000; }));
  h.Key(pc::key::kEsc);
  ASSERT_TRUE(Finish());
  // The terminal asked (ENQ ENQ) before its failure packet went out.
  const std::string& log = h.line.sent_log();
  const auto asked = log.rfind("\x05\x05");
  ASSERT_NE(asked, std::string::npos);
  EXPECT_NE(log.find("\x10" "B", asked), std::string::npos);
  EXPECT_EQ(ErrorCode(), 2);
  EXPECT_EQ(report.outcome, Outcome::kTerminalFailed);
  EXPECT_EQ(report.failure, "AAborted by user");
  EXPECT_GE(report.data.size(), 10000u);
  EXPECT_TRUE(big.compare(0, report.data.size(), report.data) == 0);
}

TEST_F(AbortsTest, ThreeMoreEscPressesGiveUpOnAHostThatDoesNotAnswer) {
  FaultPlan plan;
  plan.silent_after = 30000;
  RunFaultyHost(plan, [&](hostsim::HostIo& io) { report = BPlusHost(io).Download("BIG.BIN", big); });
  ASSERT_TRUE(Under(60 * pc::kSecond, [&] { return faulty && faulty->silent(); }));
  h.RunForMs(5500);  // well into the wait for the next packet
  h.Key(pc::key::kEsc);
  // Esc is looked at between the one-second attempts of the read.
  ASSERT_TRUE(Shows("Keyboard Abort requested - processing", 1200 * pc::kMillisecond));
  const pc::Nanos pressed = h.world.now();
  h.Keys({pc::key::kEsc, pc::key::kEsc, pc::key::kEsc});
  ASSERT_TRUE(Shows("Retain partial file? (Y/N)", 60 * pc::kSecond));
  // Unanswered, the failure packet would be waited for through four rounds
  // of ten-second reads and enquiries; three presses cut each read short.
  EXPECT_LT(h.world.now() - pressed, 15 * pc::kSecond);
  EXPECT_EQ(ErrorCode(), 2);
  ASSERT_TRUE(AnswerRetain('y'));
  ASSERT_TRUE(Finish());
}

TEST_F(AbortsTest, ALostCarrierEndsADownloadOrAnUpload) {
  for (bool upload : {false, true}) {
    SCOPED_TRACE(upload ? "upload" : "download");
    h.line.SetCarrier(true);
    FaultPlan plan;
    plan.drop_after = 20000;
    if (upload) {
      h.WriteFile("UP.BIN", big);
      RunFaultyHost(plan, [&](hostsim::HostIo& io) { report = BPlusHost(io).Upload("UP.BIN"); });
    } else {
      RunFaultyHost(plan,
                    [&](hostsim::HostIo& io) { report = BPlusHost(io).Download("BIG.BIN", big); });
    }
    ASSERT_TRUE(Under(60 * pc::kSecond, [&] { return !h.line.Inputs().dcd; }));
    const pc::Nanos dropped = h.world.now();
    // Seen within a second (not after a whole 30-second read), and the
    // message stays for the user to read.
    ASSERT_TRUE(Shows("Carrier dropped - performing EOA", 2 * pc::kSecond));
    if (!upload) {
      ASSERT_TRUE(Shows("Retain partial file? (Y/N)"));
      EXPECT_LT(h.world.now() - dropped, 3 * pc::kSecond);
      EXPECT_EQ(Message(), "Carrier dropped - performing EOA");
      EXPECT_EQ(ErrorCode(), 2);
      ASSERT_TRUE(AnswerRetain('n'));
    }
    ASSERT_TRUE(Finish());
    EXPECT_EQ(ErrorCode(), 2);
    EXPECT_EQ(report.outcome, Outcome::kHangup);
    // What was on its way when the carrier went is read (and dropped) before
    // the next call.
    h.RunForMs(40000);
  }
}

TEST_F(AbortsTest, TheEleventhBadPacketEndsTheDownload) {
  struct Case {
    const char* mode;
    bool plain_b;
    int naks;  // B Plus NAKs a packet once, plain B every bad copy
  };
  for (const Case& c : {Case{"B Plus", false, 1}, Case{"plain B", true, 10}}) {
    SCOPED_TRACE(c.mode);
    h.line.ClearSentLog();
    int sent = 0;
    RunHost([&](hostsim::HostIo& io) {
      hostsim::bplus::HostOptions o;
      o.params.plain_b = c.plain_b;
      BPlusHost host(io, o);
      auto& link = host.link();
      if (!host.Begin()) return;
      Event e = link.Send("TDBBAD.BIN", hostsim::bplus::Answer::kPacketOrAck);
      if (e == Event::kOk) e = link.Wait(true);
      if (e != Event::kAcked) return;
      std::string bad = hostsim::bplus::FramePacket(link.next_seq(), "N" + TestData(200),
                                                    link.agreement().crc, link.agreement().quote);
      bad.back() ^= 0x01;  // the check no longer holds
      for (sent = 0; sent < 11; ++sent) {
        if (sent == 10) io.Sleep(5000);
        link.SendRaw(bad);
        io.Sleep(100);
      }
      link.DrainInput(1000);
    });
    ASSERT_TRUE(Under(60 * pc::kSecond, [&] { return sent == 10; }));
    h.RunForMs(2000);
    EXPECT_FALSE(ScreenHas("Retain partial")) << "ten errors are survived";
    ASSERT_TRUE(Shows("Retain partial file? (Y/N)", 30 * pc::kSecond));
    EXPECT_EQ(Message(), "Download failure");
    EXPECT_EQ(ErrorCode(), 1);
    const std::string& log = h.line.sent_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), static_cast<char>(hostsim::bplus::kNak)), c.naks);
    ASSERT_TRUE(AnswerRetain('n'));
    ASSERT_TRUE(Finish());
  }
}

TEST_F(AbortsTest, ASilentLineEndsTheDownloadAfterElevenTimeOuts) {
  FaultPlan plan;
  plan.silent_after = 30000;
  RunFaultyHost(plan, [&](hostsim::HostIo& io) { report = BPlusHost(io).Download("BIG.BIN", big); });
  ASSERT_TRUE(Under(60 * pc::kSecond, [&] { return faulty && faulty->silent(); }));
  const pc::Nanos silent_from = h.world.now();
  ASSERT_TRUE(Shows("Retain partial file? (Y/N)", 400 * pc::kSecond));
  const pc::Nanos waited = h.world.now() - silent_from;
  EXPECT_GE(waited, 330 * pc::kSecond);
  EXPECT_LT(waited, 335 * pc::kSecond);
  EXPECT_EQ(Message(), "Download failure");
  EXPECT_EQ(ErrorCode(), 3);
  ASSERT_TRUE(AnswerRetain('y'));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(report.outcome, Outcome::kLineFailed);
  const std::string part = h.ReadFile("BIG.BIN");
  EXPECT_TRUE(big.compare(0, part.size(), part) == 0);
}

}  // namespace
}  // namespace vanto::test
