// Where the row placement puts each row the decoder delivers: the passes of
// interlaced images, bands, scaling in place, rows past the image, and the
// key check between rows.  Rows are delivered by hand on a VGA in mode 13h;
// row k is filled with colour k + 1, so the screen shows which row went where.
#include <gtest/gtest.h>

#include <vector>

#include "image/gif_reception.h"
#include "pc/keyboard.h"
#include "picture_fixture.h"
#include "screen_oracle.h"
#include "video/video_output.h"

namespace vanto::test {
namespace {

class PlacementTest : public PictureFixture {
 protected:
  VideoOutput& video() { return *h_.app->video; }
  gif::GifDecoder& decoder() { return gif().decoder; }

  // A 320x200 picture in 256 colours: mode 13h, colours as given.
  void EnterPicture() {
    gif::GifDecoder& d = decoder();
    d.globalTable.present = true;
    d.globalTable.bitsPerPixel = 8;
    d.globalTable.highestIndex = 255;
    d.tableSelector = gif::kGlobalTable;
    video().rowBuffer = &d.rowBuffer;
    video().PrepareScaling(320, 200);
    video().BuildPalette(d.globalTable, gif::kGlobalTable);
    video().EnterPictureMode();
    gif().placement.offScreen = false;
  }
  void Image(int left, int top, int width, int height, bool interlaced = false) {
    gif::GifDecoder& d = decoder();
    d.imageLeft = static_cast<std::uint16_t>(left);
    d.imageTop = static_cast<std::uint16_t>(top);
    d.imageWidth = static_cast<std::uint16_t>(width);
    d.imageHeight = static_cast<std::uint16_t>(height);
    d.localTable.interlaced = interlaced;
    gif().placement.PrepareRowPlacement();
    delivered_ = 0;
  }
  // Delivers rows filled with their number + 1, or with `pixels`.
  void Deliver(int rows = 1, const std::vector<std::uint8_t>& pixels = {}) {
    for (int i = 0; i < rows; ++i) {
      ++delivered_;
      for (int x = 0; x < decoder().imageWidth && x < 2048; ++x)
        decoder().rowBuffer[static_cast<std::size_t>(x)] =
            pixels.empty() ? static_cast<std::uint8_t>(delivered_) : pixels[static_cast<std::size_t>(x)];
      decoder().rowSink();
    }
  }
  std::uint8_t At(int x, int y) { return VideoValue(*h_.machine, video().state, x, y); }
  // Column x of rows 0 to n - 1.
  std::vector<int> Column(int x, int n) {
    std::vector<int> c;
    for (int y = 0; y < n; ++y) c.push_back(At(x, y));
    return c;
  }
  std::vector<int> Row(int y, int x0, int n) {
    std::vector<int> r;
    for (int x = x0; x < x0 + n; ++x) r.push_back(At(x, y));
    return r;
  }
  int delivered_ = 0;
};

TEST_F(PlacementTest, RowsFollowThePassesAndSkipEmptyOnes) {
  struct Case {
    int height;
    bool interlaced;
    std::vector<int> screen;  // the row number (from 1) each screen row shows
  };
  const Case cases[] = {
      {3, false, {1, 2, 3}},
      {3, true, {1, 3, 2}},  // pass 2 holds no row of so short an image
      {16, true, {1, 9, 5, 10, 3, 11, 6, 12, 2, 13, 7, 14, 4, 15, 8, 16}},
      {1, true, {1}},
      {5, true, {1, 4, 3, 5, 2}},
  };
  for (const Case& c : cases) {
    EnterPicture();
    Image(10, 0, 4, c.height, c.interlaced);
    Deliver(c.height);
    EXPECT_EQ(Column(10, c.height), c.screen) << c.height << (c.interlaced ? " interlaced" : "");
    EXPECT_EQ(video().geometry.pass, c.interlaced ? 5 : 6) << "past the last pass";
  }
}

TEST_F(PlacementTest, RowsBeyondTheImageHeightKeepLandingOnTheFirstRow) {
  EnterPicture();
  Image(0, 7, 2, 3);
  Deliver(5);
  EXPECT_EQ(Column(0, 11), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 5, 2, 3, 0}));
  // After an interlaced image they run from the top down, one at a time.
  EnterPicture();
  Image(0, 0, 2, 4, true);
  Deliver(6);  // rows 0, 2, 1, 3 by the passes, then 0 and 1 again
  EXPECT_EQ(Column(0, 4), (std::vector<int>{5, 6, 2, 4}));
}

TEST_F(PlacementTest, ImageOfNoRowsStaysOnItsTopRow) {
  EnterPicture();
  Image(0, 4, 2, 0);
  Deliver(3);
  EXPECT_EQ(At(0, 4), 3);
  EXPECT_EQ(video().geometry.pass, 6);
}

TEST_F(PlacementTest, FirstInterlacedImagePaintsBandsWhenAskedTo) {
  h_.app->settings.bandedIL = true;
  EnterPicture();
  Image(0, 0, 2, 16, true);
  Deliver(2);  // pass 1: rows 0 and 8, eight rows each
  EXPECT_EQ(Column(0, 16), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
  Deliver(1);  // pass 2: row 4, four rows
  EXPECT_EQ(Column(0, 8), (std::vector<int>{1, 1, 1, 1, 3, 3, 3, 3}));
  Deliver(2);  // row 12, then pass 3: row 2, two rows
  EXPECT_EQ(Column(0, 16), (std::vector<int>{1, 1, 5, 5, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4}));

  // A band never reaches below the image.
  EnterPicture();
  Image(0, 0, 2, 12, true);
  Deliver(2);
  EXPECT_EQ(Column(0, 14), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0}));

  // The second image of a stream is drawn row by row.
  Image(4, 0, 2, 16, true);
  Deliver(1);
  EXPECT_EQ(Column(4, 2), (std::vector<int>{1, 0}));
}

TEST_F(PlacementTest, ScalingInPlace) {
  // Doubled rows: image top 10 is screen row 20, each row drawn twice.
  EnterPicture();
  video().state.doubleRows = true;
  Image(0, 10, 2, 4);
  Deliver(2);
  EXPECT_EQ(Column(0, 25), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 0}));

  // Shrunk rows: two image rows a screen row, the second one stays.
  EnterPicture();
  video().state.shrinkRows = true;
  Image(0, 0, 2, 6);
  Deliver(6);
  EXPECT_EQ(Column(0, 4), (std::vector<int>{2, 4, 6, 0}));

  // Shrunk columns keep the second pixel of each pair and an odd row's last.
  EnterPicture();
  video().state.shrinkColumns = true;
  Image(20, 0, 5, 1);
  Deliver(1, {11, 12, 13, 14, 15});
  EXPECT_EQ(decoder().rowBuffer[2], 15);
  EXPECT_EQ(Row(0, 9, 4), (std::vector<int>{0, 12, 14, 0})) << "columns 10 and 11: (20 + 5) div 2 is 12";

  // Doubled columns double every pixel, from twice the image's left.
  EnterPicture();
  video().state.doubleRows = true;
  video().state.doubleColumns = true;
  Image(5, 0, 3, 1);
  Deliver(1, {21, 22, 23});
  EXPECT_EQ(Row(0, 9, 8), (std::vector<int>{0, 21, 21, 22, 22, 23, 23, 0}));
  EXPECT_EQ(Row(1, 9, 8), Row(0, 9, 8));
}

TEST_F(PlacementTest, DoubledColumnsOfAWideRowStayInTheRowBuffer) {
  EnterPicture();
  video().state.doubleRows = true;
  video().state.doubleColumns = true;
  Image(0, 0, 1500, 1);
  std::vector<std::uint8_t> pixels(1500);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
  Deliver(1, pixels);
  // The buffer holds the doubled first 1024 pixels; the screen shows the
  // first 160 of them.
  EXPECT_EQ(video().geometry.lastIndex, 2047);
  EXPECT_EQ(Row(0, 316, 4), (std::vector<int>{158, 158, 159, 159}));
  EXPECT_EQ(decoder().rowBuffer[2047], static_cast<std::uint8_t>(1023));
}

TEST_F(PlacementTest, EscBetweenRowsEndsThePictureAndF1PausesIt) {
  EnterPicture();
  Image(0, 0, 2, 10);
  Deliver(1);
  // F1 and then any key: a pause, and the row is drawn.
  h_.machine->keyboard().Push(pc::key::F(1));
  h_.machine->keyboard().Push(pc::key::Char('x'));
  Deliver(1);
  EXPECT_EQ(At(0, 1), 2);
  EXPECT_FALSE(h_.app->kit.KeyWaiting());
  // F1 and then Esc: the row after the pause is drawn, the next one ends it.
  h_.machine->keyboard().Push(pc::key::F(1));
  h_.machine->keyboard().Push(pc::key::kEsc);
  Deliver(1);
  EXPECT_EQ(At(0, 2), 3);
  EXPECT_THROW(Deliver(1), PictureAbort);
  EXPECT_TRUE(gif().pictureAborted);
  EXPECT_FALSE(video().state.graphicsActive) << "back in text mode";
  // Other keys are read and dropped.
  EnterPicture();
  Image(0, 0, 2, 10);
  h_.machine->keyboard().Push(pc::key::Char('q'));
  Deliver(1);
  EXPECT_FALSE(h_.app->kit.KeyWaiting());
  EXPECT_EQ(At(0, 0), 1);
}

}  // namespace
}  // namespace vanto::test
