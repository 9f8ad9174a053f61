// Uploads through the running program.
#include <filesystem>

#include "transfer_fixture.h"

namespace vanto::test {
namespace {

// 13 shares no factor with 256, so 256 bytes in a row hold each value once, including control
// codes that need quoting.
std::string Pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 13 % 256));
  return s;
}

class UploadTest : public TransferFixture {
 protected:
  // The host's side of an upload: every data packet until transfer complete.
  std::vector<std::string> Receive(HostPeer& p) {
    // Acknowledges and collects packets until one is not data. That one, "TC" or a failure, stays
    // in the list as its last entry so that tests can look at it; if no packet comes, the list
    // ends without it.
    std::vector<std::string> packets;
    for (;;) {
      auto u = TakePacket(p);
      if (!u) break;
      packets.push_back(u->data);
      if (u->data[0] != 'N') break;
    }
    return packets;
  }
  // Rebuilds the file by cutting the leading 'N' off data packets and skipping the closing packet.
  static std::string Joined(const std::vector<std::string>& packets) {
    std::string s;
    for (const auto& d : packets)
      if (!d.empty() && d[0] == 'N') s += d.substr(1);
    return s;
  }
};

TEST_F(UploadTest, SendsTheFileInBlocksThenTransferComplete) {
  const std::string contents = Pattern(1500);
  h.WriteFile("UP.TXT", contents);
  std::vector<std::string> packets;
  std::string direction;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    p.Send(host.Packet(NextSeq(), "TUAup.txt"));
    packets = Receive(p);
    // Read inside the script, while the window is still up; afterwards it closes by itself.
    direction = Trim(FieldText(FieldDirection));
  });
  // 1500 bytes go out as 512 + 512 + 476, then "TC". Each data packet is one byte longer for its
  // 'N'.
  ASSERT_EQ(packets.size(), 4u);
  EXPECT_EQ(packets[0].size(), 513u);
  EXPECT_EQ(packets[2].size(), 1u + 1500 - 1024);
  EXPECT_EQ(packets.back(), "TC");
  EXPECT_EQ(Joined(packets), contents);
  EXPECT_EQ(direction, "Host<-Remote (UL)");
  EXPECT_EQ(stats().remainingUp, 0);
  EXPECT_TRUE(transfer().transferStarted);
}

TEST_F(UploadTest, AnEmptyFileSendsOnlyTransferComplete) {
  h.WriteFile("EMPTY.TXT", "");
  std::vector<std::string> packets;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    p.Send(host.Packet(NextSeq(), "TUBEMPTY.TXT"));
    packets = Receive(p);
  });
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0], "TC");
}

TEST_F(UploadTest, AMissingFileFailsWithFileNotFound) {
  std::vector<std::string> packets;
  std::string shown;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    // Neither \DATA nor a copy in the current directory exists, so the fall back shown in the next
    // test finds nothing either.
    p.Send(host.Packet(NextSeq(), "TUB\\DATA\\A.TXT"));
    packets = Receive(p);
    shown = Message();
  });
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0], "FMFile not found");
  EXPECT_EQ(shown, "File not found");
}

TEST_F(UploadTest, AMissingPathFallsBackToTheCurrentDirectory) {
  h.WriteFile("A.TXT", "from here");
  std::vector<std::string> packets;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    p.Send(host.Packet(NextSeq(), "TUB\\DATA\\A.TXT"));
    packets = Receive(p);
  });
  EXPECT_EQ(Joined(packets), "from here");
  // The stored name loses its directory once the fall back is taken.
  EXPECT_EQ(transfer().transferFileName, "A.TXT");
}

TEST_F(UploadTest, AnExistingPathIsUsedAsGiven) {
  std::filesystem::create_directory(h.drive_c() / "DATA");
  // The two files differ in contents, which tells the one in DATA from its namesake in the current
  // directory.
  h.WriteFile("DATA/A.TXT", "in data");
  h.WriteFile("A.TXT", "not this");
  std::vector<std::string> packets;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    p.Send(host.Packet(NextSeq(), "TUB\\data\\a.txt"));
    packets = Receive(p);
  });
  EXPECT_EQ(Joined(packets), "in data");
}

TEST_F(UploadTest, TwoPacketsTravelBeforeTheFirstAck) {
  const std::string contents = Pattern(4000);
  h.WriteFile("AHEAD.BIN", contents);
  std::vector<Unit> packets;
  PlayHost([&](HostPeer& p) {
    Negotiate(p, HostParams(1, 8, 1, 0), true);
    p.Send(host.Packet(NextSeq(), "TUBAHEAD.BIN"));
    // Take two packets before answering, then keep one ack behind.
    std::optional<Unit> pending;
    // Nothing is acknowledged until the second packet is in hand, so a program that sent one at a
    // time would stall here. From then on each packet releases the ack of the one before. 4000
    // bytes make 3 * 1024 + 928: four data packets and "TC".
    for (;;) {
      auto u = p.NextOf(Unit::kPacket, true);
      ASSERT_TRUE(u);
      EXPECT_TRUE(u->checkOk);
      packets.push_back(*u);
      if (pending) p.Send(Ack(pending->seq));
      pending = u;
      if (u->data == "TC") break;
    }
    p.Send(Ack(pending->seq));
  });
  ASSERT_EQ(packets.size(), 5u);
  std::string joined;
  for (const Unit& u : packets)
    if (u.data[0] == 'N') joined += u.data.substr(1);
  EXPECT_EQ(joined, contents);
  EXPECT_EQ(packets[0].data.size(), 1025u);
}

// Hosts that never take the first packet: one refuses every copy, one
// only repeats its acknowledgement of the transfer packet.  The upload
// gives up and says so, to the user and to the host.
TEST_F(UploadTest, AnUploadThatGivesUpSendsTheFailurePacketAndSaysSo) {
  for (bool naks : {true, false}) {
    SCOPED_TRACE(naks ? "NAKs" : "repeated acknowledgement");
    h.WriteFile("STUCK.BIN", Pattern(600));
    std::string failure, shown;
    PlayHost([&](HostPeer& p) {
      Enquire(p);
      p.Send(host.Packet(NextSeq(), "TUBSTUCK.BIN"));
      // NextSeq has just made this 1, so the acks below name the host's own packet and not packet
      // 2, the one that is stuck.
      const int before = seq_;  // what the host last acknowledged
      int enquiries = 0;
      for (int i = 0; i < 1000 && failure.empty(); ++i) {
        auto u = p.Next(false, 2 * pc::kSecond);
        if (!u) {
          if (!naks) p.Send(Ack(before));
          continue;
        }
        // Tested before the general packet case: the failure packet has to be acknowledged so that
        // the program can finish, while other packets are refused.
        if (u->kind == Unit::kPacket && u->data[0] == 'F') {
          failure = u->data;
          p.Send(Ack(u->seq));
        } else if (u->kind == Unit::kPacket) {
          p.Send(naks ? std::string(1, kNak) : Ack(before));
        } else if (u->kind == Unit::kEnq && ++enquiries % 2 == 0) {
          // ENQs come in pairs, so one double ack answers each pair. Its digit makes the program
          // send packet 2 again, and every round uses up one more of its errors.
          p.Send(Ack(before) + Ack(before));
        }
      }
      ASSERT_TRUE(p.WaitFor([&] { return Message() == "Upload failure"; }, 60 * pc::kSecond));
      shown = Message();
    });
    EXPECT_EQ(failure, "FAAborted");
    EXPECT_EQ(shown, "Upload failure");
    EXPECT_EQ(b().errorCode, kErrFailure);
  }
}

TEST_F(UploadTest, EscWhileWaitingForAnAckAborts) {
  h.WriteFile("ABORT.BIN", Pattern(600));
  std::string failure;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    p.Send(host.Packet(NextSeq(), "TUBABORT.BIN"));
    auto first = p.NextOf(Unit::kPacket);
    ASSERT_TRUE(first);
    // The key goes in before the WACK, so that Esc is already waiting when that byte arrives.
    h.machine->keyboard().Push(pc::key::kEsc);
    p.Send("\x10;");  // a WACK: the wait looks at the keyboard between line bytes
    // The program asks where the host stands: the first packet is in.
    ASSERT_EQ(p.ReadBytes(2), std::string(2, kEnq));
    // Two equal digits settle the resync. They say the first packet is in, so what follows is the
    // failure packet and not another copy.
    p.Send(Ack(first->seq) + Ack(first->seq));
    auto f = p.NextOf(Unit::kPacket);
    ASSERT_TRUE(f);
    failure = f->data;
    p.Send(Ack(f->seq));
  });
  EXPECT_EQ(failure, "FAAborted by user");
  EXPECT_TRUE(h.app->bplus->aborting);
}

}  // namespace
}  // namespace vanto::test
