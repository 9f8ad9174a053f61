// Every chipset the SVGA setter offers, at every largest-mode setting,
// showing an 800x600 and a 1024x768 picture: the card shows the mode the
// program recorded, the picture pixel for pixel where the mode holds it
// and nothing where it does not (never a row wrapped round or sheared),
// and panning brings up the last row video memory holds.
#include <gtest/gtest.h>

#include "pc/video/svga_families.h"
#include "video_rig.h"

namespace vanto::test {
namespace {

// Sixteen colours every mode shows exactly: the default EGA palette's.
gif::ColourTableRecord EgaColours() {
  gif::ColourTableRecord t;
  t.present = true;
  t.highestIndex = 15;
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t code = kDefaultEgaPalette[static_cast<std::size_t>(i)];
    t.colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(EgaLevel(code, 0x20, 0x04)),
                                              static_cast<std::uint8_t>(EgaLevel(code, 0x10, 0x02)),
                                              static_cast<std::uint8_t>(EgaLevel(code, 0x08, 0x01))};
  }
  return t;
}

// A colour for every pixel that differs from its neighbours' and from
// the pixels a row, a bank or a plane away, so that a wrong stride or a
// wrapped row shows.
std::uint8_t Index(int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 3 + x / 61 + y / 37) % 16); }

pc::Rgb Colour(const gif::ColourTableRecord& t, std::uint8_t index) {
  const auto& c = t.colours[index];
  return {c[0], c[1], c[2]};
}

// The picture's rows in the order an interlaced picture brings them, so
// that a row spilling into its neighbour lands on one already drawn.
std::vector<int> InterlacedOrder(int height) {
  std::vector<int> rows;
  for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
    for (int y = first; y < height; y += step) rows.push_back(y);
  return rows;
}

void Draw(VideoRig& rig, const gif::ColourTableRecord& table, int w, int h) {
  VideoOutput& v = *rig.video;
  v.PrepareScaling(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
  v.BuildPalette(table, gif::kGlobalTable);
  v.EnterPictureMode();
  v.geometry.rowStartX = 0;
  v.geometry.rowEndX = w;
  v.geometry.lastIndex = w - 1;
  v.palette.active = v.palette.maps[0];
  if (adapter::IsEgaFamily(rig.state().adapterClass)) v.PreparePlanarRow();
  for (int y : InterlacedOrder(h)) {
    for (int x = 0; x < w; ++x) rig.row()[static_cast<std::size_t>(x)] = Index(x, y);
    v.TranslateRow();
    v.RowWriter(y);
  }
}

// Whether video memory holds picture pixel (x, y) in the mode in force: the
// 256-colour modes a byte a pixel in the card's memory, the planar ones a
// bit a pixel in 64 KB planes.
bool Held(const VideoRig& rig, const VideoState& s, int x, int y) {
  if (x >= s.screenWidth) return false;
  if (s.svga) return std::uint64_t(y) * s.screenWidth + x < rig.machine->video().vram().size();
  return std::uint64_t(y) * (s.screenWidth / 8) + x / 8 < 0x10000;
}

// Compares the screen with the picture seen from picture row `top`: ""
// when every pixel the memory holds is the picture's and every other
// pixel black, else the first differences.
std::string CompareView(const VideoRig& rig, const gif::ColourTableRecord& table, int w, int h, int top) {
  const VideoState& s = rig.video->state;
  const pc::Frame f = rig.machine->video().Render();
  std::string out;
  int wrong = 0;
  for (int r = 0; r < f.height && wrong < 5; ++r)
    for (int x = 0; x < f.width && wrong < 5; ++x) {
      const int y = top + r;
      const bool picture = x < w && y < h && Held(rig, s, x, y);
      const pc::Rgb want = picture ? Colour(table, Index(x, y)) : pc::Rgb{0, 0, 0};
      const pc::Rgb got = f.PixelRgb(x, r);
      if (!(got == want)) {
        out += "screen " + std::to_string(x) + "," + std::to_string(r) + " (picture row " + std::to_string(y) +
               ") shows " + std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b) +
               (picture ? " not the picture's\n" : " where the picture is not\n");
        ++wrong;
      }
    }
  return out;
}

// One chipset and largest mode with one picture.
void CheckChoice(const pc::SvgaFamily& family, std::uint8_t max, int w, int h) {
  const gif::ColourTableRecord table = EgaColours();
  VideoRig rig({pc::VideoCard::kVga, family.chipset});
  rig.video->DetectAdapter();
  rig.state().SetChipset(static_cast<std::uint8_t>(family.chipset));
  rig.state().maxSvgaMode = max;
  Draw(rig, table, w, h);
  const VideoState& s = rig.state();

  // The card shows the screen the program recorded.
  const pc::Frame f = rig.machine->video().Render();
  ASSERT_FALSE(f.text);
  EXPECT_EQ(f.mode, s.biosMode & 0xFF);
  ASSERT_EQ(f.width, s.screenWidth);
  ASSERT_EQ(f.height, s.screenHeight);
  EXPECT_EQ(CompareView(rig, table, w, h, 0), "");

  // Panning down as far as the picture goes: its last row at the bottom of
  // the screen, or the last whole row video memory holds.
  int held = h;
  while (held > 0 && !Held(rig, s, s.screenWidth - 1, held - 1)) --held;
  const int last = std::max(std::min(h, held) - s.screenHeight, 0);
  rig.state().panRow = static_cast<std::uint16_t>(h - s.screenHeight);
  rig.video->SetDisplayStart(0, rig.state().panRow);
  EXPECT_EQ(s.panRow, last);
  EXPECT_EQ(CompareView(rig, table, w, h, last), "");
  // One row up moves the picture down by one row.
  if (last > 0) {
    rig.state().panRow = static_cast<std::uint16_t>(last - 1);
    rig.video->SetDisplayStart(0, rig.state().panRow);
    EXPECT_EQ(CompareView(rig, table, w, h, last - 1), "");
  }
}

TEST(SvgaChoices, EveryChipsetAndLargestModeShowsThePictureClippedNeverWrapped) {
  for (const pc::SvgaFamily& family : pc::kSvgaFamilies)
    for (std::uint8_t max = svga_max::k1024x768; max <= svga_max::k320x200; ++max)
      for (auto [w, h] : {std::pair{800, 600}, {1024, 768}}) {
        SCOPED_TRACE(testing::Message() << family.option << " largest mode " << int(max) << ", " << w << "x" << h);
        CheckChoice(family, max, w, h);
      }
}

}  // namespace
}  // namespace vanto::test
