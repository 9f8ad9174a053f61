// RLE pictures from the line and from files, on the screen as netpbm's
// cistopbm reads the same stream.
#include <gtest/gtest.h>

#include "core/app.h"
#include "image/pictures.h"
#include "image/rle_pictures.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "serial/time_services.h"
#include "picture_oracles.h"
#include "viewer_fixture.h"

namespace vanto::test {
namespace {

namespace key = pc::key;

// A medium-resolution picture fills the screen area at twice its size.
Bitmap Doubled(const Bitmap& b) {
  Bitmap d;
  d.width = b.width * 2;
  d.height = b.height * 2;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) d.bits.push_back(b.At(x / 2, y / 2));
  return d;
}

// Where two bitmaps differ, for failure messages.
std::string Differences(const Bitmap& screen, const Bitmap& expected) {
  if (screen.width != expected.width || screen.height != expected.height)
    return "sizes differ: " + std::to_string(expected.width) + "x" + std::to_string(expected.height);
  int n = 0;
  std::string first;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.At(x, y) != expected.At(x, y) && n++ == 0)
        first = " first at " + std::to_string(x) + "," + std::to_string(y);
  return std::to_string(n) + " pixels differ" + first;
}

Bitmap Expected(const std::string& stream, bool highRes) {
  const Bitmap b = CisToBitmap(stream);
  return highRes ? b : Doubled(b);
}

// The stream as the host sends it: the file's closing ESC G N becomes BEL.
std::string AsSent(std::string file) {
  if (file.size() >= 3 && file.compare(file.size() - 3, 3, "\x1bGN") == 0) file.replace(file.size() - 3, 3, "\a");
  return file;
}

struct Case {
  const char* file;
  bool highRes;
};
const Case kCases[] = {{"WIZARD.RLE", true}, {"WIZARD.RLM", false}, {"LOGO.RLE", true}};

class RleTest : public ViewerTest {
 protected:
  bool TextMode() const {
    pc::Frame f;
    h->machine->video().Render(f, pc::RenderDetail::kCellsOnly);
    return f.text;
  }
  // After a picture that ended normally with its capture whole, the
  // terminal offers to save it.
  bool OffersToSave() const { return h->ScreenContains("RLE capture file name (blank if no-save):"); }
};

TEST_F(RleTest, FromTheLineDrawnAsNetpbmReadsItAndCaptured) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    StartTerminal();
    h->HostSends("before the picture");
    ASSERT_TRUE(h->RunUntilIdle());
    const std::string screenBefore = Rows();
    const std::string stream = AsSent(LibraryFile(c.file));
    h->HostSends(stream);
    ASSERT_TRUE(h->RunUntilIdle());

    const pc::Frame frame = h->machine->video().Render();
    EXPECT_EQ(frame.mode, 0x13);
    const Bitmap expected = Expected(stream, c.highRes);
    const Bitmap screen = DrawnRle(frame);
    EXPECT_TRUE(screen.bits == expected.bits) << Differences(screen, expected);
    // The runs and the closing BEL, without the sequence that started it.
    EXPECT_EQ(h->ReadFile("RLECAP.$$$"), stream.substr(3));
    const Pictures& p = *h->app->pictures;
    EXPECT_TRUE(p.rleCaptureReady);
    EXPECT_EQ(p.rleHighRes, c.highRes);
    EXPECT_FALSE(h->app->time->showClock);

    // One key leaves the picture and brings the terminal back: no second
    // wait on a blank screen.
    Press(key::Char('x'));
    EXPECT_TRUE(TextMode());
    EXPECT_EQ(Rows(), screenBefore);
    EXPECT_TRUE(OffersToSave());
    Press(key::kEnter);  // not saved
    EXPECT_TRUE(h->app->time->showClock);
    EXPECT_EQ(h->TakeSent(), "");
  }
}

TEST_F(RleTest, EscFromTheLineEndsThePictureButAKeyIsStillWaitedFor) {
  StartTerminal();
  h->HostSends("\x1bGH#%");
  h->RunFor(100 * pc::kMillisecond);
  h->Key(key::kEsc);
  h->RunFor(100 * pc::kMillisecond);
  h->HostSends("#%#%\a");
  ASSERT_TRUE(h->RunUntilIdle());
  EXPECT_FALSE(TextMode());
  // Keys are looked at between pairs: the pair awaited when Esc came is
  // finished, the rest is not read.
  EXPECT_EQ(h->ReadFile("RLECAP.$$$"), "#%#%");
  Press(key::Char('x'));
  EXPECT_FALSE(h->app->pictures->rlePictureDone);
  EXPECT_FALSE(OffersToSave());
  EXPECT_TRUE(TextMode());
}

TEST_F(RleTest, ASilentLineEndsThePictureAsANormalEnd) {
  StartTerminal();
  h->HostSends("\x1bGH#%");
  // Two 20-second time-outs: a background of 224, then a foreground that ends it.
  h->RunFor(21 * pc::kSecond);
  EXPECT_EQ(h->ReadFile("RLECAP.$$$"), std::string("#%\0", 3));
  h->RunFor(20 * pc::kSecond);
  EXPECT_EQ(h->ReadFile("RLECAP.$$$"), std::string("#%\0\0", 4));
  Press(key::Char('x'));
  EXPECT_TRUE(OffersToSave());
}

TEST_F(RleTest, WithoutACaptureFileThePictureIsStillShown) {
  StartTerminal();
  // A folder where the capture file would go.
  std::filesystem::create_directory(h->drive_c() / "RLECAP.$$$");
  const std::string stream = AsSent(LibraryFile("WIZARD.RLE"));
  h->HostSends(stream);
  ASSERT_TRUE(h->RunUntilIdle());
  const Bitmap expected = Expected(stream, true);
  EXPECT_TRUE(DrawnRle(h->machine->video().Render()).bits == expected.bits);
  EXPECT_FALSE(h->app->pictures->rleCaptureReady);
  Press(key::Char('x'));
  EXPECT_FALSE(OffersToSave());
  EXPECT_TRUE(TextMode());
}

TEST_F(RleTest, FilesInTheViewerByTheirExtension) {
  struct FileCase {
    const char* library;
    const char* name;
    bool drawnHigh;
  };
  // A saved file carries no header: its name says the resolution.
  const FileCase cases[] = {
      {"WIZARD.RLE", "WIZARD.RLE", true},
      {"WIZARD.RLM", "WIZARD.RLM", false},
      {"WIZARD.RLM", "SMALL.RLE", true},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    files_.clear();
    AddPicture(c.library, c.name);
    StartViewer();
    const std::string before = Rows();
    Press(key::kEnter);
    const pc::Frame frame = h->machine->video().Render();
    EXPECT_EQ(frame.mode, 0x13);
    // cistopbm reads the resolution from the sequence at the start; the
    // viewer goes by the name.
    std::string stream = LibraryFile(c.library);
    stream[2] = c.drawnHigh ? 'H' : 'M';
    const Bitmap expected = Expected(stream, c.drawnHigh);
    const Bitmap screen = DrawnRle(frame);
    EXPECT_TRUE(screen.bits == expected.bits) << Differences(screen, expected);
    Press(key::Char(' '));
    EXPECT_EQ(Rows(), before);
  }
}

TEST_F(RleTest, APictureSavedFromTheLineShowsTheSameInTheViewer) {
  // The saved name's extension carries the resolution to the viewer.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    files_.clear();
    StartTerminal();
    const std::string stream = AsSent(LibraryFile(c.file));
    h->HostSends(stream);
    ASSERT_TRUE(h->RunUntilIdle());
    const Bitmap drawn = DrawnRle(h->machine->video().Render());
    Press(key::Char('x'));
    ASSERT_TRUE(OffersToSave());
    h->TypeText("KEPT\r");
    ASSERT_TRUE(h->RunUntilIdle());
    const std::string saved = c.highRes ? "KEPT.RLE" : "KEPT.RLM";
    EXPECT_EQ(h->ReadFile(saved), stream.substr(3));

    Press(key::Alt('g'));
    ASSERT_EQ(CellAt(2, 1).name, saved);
    Press(key::kEnter);
    const Bitmap shown = DrawnRle(h->machine->video().Render());
    EXPECT_TRUE(shown.bits == drawn.bits) << Differences(shown, drawn);
    Press({key::Char(' '), key::Alt('x')});
    EXPECT_TRUE(TextMode());
  }
}

TEST_F(RleTest, RowsBeyondTheScreenAreLeftOut) {
  // Runs far below the 200 rows of the mode: nothing is drawn, nothing breaks.
  std::string stream = "\x1bGH";
  for (int i = 0; i < 300; ++i) stream += "\x1f!";
  stream += "!~\a";
  StartTerminal();
  h->HostSends(stream);
  ASSERT_TRUE(h->RunUntilIdle());
  const pc::Frame frame = h->machine->video().Render();
  int lit = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) lit += frame.Pixel(x, y) != 0;
  EXPECT_EQ(lit, 200);  // one pixel on each row of the screen
  Press(key::Char('x'));
}

}  // namespace
}  // namespace vanto::test
