// The colours a terminal has, found as terminal programs find them, and a
// graphics screen as the terminal shows it: the renderer's output decoded
// by the tests' terminal and compared with the frame, in half blocks at
// each colour level and as a sixel image at each terminal size.
#include "host/frontend/terminal_colours.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ansi_screen.h"
#include "host/frontend/tty_renderer.h"

namespace host {
namespace {

using testing::AnsiScreen;

TEST(TerminalColours, TheLevelComesFromColortermTerminfoAndTheTermName) {
  const TerminfoColours eight{8, false, false}, sixteen{16, false, false}, many{256, false, false};
  const TerminfoColours rgb{256, true, false}, tc{256, false, true}, direct{1 << 24, false, false};
  struct Case {
    const char* colorterm;
    const char* term;
    std::optional<TerminfoColours> info;
    ColourDepth depth;
  } cases[] = {
      {"truecolor", "xterm", eight, ColourDepth::kTrueColour},
      {"24bit", nullptr, std::nullopt, ColourDepth::kTrueColour},
      {"yes", "xterm", eight, ColourDepth::kAnsi16},  // not a level COLORTERM names
      {nullptr, "tmux-256color", many, ColourDepth::k256},
      {nullptr, "xterm-256color", std::nullopt, ColourDepth::k256},  // no description: the name
      {nullptr, "screen", many, ColourDepth::k256},                   // the description, whatever the name
      {nullptr, "xterm", rgb, ColourDepth::kTrueColour},
      {nullptr, "tmux-256color", tc, ColourDepth::kTrueColour},
      {nullptr, "xterm", direct, ColourDepth::kTrueColour},
      {nullptr, "xterm-direct", std::nullopt, ColourDepth::kTrueColour},
      {"", "xterm-256color", eight, ColourDepth::k256},  // the richest says
      {nullptr, "xterm", sixteen, ColourDepth::kAnsi16},
      {nullptr, "vt100", std::nullopt, ColourDepth::kAnsi16},
      {nullptr, nullptr, std::nullopt, ColourDepth::kAnsi16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseColourDepth(c.colorterm, c.term, c.info), c.depth)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
}

// A terminal description of our own, compiled with tic into a folder that
// TERMINFO names: its numbers and its extended flags are read back.
TEST(TerminalColours, TerminfoIsReadForColorsRgbAndTc) {
  char folder[] = "/tmp/vanto-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string source = std::string(folder) + "/test.src";
  std::ofstream(source) << "vanto-rgb-test|colour test,\n\tcolors#256, RGB, Tc,\n"
                        << "vanto-plain-test|colour test,\n\tcolors#8,\n";
  ASSERT_EQ(std::system(("tic -x -o " + std::string(folder) + " " + source + " 2>/dev/null").c_str()), 0);
  const char* old = std::getenv("TERMINFO");
  const std::string saved = old ? old : "";
  setenv("TERMINFO", folder, 1);
  const std::optional<TerminfoColours> rgb = LookUpTerminfo("vanto-rgb-test");
  const std::optional<TerminfoColours> plain = LookUpTerminfo("vanto-plain-test");
  const std::optional<TerminfoColours> none = LookUpTerminfo("vanto-no-such-terminal");
  if (old) setenv("TERMINFO", saved.c_str(), 1);
  else unsetenv("TERMINFO");
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->colors, 256);
  EXPECT_TRUE(rgb->rgb);
  EXPECT_TRUE(rgb->tc);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->colors, 8);
  EXPECT_FALSE(plain->rgb || plain->tc);
  EXPECT_FALSE(none);
  EXPECT_FALSE(LookUpTerminfo(nullptr));
  EXPECT_FALSE(LookUpTerminfo(""));
}

int Distance(const std::array<int, 3>& a, const pc::Rgb& b) {
  const int dr = a[0] - b.r, dg = a[1] - b.g, db = a[2] - b.b;
  return dr * dr + dg * dg + db * db;
}

double LabDistance(const std::array<int, 3>& a, const pc::Rgb& b) {
  const Lab p = ToLab({static_cast<std::uint8_t>(a[0]), static_cast<std::uint8_t>(a[1]), static_cast<std::uint8_t>(a[2])});
  const Lab q = ToLab(b);
  return (p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
}

// The least distance as the eye sees it from `c` to a colour of the
// 256-colour palette's cube and ramp (xterm's), and the least by red,
// green and blue to one of the 16 PC colours.
double Least256(const pc::Rgb& c) {
  double best = 1e300;
  for (int n = 16; n < 256; ++n) best = std::min(best, LabDistance(AnsiScreen::Xterm256(n), c));
  return best;
}
int Least16(const pc::Rgb& c) {
  int best = INT_MAX;
  for (int n = 0; n < 16; ++n) best = std::min(best, Distance(AnsiScreen::Xterm256(n), c));
  return best;
}

TEST(TerminalColours, The256ColourPaletteGivesTheNearestOfItsCubeAndRampAsTheEyeSeesIt) {
  // L*a*b* as published for sRGB under D65.
  const struct {
    pc::Rgb rgb;
    double l, a, b;
  } known[] = {{{255, 255, 255}, 100, 0, 0}, {{0, 0, 0}, 0, 0, 0}, {{255, 0, 0}, 53.24, 80.09, 67.20},
               {{0, 0, 255}, 32.30, 79.19, -107.86}, {{128, 128, 128}, 53.59, 0, 0}};
  for (const auto& k : known) {
    const Lab lab = ToLab(k.rgb);
    EXPECT_NEAR(lab.l, k.l, 0.05);
    EXPECT_NEAR(lab.a, k.a, 0.05);
    EXPECT_NEAR(lab.b, k.b, 0.05);
  }
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 13) {
        const pc::Rgb c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
        const int n = Nearest256(c);
        ASSERT_GE(n, 16);
        const pc::Rgb k = Colour256(n);
        EXPECT_EQ((std::array<int, 3>{k.r, k.g, k.b}), AnsiScreen::Xterm256(n));
        EXPECT_EQ(LabDistance(AnsiScreen::Xterm256(n), c), Least256(c)) << r << "," << g << "," << b;
      }
  // A rose's red stays red (175, 0, 0), where the nearest by red, green and
  // blue alone is orange (215, 95, 0).
  EXPECT_EQ(Nearest256({220, 53, 47}), 124);
  EXPECT_EQ(Nearest256({255, 255, 255}), 231);
  EXPECT_EQ(Nearest256({128, 128, 128}), 244);
}

TEST(TerminalColours, TtyGraphicsNamesAWayALevelOrBoth) {
  struct Case {
    const char* value;
    bool ok;
    const char* way;
    std::optional<ColourDepth> depth;
  } cases[] = {
      {"auto", true, "auto", std::nullopt},
      {"sixel", true, "sixel", std::nullopt},
      {"blocks,256", true, "blocks", ColourDepth::k256},
      {"256", true, "auto", ColourDepth::k256},
      {"16,blocks", true, "blocks", ColourDepth::kAnsi16},
      {"24bit", true, "auto", ColourDepth::kTrueColour},
      {"blocks,truecolor", true, "blocks", ColourDepth::kTrueColour},
      {"", false, "", std::nullopt},
      {"blocks,sixel", false, "", std::nullopt},
      {"256,16", false, "", std::nullopt},
      {"blocks,", false, "", std::nullopt},
      {"88", false, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<TtyGraphics> g = ParseTtyGraphics(c.value);
    ASSERT_EQ(g.has_value(), c.ok) << c.value;
    if (!g) continue;
    EXPECT_EQ(g->way, c.way) << c.value;
    EXPECT_EQ(g->depth, c.depth) << c.value;
  }
}

// A 4:3 frame of many colours, every pixel its own: in 80 x 30 cells it is
// shown one pixel a column and two a row, so each half cell is one pixel.
pc::Frame Colourful(int width, int height) {
  pc::Frame f;
  f.text = false;
  f.width = width;
  f.height = height;
  for (int i = 0; i < 256; ++i)
    f.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 73 % 256),
                                              static_cast<std::uint8_t>(i * 151 % 256),
                                              static_cast<std::uint8_t>(255 - i * 29 % 256)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) f.pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 31) % 256));
  return f;
}

TEST(TerminalColours, HalfBlocksShowEachPixelInTheNearestColourOfTheLevel) {
  const pc::Frame frame = Colourful(80, 60);
  for (ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::k256, ColourDepth::kAnsi16}) {
    SCOPED_TRACE(static_cast<int>(depth));
    TtyRenderer renderer(depth);
    renderer.SetTerminalSize(30, 80);
    AnsiScreen term(30, 80);
    term.any_colour = true;
    std::string out;
    renderer.Reset(out);
    renderer.Render(frame, out);
    term.Feed(out);
    ASSERT_EQ(term.faults, 0);
    int wrong = 0;
    for (int r = 0; r < 30 && wrong < 5; ++r)
      for (int c = 0; c < 80 && wrong < 5; ++c) {
        ASSERT_EQ(term.At(r, c).glyph, U'\u2580') << r << "," << c;
        for (const bool top : {true, false}) {
          const pc::Rgb want = frame.PixelRgb(c, 2 * r + (top ? 0 : 1));
          const std::array<int, 3>& got = top ? term.RgbAt(r, c).fg : term.RgbAt(r, c).bg;
          const int d = Distance(got, want);
          const bool right = depth == ColourDepth::kTrueColour ? d == 0
                             : depth == ColourDepth::k256 ? LabDistance(got, want) == Least256(want)
                                                          : d == Least16(want);
          if (!right) {
            ADD_FAILURE() << "cell " << r << "," << c << (top ? " top " : " bottom ") << got[0] << "," << got[1]
                          << "," << got[2] << " for " << int(want.r) << "," << int(want.g) << "," << int(want.b);
            ++wrong;
          }
        }
      }
  }
}

// A frame of blocks of a colour each, whose shape shows in the image.
pc::Frame Blocks(int width, int height) {
  pc::Frame f;
  f.text = false;
  f.width = width;
  f.height = height;
  for (int i = 0; i < 12; ++i)
    f.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(40 + i * 18), static_cast<std::uint8_t>(250 - i * 9),
                                              static_cast<std::uint8_t>(i % 3 * 100 + 20)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) f.pixels.push_back(static_cast<std::uint8_t>(x * 4 / width + 4 * (y * 3 / height)));
  return f;
}

std::uint8_t ThroughPercent(std::uint8_t v) { return static_cast<std::uint8_t>(((v * 100u + 127) / 255 * 255 + 50) / 100); }

TEST(TerminalColours, ASixelImageFillsTheTerminalInTheMonitorsShapeOnBlack) {
  struct Case {
    int frame_w, frame_h;
    int rows, columns;
    int pixels_w, pixels_h;  // as the terminal reports them; 0: it does not
    int cell_w, cell_h;      // likewise
    int image_w, image_h;    // the terminal but its last row
    int left, top, w, h;     // where the picture lies in it
  } cases[] = {
      {640, 480, 50, 160, 1280, 800, 0, 0, 1280, 784, 117, 0, 1045, 784},
      {320, 200, 25, 80, 0, 0, 0, 0, 640, 384, 64, 0, 512, 384},  // 8 x 16 pixel cells taken
      {720, 348, 40, 100, 900, 800, 0, 0, 900, 780, 0, 52, 900, 675},
      {1024, 768, 24, 80, 640, 384, 0, 0, 640, 368, 74, 0, 491, 368},
      {320, 200, 25, 80, 0, 0, 10, 20, 800, 480, 80, 0, 640, 480},         // the cells' size times the cells
      {640, 480, 25, 80, 1000, 500, 10, 20, 1000, 480, 180, 0, 640, 480},  // the text area before the cells
      {640, 480, 25, 80, 20000, 300, 0, 0, 8192, 288, 3904, 0, 384, 288},  // no side beyond 8192
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frame_w << "x" << c.frame_h << " in " << c.pixels_w << "x" << c.pixels_h);
    const pc::Frame frame = Blocks(c.frame_w, c.frame_h);
    TtyRenderer renderer(ColourDepth::kTrueColour);
    renderer.set_sixel(true);
    renderer.SetTerminalSize(c.rows, c.columns);
    renderer.SetTerminalPixels(c.pixels_w, c.pixels_h);
    renderer.SetCellPixels(c.cell_w, c.cell_h);
    AnsiScreen term(c.rows, c.columns);
    std::string out;
    renderer.Reset(out);
    renderer.Render(frame, out);
    term.Feed(out);
    ASSERT_EQ(term.faults, 0);
    ASSERT_EQ(term.images.size(), 1u);
    EXPECT_EQ(term.images[0].row, 0);
    EXPECT_EQ(term.images[0].column, 0);
    const testing::SixelImage& image = term.images[0].image;
    EXPECT_EQ(image.aspect_num, image.aspect_den) << "square pixels";
    ASSERT_EQ(image.width, c.image_w);
    ASSERT_EQ(image.height, c.image_h);
    // The picture where it belongs, each pixel from its place in the frame
    // (or a neighbour's at the edge of a block), black all round.
    int wrong = 0;
    for (int y = 0; y < image.height && wrong < 5; ++y)
      for (int x = 0; x < image.width && wrong < 5; ++x) {
        const testing::SixelPixel& got = image.At(x, y);
        bool right = false;
        if (x < c.left || x >= c.left + c.w || y < c.top || y >= c.top + c.h) {
          right = got == testing::SixelPixel{true, 0, 0, 0};
        } else {
          for (int dy = 0; dy <= 1 && !right; ++dy)
            for (int dx = 0; dx <= 1 && !right; ++dx) {
              const int fx = std::min((x - c.left + dx) * c.frame_w / c.w, c.frame_w - 1);
              const int fy = std::min((y - c.top + dy) * c.frame_h / c.h, c.frame_h - 1);
              const pc::Rgb k = frame.PixelRgb(fx, fy);
              right = got == testing::SixelPixel{true, ThroughPercent(k.r), ThroughPercent(k.g), ThroughPercent(k.b)};
            }
        }
        if (!right) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(got.r) << "," << int(got.g) << ","
                        << int(got.b);
          ++wrong;
        }
      }
  }
}

// The size in pixels often comes after the first picture (the terminal's
// answer to a query): the picture is drawn again at the new size, over a
// cleared terminal, since the old image may reach beyond the new one.
TEST(TerminalColours, ASixelImageFollowsANewSizeInPixels) {
  const pc::Frame frame = Blocks(320, 200);
  TtyRenderer renderer(ColourDepth::kTrueColour);
  renderer.set_sixel(true);
  renderer.SetTerminalSize(25, 80);
  AnsiScreen term(25, 80);
  std::string out;
  renderer.Reset(out);
  renderer.Render(frame, out);
  EXPECT_FALSE(renderer.SetTerminalPixels(0, 0)) << "no change";
  EXPECT_TRUE(renderer.SetCellPixels(6, 12));
  EXPECT_FALSE(renderer.SetCellPixels(6, 12));
  renderer.Render(frame, out);
  term.Feed(out);
  ASSERT_EQ(term.faults, 0);
  ASSERT_EQ(term.images.size(), 1u) << "the first image was cleared";
  EXPECT_EQ(term.images[0].image.width, 480);
  EXPECT_EQ(term.images[0].image.height, 288);
}

}  // namespace
}  // namespace host
