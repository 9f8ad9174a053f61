// GIF pictures in B Plus packets: the negotiation on DLE, the stream in
// data packets, the capture written a packet at a time, the closing
// packet, the transfer figures, and every way the exchange can fail.
#include <gtest/gtest.h>

#include "bplus/packets.h"
#include "hostsim/bplus/link.h"
#include "hostsim/bplus/params.h"
#include "bplus/transfer_window.h"
#include "picture_fixture.h"
#include "pc/keyboard.h"
#include "serial/time_services.h"

namespace vanto::test {
namespace {

constexpr std::string_view kCapture = "GIFCAP.$$$";

class PacketTest : public PictureFixture {};

TEST_F(PacketTest, StreamInPacketsIsCapturedWholeAndTheClosingPacketAnswered) {
  const std::string stream = Encode(Gradient(120, 90, 256));
  ASSERT_GT(stream.size(), 2048u) << "several packets";
  HostSendsPackets(stream);
  ASSERT_TRUE(RunUntilHostDone());
  EXPECT_TRUE(packetsAcknowledged_) << "the host saw its closing packet acknowledged";
  h_.RunUntilIdle();
  EXPECT_TRUE(gif().packetMode);
  EXPECT_TRUE(gif().gifCaptureReady);
  EXPECT_EQ(h_.ReadFile(std::string(kCapture)), stream) << "the enquiry and the negotiation are not kept";
  const TransferStats& s = h_.app->transferWindow->stats;
  EXPECT_EQ(s.dataReceived, static_cast<std::int32_t>(stream.size()));
  h_.Key(pc::key::kEnter);
  ASSERT_TRUE(h_.RunUntil([&] { return !PictureShowing(); }));
  EXPECT_EQ(h_.TakeSent(), "\r");
  EXPECT_TRUE(h_.RunUntilScreenShows(" Transfer Specs "));
}

TEST_F(PacketTest, TransferFiguresComeFromTheLineAndThePictureBytes) {
  // Long enough at 2400 bits a second for whole-second rates.
  const std::string stream = Encode(Gradient(200, 100, 256));
  HostSendsPackets(stream, {}, 2400);
  ASSERT_TRUE(RunUntilHostDone(30 * 60 * pc::kSecond));
  h_.RunUntilIdle();
  const TransferStats& s = h_.app->transferWindow->stats;
  ASSERT_GT(s.elapsed, 10);
  EXPECT_NEAR(s.portRate, 240, 15) << "about ten bits a byte";
  EXPECT_LE(s.dataRate, s.portRate);
  EXPECT_GT(s.dataRate, s.portRate * 8 / 10);
  EXPECT_EQ(s.dataRate, s.dataReceived / s.elapsed) << "as of the last data packet";
}

TEST_F(PacketTest, BadSignatureInPacketsTellsTheHostFirst) {
  std::string stream = Encode(Gradient(16, 16));
  stream[5] = 'A';
  HostSendsPackets(stream);
  ASSERT_TRUE(h_.RunUntilScreenShows("Invalid GIF signature", 60 * pc::kSecond));
  ASSERT_TRUE(RunUntilHostDone());
  EXPECT_FALSE(packetsAcknowledged_);
  EXPECT_TRUE(h_.app->bplus->aborting) << "a failure packet went out";
  h_.RunForMs(3100);
  EXPECT_FALSE(PictureShowing());
  EXPECT_FALSE(h_.FileExists(std::string(kCapture)));
}

// Without a stream buffer (the heap had no room at start-up) a packet
// picture asks the heap again; with still no room the host is told and the
// picture ends as a failed negotiation, and a later picture, with room
// again, gets the buffer.
TEST_F(PacketTest, MissingStreamBufferIsTakenWhenNeededAndItsLackTellsTheHost) {
  const std::string stream = Encode(Gradient(32, 32));
  pc::Heap& heap = h_.machine->heap();
  gif().streamBuffer = {};
  {
    pc::HeapBlock hog(heap, heap.available() - GifReception::kStreamBufferSize / 2);
    ASSERT_TRUE(hog);
    HostSendsPackets(stream);
    ASSERT_TRUE(h_.RunUntilScreenShows("Protocol negotiation failure", 60 * pc::kSecond));
    EXPECT_TRUE(h_.app->bplus->aborting) << "a failure packet went out";
    ASSERT_TRUE(RunUntilHostDone());
    EXPECT_FALSE(packetsAcknowledged_);
    h_.RunForMs(2100);
    EXPECT_FALSE(h_.ScreenContains("GIF Initialization"));
    h_.Key(pc::key::kEnter);
    ASSERT_TRUE(h_.RunUntil([&] { return !PictureShowing(); }));
    EXPECT_FALSE(gif().streamBuffer);
  }
  h_.RunUntilIdle();
  hostDone_ = false;
  HostSendsPackets(stream);
  ASSERT_TRUE(RunUntilHostDone());
  EXPECT_TRUE(packetsAcknowledged_);
  h_.RunUntilIdle();
  EXPECT_TRUE(gif().gifCaptureReady);
  EXPECT_TRUE(gif().streamBuffer);
  EXPECT_EQ(h_.ReadFile(std::string(kCapture)), stream);
}

// The host's side by hand, for exchanges the simulator's host does not
// make: the enquiry, the parameter packets, then what the test says.
class ManualHost {
 public:
  ManualHost(pc::SimPeer& peer, pc::LoopbackLine& line) : io_(peer, line), link_(io_) {}
  bool Begin() {
    io_.Write(kGifStart);
    link_.SendRaw("\x05");
    std::string answer;
    while (answer.size() < 5) {
      const int b = link_.ReadRaw(5000);
      if (b < 0) return false;
      answer += static_cast<char>(b);
    }
    if (answer != "\x10++\x10" "0") return false;
    namespace bp = hostsim::bplus;
    bp::Event e = link_.Send(bp::BuildParamsPacket({}), bp::Answer::kPacket);
    if (e == bp::Event::kOk) e = link_.Wait(true);
    if (e == bp::Event::kAcked) e = link_.Wait(true);
    if (e != bp::Event::kPacket || link_.received().type() != '+') return false;
    link_.Ack();
    link_.Configure(bp::Agree({}, bp::ParseParamsPacket(link_.received().data)));
    return true;
  }
  // The stream in data packets of the agreed size; true when all were
  // acknowledged.
  bool SendData(std::string_view stream) {
    const auto block = static_cast<std::size_t>(link_.agreement().block_bytes);
    for (std::size_t at = 0; at < stream.size(); at += block)
      if (link_.Send("N" + std::string(stream.substr(at, block))) != hostsim::bplus::Event::kOk) return false;
    return link_.AwaitAll() == hostsim::bplus::Event::kOk;
  }
  hostsim::bplus::Link& link() { return link_; }
  hostsim::SimHostIo& io() { return io_; }

 private:
  hostsim::SimHostIo io_;
  hostsim::bplus::Link link_;
};

TEST_F(PacketTest, MissingClosingPacketFailsAfterTheCaptureWasClosed) {
  const std::string stream = Encode(Gradient(16, 16));
  bool sent = false;
  h_.world.AddPeer("host", [&](pc::SimPeer& peer) {
    ManualHost host(peer, h_.line);
    sent = host.Begin() && host.SendData(stream);
    // Then no good closing packet: every copy of it is damaged.
    for (int i = 0; i < 12; ++i) host.io().Write(std::string("\x10" "B5TC\x03\x00\x00", 8));
    hostDone_ = true;
  });
  ASSERT_TRUE(RunUntilHostDone());
  ASSERT_TRUE(sent);
  ASSERT_TRUE(h_.RunUntilScreenShows("Invalid protocol termination packet received", 60 * pc::kSecond));
  h_.RunForMs(3100);
  EXPECT_FALSE(PictureShowing());
  EXPECT_EQ(h_.ReadFile(std::string(kCapture)), stream) << "closed before the closing packet was awaited";
  h_.RunUntilIdle();
  EXPECT_FALSE(h_.ScreenContains("capture file name")) << "a failed picture is not offered";
}

TEST_F(PacketTest, FailurePacketFromTheHostEndsTheStream) {
  const std::string stream = Encode(Gradient(64, 64));
  h_.world.AddPeer("host", [&](pc::SimPeer& peer) {
    ManualHost host(peer, h_.line);
    if (host.Begin() && host.SendData(stream.substr(0, 100))) host.link().SendFailure("AAborted");
    hostDone_ = true;
  });
  ASSERT_TRUE(h_.RunUntilScreenShows("Image stream aborted", 60 * pc::kSecond));
  ASSERT_TRUE(RunUntilHostDone());
  h_.RunForMs(3100);
  EXPECT_FALSE(PictureShowing());
  EXPECT_FALSE(h_.FileExists(std::string(kCapture)));
}

TEST_F(PacketTest, EscWhileAPacketIsAwaitedSendsAFailurePacket) {
  const std::string stream = Encode(Gradient(64, 64));
  std::string failure;
  h_.world.AddPeer("host", [&](pc::SimPeer& peer) {
    ManualHost host(peer, h_.line);
    if (host.Begin() && host.SendData(stream.substr(0, 100))) {
      // Waits for more of the terminal than an acknowledgement.
      if (host.link().Wait(true) == hostsim::bplus::Event::kFailure) {
        failure = host.link().received().data;
        host.link().Ack();
      }
    }
    hostDone_ = true;
  });
  ASSERT_TRUE(h_.RunUntil([&] { return h_.app->transferWindow->stats.packetsReceived >= 2; }, 60 * pc::kSecond));
  h_.RunForMs(500);
  h_.Key(pc::key::kEsc);
  ASSERT_TRUE(h_.RunUntilScreenShows("Image stream aborted", 60 * pc::kSecond));
  ASSERT_TRUE(RunUntilHostDone());
  EXPECT_EQ(failure, "FAAborted by user");
}

}  // namespace
}  // namespace vanto::test
