// The picture loop as the viewer runs it: off line, from a source of its
// own, scaled when autoSize is on, and a stream that ends without its
// trailer.  Also the bytes a stream may hold after an image's end code.
#include <gtest/gtest.h>

#include "image/gif_reception.h"
#include "picture_fixture.h"
#include "screen_oracle.h"
#include "video/video_output.h"

namespace vanto::test {
namespace {

// A source over a block of memory that gives zeros after its end and says
// so, as the viewer's file source does.
struct EndingSource {
  GifReception* reception;
  std::string data;
  std::size_t at = 0;
  std::uint8_t operator()() {
    if (at < data.size()) return static_cast<std::uint8_t>(data[at++]);
    reception->streamEnded = true;
    return 0;
  }
};

class OfflineStreamTest : public PictureFixture {
 protected:
  // Shows `stream` off line, as the viewer does.
  void Show(const std::string& stream) {
    source_ = {&gif(), stream};
    gif().onlineMode = false;
    gif().ResetStream();
    gif().decoder.byteSource = gif::GifByteSource::Bind(source_);
    gif().ShowGifStream();
  }
  const VideoState& state() { return h_.app->video->state; }
  EndingSource source_;
};

TEST_F(OfflineStreamTest, StreamWithoutTrailerEndsWhereItsSourceDoes) {
  std::string stream = Encode(Gradient(40, 30));
  stream.pop_back();  // the trailer
  Show(stream);
  EXPECT_TRUE(state().graphicsActive) << "the picture is shown";
  const PlacedScreen placed = PlaceImages(GiflibDecode(stream + ";"), 320, 200);
  EXPECT_EQ(CompareScreen(*h_.machine, state(), placed, [](int, std::uint8_t i) { return i; }), "");
}

TEST_F(OfflineStreamTest, AutoSizeDoublesASmallPicture) {
  const std::string stream = Encode(Gradient(100, 80, 256));
  h_.app->video->state.autoSize = true;
  Show(stream);
  ASSERT_TRUE(state().doubleRows && state().doubleColumns);
  const PlacedScreen placed = PlaceImages(GiflibDecode(stream), 100, 80);
  std::string wrong;
  for (int y = 0; y < 160 && wrong.empty(); ++y)
    for (int x = 0; x < 200; ++x) {
      const std::uint8_t want = placed.At(x / 2, y / 2).index, got = VideoValue(*h_.machine, state(), x, y);
      if (want != got) {
        wrong = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        break;
      }
    }
  EXPECT_EQ(wrong, "");
}

TEST_F(OfflineStreamTest, BadSignatureEndsThroughTheAbort) {
  EXPECT_THROW(Show("GIF87A" + std::string(20, '\0')), PictureAbort);
  EXPECT_TRUE(gif().pictureAborted);
}

// Bytes left in an image's last sub-block after its end code are part of
// the image, even when they look like block separators.
TEST_F(OfflineStreamTest, BytesAfterTheEndCodeAreNoBlocks) {
  const std::string header = std::string("GIF87a\x08\x00\x02\x00\x80\x00\x00", 13) + std::string("\x00\x00\x00\xff\xff\xff", 6);
  // A 2x1 image: clear, 0, 1, end in 3-bit codes, then ";,!" in the same
  // sub-block, then its terminator.
  const std::string first = std::string(",\x00\x00\x00\x00\x02\x00\x01\x00\x00" "\x02\x05\x44\x0a;,!\x00", 18);
  const std::string second = std::string(",\x02\x00\x01\x00\x02\x00\x01\x00\x00" "\x02\x02\x44\x0a\x00", 15);
  const std::string stream = header + first + second + ";";
  Show(stream);
  const giftest::Decoded decoded = GiflibDecode(stream);
  ASSERT_EQ(decoded.images.size(), 2u);
  const PlacedScreen placed = PlaceImages(decoded, 8, 2);
  EXPECT_EQ(CompareScreen(*h_.machine, state(), placed, [](int, std::uint8_t i) { return i; }), "");
  EXPECT_EQ(VideoValue(*h_.machine, state(), 3, 1), 1) << "the second image is drawn";
}

}  // namespace
}  // namespace vanto::test
