// After a picture: the name prompt, the copy of the capture into the
// picture directory, and the transfer figures of a picture in packets.
#include <gtest/gtest.h>

#include <filesystem>

#include "bplus/transfer_window.h"
#include "core/capture.h"
#include "image/pictures.h"
#include "picture_fixture.h"

namespace vanto::test {
namespace {

// Drives the program's handling of a finished picture by setting the state a reception would
// leave, without receiving one. A test sets the picture directory or the transfer figures first,
// then the capture file and the flags. Running the simulated machine then brings up the name
// prompt, and the typed answer decides whether the capture moves to its new name or stays where it
// is. The tests read the outcome from the files, the screen and the flags.
class CaptureNamingTest : public PictureFixture {
 protected:
  // A GIF picture has just been dismissed with its capture complete.
  void GifDismissed(bool packets) {
    h_.WriteFile("GIFCAP.$$$", "the picture");
    gif().packetMode = packets;
    // Nothing runs until the caller drives h_, so a test can still change these flags. Both must
    // be set for the prompt to appear.
    gif().gifCaptureReady = true;
    gif().gifPictureDone = true;
  }
  // Waits for the prompt before typing, so the keys reach it. A failed assertion here leaves only
  // this helper, and the calling test carries on.
  void Answer(std::string_view name) {
    ASSERT_TRUE(h_.RunUntilScreenShows("capture file name (blank if no-save): ")) << h_.ScreenDump();
    h_.TypeText(name);
    h_.TypeText("\r");
    h_.RunUntilIdle();
  }
};

TEST_F(CaptureNamingTest, AnswerIsSavedUnderThePictureDirectoryAsGif) {
  std::filesystem::create_directory(h_.drive_c() / "PICS");
  struct Case {
    const char* gifPath;
    const char* answer;
    const char* saved;
  };
  // A typed extension gives way to GIF, so photo.jpg is saved as photo.GIF. The bare root already
  // ends in a backslash.
  for (const Case& c : {Case{"C:\\PICS", "sunset", "PICS/sunset.GIF"}, Case{"C:\\PICS", "photo.jpg", "PICS/photo.GIF"},
                        Case{"", "here", "here.GIF"}, Case{"C:\\", "root.x", "root.GIF"}}) {
    h_.app->settings.gifPath = c.gifPath;
    // Needed in each round, because the previous one moved the capture and cleared gifPictureDone.
    GifDismissed(false);
    Answer(c.answer);
    EXPECT_EQ(h_.ReadFile(c.saved), "the picture") << c.answer;
    EXPECT_FALSE(h_.FileExists("GIFCAP.$$$")) << "the capture moved";
    EXPECT_FALSE(gif().gifPictureDone);
  }
}

TEST_F(CaptureNamingTest, EmptyAnswerKeepsTheCaptureQuietly) {
  GifDismissed(false);
  Answer("");
  EXPECT_EQ(h_.ReadFile("GIFCAP.$$$"), "the picture");
  EXPECT_FALSE(h_.ScreenContains("Copy failed"));
  h_.RunForMs(5000);
  EXPECT_FALSE(h_.ScreenContains("capture file name")) << "asked once";
}

TEST_F(CaptureNamingTest, FailedCopyKeepsTheCaptureAndSaysWhere) {
  h_.app->settings.gifPath = "C:\\GONE";  // a directory removed since start-up
  GifDismissed(false);
  ASSERT_TRUE(h_.RunUntilScreenShows("capture file name"));
  h_.TypeText("lost\r");
  ASSERT_TRUE(h_.RunUntilScreenShows("Copy failed"));
  EXPECT_EQ(h_.RowText(25).substr(0, 33), "Copy failed - saved as GIFCAP.$$$");
  EXPECT_EQ(h_.AttrAt(25, 1), h_.app->activeColours[kErrorMessages]);
  EXPECT_EQ(h_.ReadFile("GIFCAP.$$$"), "the picture");
}

TEST_F(CaptureNamingTest, IncompleteCaptureIsNotOffered) {
  GifDismissed(false);
  // Takes effect because the program has not run since GifDismissed.
  gif().gifCaptureReady = false;
  h_.RunUntilIdle();
  EXPECT_FALSE(h_.ScreenContains("capture file name"));
  EXPECT_FALSE(gif().gifPictureDone) << "the hand-off is taken once";
}

TEST_F(CaptureNamingTest, PacketPictureShowsItsTransferFiguresWhileAsking) {
  TransferStats& s = h_.app->transferWindow->stats;
  // 125 seconds must show as 2:05.
  s.elapsed = 125;
  s.portRate = 240;
  s.dataRate = 200;
  GifDismissed(true);
  ASSERT_TRUE(h_.RunUntilScreenShows("capture file name"));
  EXPECT_TRUE(h_.Row(10).find(" Transfer Specs ") != std::string::npos) << h_.ScreenDump();
  EXPECT_EQ(h_.Row(11).substr(32, 14), "Time:     2:05");
  EXPECT_EQ(h_.Row(12).substr(32, 9), "Port: 240");
  EXPECT_EQ(h_.Row(13).substr(32, 9), "Data: 200");
  EXPECT_EQ(h_.Row(14).substr(32, 10), " Eff: 83% ");  // (200000 + 5) div 2400
  // Column 33 counted from 1 is offset 32 in the row text, the start of the Port figure.
  EXPECT_EQ(h_.AttrAt(12, 33), h_.app->activeColours[kWindowHighlight]);
  h_.TypeText("\r");
  h_.RunUntilIdle();
  EXPECT_FALSE(h_.ScreenContains("Transfer Specs")) << "the window closes with the prompt";
}

TEST_F(CaptureNamingTest, PlainPictureAsksWithoutTheWindow) {
  GifDismissed(false);
  ASSERT_TRUE(h_.RunUntilScreenShows("capture file name"));
  EXPECT_FALSE(h_.ScreenContains("Transfer Specs"));
}

TEST(Efficiency, RoundsToTheNearestPercentAndNeedsALineRate) {
  EXPECT_EQ(CaptureFiles::Efficiency(200, 240), 83);
  EXPECT_EQ(CaptureFiles::Efficiency(0, 240), 0);
  EXPECT_EQ(CaptureFiles::Efficiency(200, 0), 0);
  // The result fits in 32 bits, but 3000000 times 1000 is 3000000000, beyond the signed limit of
  // 2147483647.
  EXPECT_EQ(CaptureFiles::Efficiency(3000000, 1), 300000000) << "no 32-bit overflow";
}

TEST_F(CaptureNamingTest, RlePictureIsSavedAsRleOrRlm) {
  for (bool high : {true, false}) {
    h_.WriteFile("RLECAP.$$$", "runs");
    Pictures& p = *h_.app->pictures;
    p.rleHighRes = high;
    p.rleCaptureReady = true;
    p.rlePictureDone = true;
    ASSERT_TRUE(h_.RunUntilScreenShows("RLE capture file name (blank if no-save): "));
    // The resolution picks the extension, so med.rle typed for a medium picture still becomes
    // med.RLM.
    h_.TypeText(high ? "hi\r" : "med.rle\r");
    h_.RunUntilIdle();
    EXPECT_EQ(h_.ReadFile(high ? "hi.RLE" : "med.RLM"), "runs");
    EXPECT_FALSE(h_.FileExists("RLECAP.$$$"));
  }
}

}  // namespace
}  // namespace vanto::test
