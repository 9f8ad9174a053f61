// What the screen shows of a picture, compared with the picture itself:
// the machine's rendering of the card (what a screenshot holds) against
// the picture's own colours, on the cards whose displays show fewer
// colours than a picture brings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "pc/video/cga.h"
#include "video_rig.h"

namespace vanto::test {
namespace {

using pc::VideoCard;
using Rgb = std::array<std::uint8_t, 3>;

struct Picture {
  std::uint16_t w, h;
  std::vector<Rgb> colours;
  std::function<std::uint8_t(int x, int y)> index;

  gif::ColourTableRecord Table() const {
    gif::ColourTableRecord t;
    t.present = true;
    t.highestIndex = static_cast<std::uint16_t>(colours.size() - 1);
    for (std::size_t i = 0; i < colours.size(); ++i) t.colours[i] = colours[i];
    return t;
  }
  const Rgb& At(int x, int y) const { return colours[index(x, y)]; }
};

// Every colour of the table in bands a few pixels wide.
std::function<std::uint8_t(int, int)> Bands(int colours) {
  return [colours](int x, int y) { return static_cast<std::uint8_t>((x / 5 + y / 3) % colours); };
}

// Detects the card (unless it was already), chooses the mode for the
// picture, builds the palette from its table, enters the mode and draws
// every row; the screen as the card shows it.
pc::Frame Show(VideoRig& rig, const Picture& p, bool detect = true) {
  VideoOutput& v = *rig.video;
  if (detect) v.DetectVideo();
  v.PrepareScaling(p.w, p.h);
  v.BuildPalette(p.Table(), gif::kGlobalTable);
  v.EnterPictureMode();
  v.geometry.rowStartX = 0;
  v.geometry.rowEndX = p.w;
  v.geometry.lastIndex = p.w - 1;
  v.palette.active = v.palette.maps[0];
  if (adapter::IsEgaFamily(rig.state().adapterClass)) v.PreparePlanarRow();
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) rig.row()[static_cast<std::size_t>(x)] = p.index(x, y);
    v.TranslateRow();
    v.RowWriter(y);
  }
  return rig.machine->video().Render();
}

int Brightness(const pc::Rgb& c) { return 299 * c.r + 587 * c.g + 114 * c.b; }
int Brightness(const Rgb& c) { return 299 * c[0] + 587 * c[1] + 114 * c[2]; }
constexpr pc::Rgb kBlack{0, 0, 0};
constexpr pc::Rgb kWhite{255, 255, 255};

std::string Describe(const pc::Rgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// A monochrome monitor on an EGA shows the two levels black and bright:
// dark colours black and light ones white, whatever codes the palette
// registers held for the colours.
TEST(ShownColours, EgaMonochromeShowsDarkColoursBlackAndLightOnesBright) {
  const Rgb black{0, 0, 0}, white{255, 255, 255};
  std::vector<Rgb> padded(256, white);  // white is what most entries hold
  padded[0] = black;
  std::vector<Rgb> mixed;  // sixteen dark colours and sixteen light ones
  for (int i = 0; i < 16; ++i) {
    mixed.push_back({static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(50 - i * 3), static_cast<std::uint8_t>(i)});
    mixed.push_back({static_cast<std::uint8_t>(200 + i * 3), 255, static_cast<std::uint8_t>(250 - i * 3)});
  }
  const std::vector<Rgb> tables[] = {{white, black}, {black, white}, padded, mixed};
  const std::pair<std::uint16_t, std::uint16_t> sizes[] = {{320, 200}, {640, 350}, {640, 400}, {720, 348}, {800, 600}};
  for (const std::vector<Rgb>& colours : tables) {
    for (auto [w, h] : sizes) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << " with " << colours.size() << " colours, first "
                                      << int(colours[0][0]));
      VideoRig rig({VideoCard::kEgaMono});
      const int used = colours.size() == 256 ? 2 : static_cast<int>(colours.size());
      const Picture p{w, h, colours, Bands(used)};
      const pc::Frame f = Show(rig, p);
      int wrong = 0;
      for (int y = 0; y < std::min<int>(h, f.height) && wrong < 5; ++y)
        for (int x = 0; x < std::min<int>(w, f.width) && wrong < 5; ++x) {
          const pc::Rgb want = Brightness(p.At(x, y)) > 127500 ? kWhite : kBlack;
          if (!(f.PixelRgb(x, y) == want)) {
            ADD_FAILURE() << x << "," << y << " shows " << Describe(f.PixelRgb(x, y)) << " not " << Describe(want);
            ++wrong;
          }
        }
    }
  }
}

// The nearest of the sixteen colours a 200-line display shows.
int NearestDistance(const Rgb& c) {
  int best = INT32_MAX;
  for (int i = 0; i < 16; ++i) {
    const pc::Rgb k = pc::Cga::Colour(i);
    const int dr = c[0] - k.r, dg = c[1] - k.g, db = c[2] - k.b;
    best = std::min(best, dr * dr + dg * dg + db * db);
  }
  return best;
}

// Modes 0Dh and 0Eh show each pixel in the one of their sixteen colours
// nearest the picture's, on the EGA and on a VGA alike.
TEST(ShownColours, TwoHundredLineModesShowTheNearestOfTheirSixteenColours) {
  std::vector<Rgb> sixteen, many;
  for (int i = 0; i < 16; ++i)
    sixteen.push_back({static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>((i * 71) % 256),
                       static_cast<std::uint8_t>(255 - i * 13)});
  for (int i = 0; i < 256; ++i)
    many.push_back({static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                    static_cast<std::uint8_t>(i * 97)});
  struct Case {
    const char* what;
    VideoCard card;
    bool vgaFallenBack;  // a VGA that has shown a picture through the EGA table
    std::uint16_t w, h;
    const std::vector<Rgb>* colours;
    std::uint16_t mode;
  } cases[] = {
      {"ega 0Dh, 16 colours", VideoCard::kEga, false, 256, 192, &sixteen, 0x0D},
      {"ega 0Dh, 256 colours", VideoCard::kEga, false, 300, 200, &many, 0x0D},
      {"ega 0Eh, 16 colours", VideoCard::kEga, false, 640, 200, &sixteen, 0x0E},
      {"ega 0Eh, 256 colours", VideoCard::kEga, false, 400, 150, &many, 0x0E},
      {"ega64 0Eh", VideoCard::kEga64, false, 640, 200, &many, 0x0E},
      {"vga 0Eh, 256 colours", VideoCard::kVga, false, 640, 200, &many, 0x0E},
      {"vga 0Eh, 16 colours", VideoCard::kVga, false, 321, 200, &sixteen, 0x0E},
      {"vga 0Dh", VideoCard::kVga, true, 256, 192, &many, 0x0D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoRig rig({c.card});
    if (c.vgaFallenBack) {
      rig.video->DetectVideo();
      rig.video->ChooseVideoMode(640, 480);
      ASSERT_EQ(rig.state().adapterClass, adapter::kEga);
    }
    const Picture p{c.w, c.h, *c.colours, Bands(static_cast<int>(c.colours->size()))};
    const pc::Frame f = Show(rig, p, !c.vgaFallenBack);
    ASSERT_EQ(rig.state().biosMode, c.mode);
    int wrong = 0;
    for (int y = 0; y < c.h && wrong < 5; ++y)
      for (int x = 0; x < c.w && wrong < 5; ++x) {
        const Rgb& want = p.At(x, y);
        const pc::Rgb got = f.PixelRgb(x, y);
        const int dr = want[0] - got.r, dg = want[1] - got.g, db = want[2] - got.b;
        if (dr * dr + dg * dg + db * db != NearestDistance(want)) {
          ADD_FAILURE() << x << "," << y << " shows " << Describe(got) << " for " << int(want[0]) << ","
                        << int(want[1]) << "," << int(want[2]);
          ++wrong;
        }
      }
  }
}

// On the two- and four-level displays a picture whose colours all fall on
// one level keeps its lights and darks: its darkest colour shows black,
// its lightest the brightest level, and the shades between in order.
TEST(ShownColours, DarkPicturesKeepTheirLightsAndDarksOnTwoAndFourLevels) {
  const std::vector<Rgb> twoDark = {{12, 10, 30}, {60, 50, 40}};
  const std::vector<Rgb> fourDark = {{0, 0, 0}, {20, 20, 20}, {40, 30, 35}, {62, 62, 62}};
  const std::vector<Rgb> twoLight = {{255, 255, 255}, {200, 210, 220}};
  struct Case {
    const char* what;
    VideoCard card;
    std::uint16_t w, h;
    const std::vector<Rgb>* colours;
    std::uint16_t mode;
  } cases[] = {
      {"cga 06h", VideoCard::kCga, 640, 200, &twoDark, 0x06},
      {"cga 05h", VideoCard::kCga, 320, 200, &twoDark, 0x05},
      {"cga 05h, four shades", VideoCard::kCga, 320, 200, &fourDark, 0x05},
      {"mcga 11h", VideoCard::kMcga, 640, 480, &twoDark, 0x11},
      {"hercules", VideoCard::kHercules, 720, 348, &twoDark, bios_mode::kHerculesGraphics},
      {"hercules, light", VideoCard::kHercules, 720, 348, &twoLight, bios_mode::kHerculesGraphics},
      {"ega mono", VideoCard::kEgaMono, 640, 350, &twoDark, 0x10},
      {"ega mono, four shades", VideoCard::kEgaMono, 640, 350, &fourDark, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoRig rig({c.card});
    const std::vector<Rgb>& colours = *c.colours;
    const Picture p{c.w, c.h, colours, Bands(static_cast<int>(colours.size()))};
    const pc::Frame f = Show(rig, p);
    ASSERT_EQ(rig.state().biosMode, c.mode);
    // What each colour of the picture shows as, all of its pixels alike.
    std::vector<std::optional<pc::Rgb>> shown(colours.size());
    for (int y = 0; y < std::min<int>(c.h, f.height); ++y)
      for (int x = 0; x < std::min<int>(c.w, f.width); ++x) {
        std::optional<pc::Rgb>& s = shown[p.index(x, y)];
        if (!s) s = f.PixelRgb(x, y);
        ASSERT_EQ(*s, f.PixelRgb(x, y)) << "colour " << int(p.index(x, y)) << " at " << x << "," << y;
      }
    std::vector<std::size_t> order(colours.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return Brightness(colours[a]) < Brightness(colours[b]); });
    EXPECT_EQ(*shown[order.front()], kBlack) << "the darkest colour";
    EXPECT_LT(Brightness(*shown[order.front()]), Brightness(*shown[order.back()])) << "the lightest colour";
    for (std::size_t i = 1; i < order.size(); ++i)
      EXPECT_LE(Brightness(*shown[order[i - 1]]), Brightness(*shown[order[i]])) << "shade " << i;
  }
}

}  // namespace
}  // namespace vanto::test
