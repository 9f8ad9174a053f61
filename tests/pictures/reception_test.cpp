// The way an on-line GIF picture comes in and goes: the initialisation
// window and its messages, the two transports told apart, the capture
// file, the host paced with XOFF, every failure and its message, Enter and
// the CR back to the host, and the naming of the capture.
#include <gtest/gtest.h>

#include "core/popups.h"
#include "picture_fixture.h"
#include "pc/keyboard.h"
#include "serial/time_services.h"
#include "video/video_output.h"

namespace vanto::test {
namespace {

// The name the capture has while the stream comes in and until the user answers the file name
// prompt.
constexpr std::string_view kCapture = "GIFCAP.$$$";

class ReceptionTest : public PictureFixture {};

// A host of its own: the bytes it sends and what it reads back, no pacing.
class ScriptedHost {
 public:
  ScriptedHost(pc::SimPeer& peer, pc::LoopbackLine& line) : io_(peer, line) {}
  void Send(std::string_view bytes) { io_.Write(bytes); }
  // What the terminal sent within `ms`.
  std::string Read(int ms) {
    std::string got;
    // The deadline is fixed once, so bytes that arrive do not lengthen the wait: after one at 150
    // of 200 ms, the next ReadByte gets 50.
    const std::uint64_t end = io_.NowMs() + static_cast<std::uint64_t>(ms);
    while (io_.NowMs() < end) {
      const int b = io_.ReadByte(static_cast<int>(end - io_.NowMs()));
      // A negative result means that no byte came. A zero byte counts as data, and the loop runs
      // its full time even when an answer comes early.
      if (b >= 0) got += static_cast<char>(b);
    }
    return got;
  }
  void Sleep(int ms) { io_.Sleep(ms); }

 private:
  // Used without PacedHostIo around it, so an XOFF does not hold the sending and turns up in Read
  // like any other byte.
  hostsim::SimHostIo io_;
};

TEST_F(ReceptionTest, PlainStreamIsCapturedWholeAndEnterSendsCr) {
  const std::string stream = Encode(Gradient(40, 30));
  HostSendsPlain(stream);
  ASSERT_TRUE(RunUntilHostDone());
  h_.RunUntilIdle();
  EXPECT_TRUE(PictureShowing()) << "the picture waits for Enter";
  // The host was held with XOFF while the header was read, and let go
  // again (else it would have given the picture up).
  EXPECT_GE(hostXoffs_, 1);
  // Eleven is the number of XOFFs that a host which never pauses gets before the picture fails;
  // see HostThatWillNotPauseFailsToSync.
  EXPECT_LE(hostXoffs_, 11);
  EXPECT_FALSE(hostAbandoned_);
  // Takes away what was sent during reception, flow control included, so that the checks below see
  // only what the keys cause.
  h_.TakeSent();
  h_.TypeText("x");  // any other key is read and ignored
  h_.RunUntilIdle();
  EXPECT_TRUE(PictureShowing());
  EXPECT_EQ(h_.TakeSent(), "");
  h_.Key(pc::key::kEnter);
  ASSERT_TRUE(h_.RunUntil([&] { return !PictureShowing(); }));
  EXPECT_EQ(h_.TakeSent(), "\r");
  // HostSendsPlain puts ESC [ 1 g in front of the stream; equality here means that the capture
  // does not contain it.
  EXPECT_EQ(h_.ReadFile(std::string(kCapture)), stream) << "the capture is the stream, signature to trailer";
  EXPECT_TRUE(h_.RunUntilScreenShows("GIF capture file name (blank if no-save): "));
}

// Esc counts as Enter only once the whole picture is in. While rows are still being drawn it drops
// the capture and sends no CR, as EscWhileDrawingEndsAtOnceWithoutCaptureOrCr shows.
TEST_F(ReceptionTest, EscLeavesACompletePictureAsEnterDoes) {
  const std::string stream = Encode(Gradient(40, 30));
  HostSendsPlain(stream);
  ASSERT_TRUE(RunUntilHostDone());
  h_.RunUntilIdle();
  ASSERT_TRUE(PictureShowing());
  h_.TakeSent();
  h_.Key(pc::key::kEsc);
  ASSERT_TRUE(h_.RunUntil([&] { return !PictureShowing(); }));
  EXPECT_EQ(h_.TakeSent(), "\r") << "the host goes on as after Enter";
  EXPECT_EQ(h_.ReadFile(std::string(kCapture)), stream) << "the picture is kept";
  EXPECT_TRUE(h_.RunUntilScreenShows("GIF capture file name (blank if no-save): "));
}

TEST_F(ReceptionTest, EnquiriesAreAnsweredAndNotCounted) {
  const std::string stream = Encode(Gradient(8, 8));
  std::string answers;
  // The peer holds stream and answers by reference and runs while the world runs, so answers is
  // complete only after hostDone_ is set.
  h_.world.AddPeer("host", [&](pc::SimPeer& peer) {
    ScriptedHost host(peer, h_.line);
    host.Send(kGifStart);
    host.Send("\x05");
    answers += host.Read(200);
    host.Send("GIF");
    // This enquiry falls between the third and fourth signature bytes. If it were counted as data,
    // the signature would be refused.
    host.Send("\x05");
    answers += host.Read(200);
    host.Send(stream.substr(3));
    hostDone_ = true;
  });
  ASSERT_TRUE(RunUntilHostDone());
  h_.RunUntilIdle();
  // One reply for each enquiry. The literals are split before the 0 because a hex escape takes
  // every hex digit that follows, so it would otherwise become part of the escape.
  EXPECT_EQ(answers, "\x10++\x10" "0" "\x10++\x10" "0");
  h_.Key(pc::key::kEnter);
  h_.RunUntilIdle();
  // The signature was read plainly across the second enquiry.
  EXPECT_EQ(h_.TakeSent().back(), '\r');
  EXPECT_FALSE(h_.ScreenContains("Invalid GIF signature"));
}

TEST_F(ReceptionTest, WindowWaitsThirtySecondsThenTimesOut) {
  h_.HostSends(kGifStart);
  h_.RunForMs(100);
  // The 20-character title has 19 line characters on its left and 20 on its right, which makes 61
  // with the corners.
  EXPECT_EQ(h_.RowText(10).substr(9), "\xD5" + std::string(19, '\xCD') + " GIF Initialization " +
                                          std::string(20, '\xCD') + "\xB8");
  EXPECT_EQ(h_.Row(12).substr(10, 58), pc::Center("Waiting for GIF initialization", 58));
  EXPECT_EQ(h_.AttrAt(12, 30), h_.app->activeColours[kWindowHighlight]);
  // The clock stands at 29.9 s after this step and at 30.2 s after the next, on either side of the
  // limit.
  h_.RunForMs(29800);
  EXPECT_TRUE(h_.ScreenContains("Waiting for GIF initialization"));
  h_.RunForMs(300);
  EXPECT_EQ(h_.Row(12).substr(10, 58), pc::Center("TIMEOUT receiving initialization", 58));
  EXPECT_EQ(h_.AttrAt(12, 30), h_.app->activeColours[kWindowError]);
  // This reaches 31.8 s, with the message still up; 400 ms more make 32.2 s, past its two seconds.
  h_.RunForMs(1600);
  EXPECT_TRUE(h_.ScreenContains("TIMEOUT receiving initialization")) << "shown for two seconds";
  h_.RunForMs(400);
  EXPECT_FALSE(h_.ScreenContains("GIF Initialization")) << "the window closes";
  // The terminal is back at once, with nothing on the screen waiting for a
  // key that nothing asks for: what the user types goes to the host.
  ASSERT_TRUE(h_.RunUntil([&] { return !PictureShowing(); }, 100 * pc::kMillisecond));
  EXPECT_EQ(h_.TakeSent(), "");
  h_.TypeText("x");
  h_.RunUntilIdle();
  EXPECT_EQ(h_.TakeSent(), "x");
  EXPECT_FALSE(h_.FileExists(std::string(kCapture))) << "nothing to keep";
  h_.RunUntilIdle();
  EXPECT_FALSE(h_.ScreenContains("capture file name")) << "nothing is offered";
}

// Once signature bytes have begun to arrive, the limit is ten seconds instead of thirty: still
// waiting at 9.9 s, given up at 10.2 s.
TEST_F(ReceptionTest, GapOfTenSecondsDuringTheSignatureTimesOut) {
  h_.HostSends(std::string(kGifStart) + "GIF8");
  h_.RunForMs(9900);
  EXPECT_TRUE(h_.ScreenContains("Waiting for GIF initialization"));
  h_.RunForMs(300);
  EXPECT_TRUE(h_.ScreenContains("TIMEOUT receiving initialization"));
}

// Signatures the on-line check refuses, and the message each leaves.
TEST_F(ReceptionTest, BadSignatureShowsItsMessageForThreeSeconds) {
  // Only the capital A is wrong. The zeros after it make sure that the check has its six bytes and
  // does not end in a timeout.
  h_.HostSends(std::string(kGifStart) + "GIF87A" + std::string(20, '\0'));
  ASSERT_TRUE(h_.RunUntilScreenShows("Invalid GIF signature", 5 * pc::kSecond));
  EXPECT_EQ(h_.RowText(1), "Invalid GIF signature") << "at the top of a cleared screen";
  EXPECT_EQ(h_.RowText(12), "");
  h_.RunForMs(2900);
  EXPECT_TRUE(PictureShowing());
  h_.RunForMs(200);
  EXPECT_FALSE(PictureShowing()) << "the picture has ended";
  EXPECT_EQ(h_.TakeSent(), "") << "no CR for a failed picture";
  EXPECT_FALSE(h_.FileExists(std::string(kCapture)));
  EXPECT_FALSE(gif().gifPictureDone);
}

// Only the form counts, not a known version, so GIF00z passes. The check is static and needs no
// running VANTO, hence no fixture.
TEST(SignatureTest, GifTwoDigitsAndALowerCaseLetter) {
  struct Case {
    const char* signature;
    bool valid;
  };
  for (const Case& c : {Case{"GIF87a", true}, Case{"GIF89a", true}, Case{"GIF00z", true}, Case{"GIF87A", false},
                        Case{"GIF8xa", false}, Case{"gif87a", false}, Case{"GIF87\x01", false}}) {
    EXPECT_EQ(GifReception::SignatureValid(c.signature), c.valid) << c.signature;
  }
}

TEST_F(ReceptionTest, HostThatWillNotPauseFailsToSync) {
  const std::string stream = Encode(Gradient(8, 8));
  int xoffs = 0;
  h_.world.AddPeer("host", [&](pc::SimPeer& peer) {
    ScriptedHost host(peer, h_.line);
    host.Send(kGifStart);
    // 13 is the 6-byte signature plus the 7-byte screen descriptor; 48 is Gradient's default 16
    // colours at three bytes each.
    host.Send(stream.substr(0, 13 + 48));  // signature, screen, table
    // Then filler every 50 ms, whatever the terminal says.
    for (int i = 0; i < 800; ++i) {
      host.Send(" ");
      // Read both spaces the filler and collects the XOFFs. 800 rounds of 50 ms keep the line busy
      // for 40 s.
      for (char c : host.Read(50)) xoffs += c == '\x13';
    }
    hostDone_ = true;
  });
  ASSERT_TRUE(h_.RunUntilScreenShows("Unable to sync port", 60 * pc::kSecond));
  EXPECT_EQ(h_.RowText(1), "Unable to sync port");
  ASSERT_TRUE(RunUntilHostDone());
  // Counted after the host has finished, so an XOFF sent after the failure message would show up
  // here too.
  EXPECT_EQ(xoffs, 11);
  EXPECT_FALSE(PictureShowing());
  EXPECT_FALSE(h_.FileExists(std::string(kCapture)));
}

TEST_F(ReceptionTest, PlainStreamThatStopsTimesOutAfterThirtySeconds) {
  const std::string stream = Encode(Gradient(64, 64));
  HostSendsPlain(stream.substr(0, stream.size() / 2));
  ASSERT_TRUE(RunUntilHostDone());
  // Together with the two-second limit below, this puts the timeout between 29 and 31 s after the
  // host is done.
  h_.RunForMs(29000);
  EXPECT_FALSE(h_.ScreenContains("Timeout waiting for port"));
  ASSERT_TRUE(h_.RunUntilScreenShows("Timeout waiting for port", 2 * pc::kSecond));
  h_.RunForMs(3100);
  EXPECT_FALSE(PictureShowing());
  EXPECT_FALSE(h_.FileExists(std::string(kCapture))) << "an unfinished capture is erased";
}

TEST_F(ReceptionTest, ACaptureCutShortByTheMachinesEndHoldsEveryByteReceived) {
  const std::string stream = Encode(Gradient(320, 200, 256));
  const std::string part = stream.substr(0, stream.size() * 2 / 3);
  HostSendsPlain(part);
  ASSERT_TRUE(RunUntilHostDone());
  // Every byte sent has been taken: the decoder waits for the next.
  h_.RunForMs(100);
  ASSERT_TRUE(PictureShowing());
  // Without bytes held back at this point, the comparison after the shutdown would not show that
  // they get written.
  EXPECT_LT(h_.ReadFile(std::string(kCapture)).size(), part.size()) << "the capture holds some back";
  h_.world.Shutdown();
  // Comparing inside EXPECT_TRUE keeps the binary contents out of a failure message.
  EXPECT_TRUE(h_.ReadFile(std::string(kCapture)) == part) << "and nothing of it is lost";
}

TEST_F(ReceptionTest, EscWhileDrawingEndsAtOnceWithoutCaptureOrCr) {
  // The low speed leaves most of the 200 rows still to come when row 20 has passed, so the key
  // arrives in mid-picture.
  HostSendsPlain(Encode(Gradient(320, 200, 256)), 9600);
  ASSERT_TRUE(h_.RunUntil([&] { return h_.app->video->geometry.currentRow > 20; }, 60 * pc::kSecond));
  // The file is open at this moment, so its absence below means that it was erased, not that it
  // was never made.
  EXPECT_TRUE(gif().captureOpen());
  h_.Key(pc::key::kEsc);
  ASSERT_TRUE(h_.RunUntil([&] { return !PictureShowing(); }, pc::kSecond)) << "at the next row";
  EXPECT_FALSE(h_.app->video->state.graphicsActive);
  EXPECT_FALSE(h_.FileExists(std::string(kCapture)));
  EXPECT_TRUE(gif().pictureAborted);
  EXPECT_FALSE(gif().gifPictureDone);
  // Only the CR is looked for, because XOFF and XON bytes from the reception may still be among
  // those sent.
  EXPECT_EQ(h_.TakeSent().find('\r'), std::string::npos) << "no CR after Esc";
  EXPECT_TRUE(h_.app->time->showClock) << "the clock is back";
}

TEST_F(ReceptionTest, F1PausesTheDrawingUntilTheNextKey) {
  HostSendsPlain(Encode(Gradient(320, 200, 256)), 9600);
  ASSERT_TRUE(h_.RunUntil([&] { return h_.app->video->geometry.currentRow > 20; }, 60 * pc::kSecond));
  h_.Key(pc::key::F(1));
  h_.RunForMs(100);
  // Keys are looked at between rows, so the row is noted only after 100 ms, when the pause has
  // taken hold.
  const int paused = h_.app->video->geometry.currentRow;
  h_.RunForMs(3000);
  EXPECT_EQ(h_.app->video->geometry.currentRow, paused) << "no row drawn while paused";
  // Any key but Esc will do here; Esc would end the picture at the next row.
  h_.TypeText(" ");
  ASSERT_TRUE(RunUntilHostDone());
  h_.RunUntilIdle();
  EXPECT_TRUE(PictureShowing());
  // For an image that is not interlaced, pass 6 means that the placement has gone past its last
  // row.
  EXPECT_EQ(h_.app->video->geometry.pass, 6) << "every row drawn";
  h_.Key(pc::key::kEnter);
  ASSERT_TRUE(h_.RunUntil([&] { return !PictureShowing(); }));
  EXPECT_TRUE(h_.RunUntilScreenShows("capture file name"));
}

// An image without a table of its own after one with a table: the display
// gets the global colours back.
TEST_F(ReceptionTest, GlobalPaletteIsLoadedAgainAfterALocalOne) {
  hostsim::pictures::GifLayout layout = Gradient(64, 32, 4);
  const std::vector<hostsim::pictures::Rgb> global = *layout.global_table;
  hostsim::pictures::ImageBlock local = layout.images[0];
  local.local_table = std::vector<hostsim::pictures::Rgb>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  local.image.height = 16;
  // Keeps the first 1024 pixels, which are the upper 16 rows. The second image gets the same ones,
  // as only the palette is compared.
  local.image.pixels.resize(64 * 16);
  hostsim::pictures::ImageBlock plain = layout.images[0];
  plain.top = 16;
  plain.image.height = 16;
  plain.image.pixels.resize(64 * 16);
  // The image with its own table must come first; in the other order the display would rightly end
  // with the local colours.
  layout.images = {local, plain};
  HostSendsPlain(Encode(layout));
  ASSERT_TRUE(RunUntilHostDone());
  h_.RunUntilIdle();
  ASSERT_TRUE(PictureShowing());
  const pc::Frame frame = h_.machine->video().Render();
  for (std::size_t i = 0; i < global.size(); ++i) {
    // The VGA palette keeps six bits a channel, so the low two are dropped on both sides: 200 and
    // 203 both give 50.
    EXPECT_EQ(frame.palette[i].r >> 2, global[i][0] >> 2) << i;
    EXPECT_EQ(frame.palette[i].g >> 2, global[i][1] >> 2) << i;
    EXPECT_EQ(frame.palette[i].b >> 2, global[i][2] >> 2) << i;
  }
}

}  // namespace
}  // namespace vanto::test
