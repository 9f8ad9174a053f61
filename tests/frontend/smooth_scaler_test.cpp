// The window's filtered scaling: whole pixels blended right, and a change of
// some picture rows worked out again on just the window rows it reaches,
// with the same result as scaling the whole picture again.
#include "host/frontend/smooth_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

struct Image {
  int w, h;
  std::vector<std::uint32_t> px;
  Image(int width, int height, std::uint32_t fill = 0) : w(width), h(height), px(std::size_t(width) * height, fill) {}
  std::uint32_t& at(int x, int y) { return px[std::size_t(y) * w + x]; }
  int pitch() const { return w * 4; }
};

Image Scaled(const SmoothScaler& s, const Image& src, int w, int h) {
  Image out(w, h, 0xDEADBEEF);
  s.Scale(src.px.data(), src.pitch(), out.px.data(), out.pitch(), 0, h);
  return out;
}

TEST(SmoothScaler, SameSizeIsTheSamePictureAndAFlatOneStaysFlat) {
  Image src(64, 40);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) src.at(x, y) = static_cast<std::uint32_t>(x) * 0x010203u + static_cast<std::uint32_t>(y) * 0x30201000u;
  SmoothScaler s;
  s.Prepare(64, 40, 64, 40);
  EXPECT_EQ(Scaled(s, src, 64, 40).px, src.px);

  const Image flat(640, 400, 0x00C08040);
  for (const auto& [w, h] : {std::pair{1000, 760}, std::pair{333, 201}, std::pair{1920, 1080}}) {
    s.Prepare(640, 400, w, h);
    const Image out = Scaled(s, flat, w, h);
    for (std::uint32_t p : out.px) ASSERT_EQ(p, 0x00C08040u) << w << "x" << h;
  }
}

TEST(SmoothScaler, AChangedRowIsWorkedOutOnTheRowsItReachesAlone) {
  Image src(640, 400);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) src.at(x, y) = static_cast<std::uint32_t>(x * 7 + y * 13) * 0x01010101u;
  for (const auto& [w, h] : {std::pair{1000, 760}, std::pair{700, 390}, std::pair{1280, 800}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    SmoothScaler s;
    s.Prepare(src.w, src.h, w, h);
    Image shown = Scaled(s, src, w, h);
    // A cursor blinks: two rows of one cell.
    Image changed = src;
    for (int y = 398; y < 400; ++y)
      for (int x = 8; x < 16; ++x) changed.at(x, y) = 0x00FFFFFF;
    for (int y = 203; y < 205; ++y)
      for (int x = 8; x < 16; ++x) changed.at(x, y) = 0x00FFFFFF;
    int top = 0, end = 0;
    s.RowsReached(203, 399, top, end);
    s.Scale(changed.px.data(), changed.pitch(), shown.px.data(), shown.pitch(), top, end);
    EXPECT_EQ(shown.px, Scaled(s, changed, w, h).px);
    // Only a few rows for one row of the picture.
    s.RowsReached(203, 203, top, end);
    EXPECT_LE(end - top, h / 400 + 3);
    EXPECT_GT(end, top);
  }
}

}  // namespace
}  // namespace host
