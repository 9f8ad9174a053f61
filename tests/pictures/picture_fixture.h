// A whole VANTO receiving on-line GIF pictures on simulated time, with the
// host simulator's picture sending as the far end: the plain transport
// (ESC [ 1 g and the stream, paced by XOFF/XON) or B Plus packets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "hostsim/bplus/library_transfers.h"
#include "hostsim/paced_host_io.h"
#include "hostsim/picture_maker/gif_encoder.h"
#include "hostsim/sim_host_io.h"
#include "image/gif_reception.h"
#include "vanto_harness.h"

namespace vanto::test {

inline constexpr std::string_view kGifStart = "\x1b[1g";

// One VANTO and the host that sends it pictures.
class PictureRun {
 public:
  explicit PictureRun(HarnessOptions options = {}) : h_(std::move(options)) {}

  // VANTO up and idle in its loop.
  void Start() { h_.Start(); }

  GifReception& gif() { return *h_.app->gif; }

  // The host sends ESC [ 1 g and then `stream` as plain bytes at `bps`,
  // holding back on XOFF; afterwards it collects what VANTO sends.
  void HostSendsPlain(std::string stream, int bps = 38400) {
    h_.world.AddPeer("host", [this, stream = std::move(stream), bps](pc::SimPeer& peer) {
      hostsim::SimHostIo io(peer, h_.line);
      hostsim::PacedHostIo paced(io, bps);
      paced.Write(kGifStart);
      paced.Write(stream);
      hostXoffs_ = paced.xoffs();
      hostAbandoned_ = paced.abandoned();
      hostDone_ = true;
    });
  }

  // The host sends ESC [ 1 g and then `stream` in B Plus packets.
  void HostSendsPackets(std::string stream, hostsim::bplus::TransferSettings settings = {}, int bps = 38400) {
    h_.world.AddPeer("host", [this, stream = std::move(stream), settings, bps](pc::SimPeer& peer) {
      hostsim::SimHostIo io(peer, h_.line);
      hostsim::PacedHostIo paced(io, bps);
      paced.Write(kGifStart);
      hostsim::bplus::BPlusTransfers transfers(settings);
      packetsAcknowledged_ = transfers.SendInPackets(paced, "TEST.GIF", stream, "call 1");
      hostDone_ = true;
    });
  }

  // Runs until the picture has gone out (and, in packets, its closing
  // packet has been answered).
  ::testing::AssertionResult RunUntilHostDone(pc::Nanos limit = 10 * 60 * pc::kSecond) {
    if (h_.RunUntil([this] { return hostDone_; }, limit)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the host never finished sending\n" << h_.ScreenDump();
  }

  // The picture has ended: VANTO is back in its main loop.
  bool PictureShowing() const { return h_.app->gif->onlineMode; }

  static std::string Encode(const hostsim::pictures::GifLayout& layout) {
    std::string error;
    std::string stream = hostsim::pictures::EncodeGif(layout, error);
    EXPECT_FALSE(stream.empty()) << error;
    return stream;
  }

  VantoHarness h_;
  bool hostDone_ = false;
  bool packetsAcknowledged_ = false;
  // Plain transport: the XOFFs the host saw, and whether it was held so
  // long that it gave the picture up (no XON came).
  int hostXoffs_ = 0;
  bool hostAbandoned_ = false;
};

class PictureFixture : public ::testing::Test, public PictureRun {
 protected:
  void SetUp() override { Start(); }
};

// A machine with this display adapter.
HarnessOptions WithVideo(pc::VideoCard card, pc::SvgaChipset svga = pc::SvgaChipset::kNone);

// A small picture: `width` x `height`, colour index (x + y) mod colours.
hostsim::pictures::GifLayout Gradient(int width, int height, int colours = 16, bool interlaced = false);

}  // namespace vanto::test
