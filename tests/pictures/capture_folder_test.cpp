// The capture files of a folder: one program's at a time, and a capture
// that fails is told once the picture is over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/keyboard.h"
#include "picture_fixture.h"

namespace vanto::test {
namespace {

constexpr std::string_view kInUse = "Capture files in use by another program - pictures not saved";

// A plain GIF picture from the host, drawn whole and left with Enter.
::testing::AssertionResult ShowGif(PictureRun& run, const std::string& stream) {
  run.hostDone_ = false;
  run.HostSendsPlain(stream);
  if (auto sent = run.RunUntilHostDone(); !sent) return sent;
  run.h_.RunUntilIdle();
  run.h_.Key(pc::key::kEnter);
  if (!run.h_.RunUntil([&] { return !run.PictureShowing(); }))
    return ::testing::AssertionFailure() << "the picture never ended\n" << run.h_.ScreenDump();
  return ::testing::AssertionSuccess();
}

TEST(CaptureFolder, TwoProgramsInOneFolderNeverMixTheirPictures) {
  PictureRun first, second;
  first.Start();
  second.Start();
  // The second program runs in the first one's folder.
  ASSERT_EQ(second.h_.machine->dos().Mount('C', first.h_.drive_c().string()), pc::kDosOk);
  const std::string one = PictureRun::Encode(Gradient(40, 30));
  const std::string two = PictureRun::Encode(Gradient(24, 16, 4));

  ASSERT_TRUE(ShowGif(first, one));
  ASSERT_TRUE(first.h_.RunUntilScreenShows("GIF capture file name (blank if no-save): "));
  // While the first asks for a name, the second gets a picture: drawn,
  // not captured, and it says why instead of asking.
  ASSERT_TRUE(ShowGif(second, two));
  ASSERT_TRUE(second.h_.RunUntilScreenShows(kInUse)) << second.h_.ScreenDump();
  EXPECT_EQ(second.h_.AttrAt(25, 1), second.h_.app->activeColours[kErrorMessages]);
  EXPECT_FALSE(second.h_.ScreenContains("capture file name"));
  EXPECT_EQ(first.h_.ReadFile("GIFCAP.$$$"), one);
  // It says so once; later pictures are drawn as quietly.
  ASSERT_TRUE(ShowGif(second, two));
  EXPECT_FALSE(second.h_.RunUntilScreenShows(kInUse, 10 * pc::kSecond));
  EXPECT_FALSE(second.h_.ScreenContains("capture file name"));

  first.h_.TypeText("first\r");
  first.h_.RunUntilIdle();
  EXPECT_EQ(first.h_.ReadFile("first.GIF"), one);
  EXPECT_FALSE(first.h_.ScreenContains("Copy failed"));
}

TEST(CaptureFolder, ACaptureFileThatCannotBeCreatedIsToldAfterThePicture) {
  // In the way of each capture file: a folder of that name.
  struct Case {
    const char* capture;
    const char* picture;  // what the host sends; empty: a GIF picture
  };
  for (const Case& c : {Case{"GIFCAP.$$$", ""}, Case{"RLECAP.$$$", "\x1bGH#%#%\a"}}) {
    SCOPED_TRACE(c.capture);
    PictureRun run;
    run.Start();
    std::filesystem::create_directory(run.h_.drive_c() / c.capture);
    if (*c.picture) {
      run.h_.HostSends(c.picture);
      ASSERT_TRUE(run.h_.RunUntilIdle());
      // A key leaves the picture, a second one the screen it leaves.
      run.h_.Keys({pc::key::Char('x'), pc::key::Char('y')});
    } else {
      ASSERT_TRUE(ShowGif(run, PictureRun::Encode(Gradient(16, 16))));
    }
    const std::string told = std::string("Cannot create ") + c.capture + " (access denied) - picture not saved";
    ASSERT_TRUE(run.h_.RunUntilScreenShows(told)) << run.h_.ScreenDump();
    EXPECT_FALSE(run.h_.ScreenContains("capture file name"));
    EXPECT_TRUE(std::filesystem::is_directory(run.h_.drive_c() / c.capture));
  }
}

}  // namespace
}  // namespace vanto::test
