// The terminal's text screen is the same on every card: VANTO on each of
// the machine's cards, the host's coloured page and the status line, drawn
// by the terminal frontend and read back by an independent terminal.  The
// colour cards show one screen; the monochrome ones another, in the
// monochrome attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi_screen.h"
#include "host/frontend/tty_renderer.h"
#include "pc/keyboard.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

using host::testing::AnsiCell;
using host::testing::AnsiScreen;

// A host page with colours, bold, blink, reverse and line characters (with
// the 7-bit mask off, so that they arrive whole).
constexpr char kPage[] =
    "\x1b[2J\x1b[H\x1b[1;33;44m Main menu \x1b[0m\r\n"
    "\x1b[31mred \x1b[32mgreen \x1b[1;36mbright cyan \x1b[5mblinking\x1b[0m\r\n"
    "\x1b[7m reverse \x1b[0m \xc9\xcd\xcd\xbb \xb3\xb0\xb1\xb2\xdb\r\n"
    "\x1b[10;20HAddressed \x1b[4munderlined\x1b[0m";

std::vector<AnsiCell> ScreenOn(pc::VideoCard card) {
  HarnessOptions options;
  options.machine.video = {card};
  VantoHarness h(options);
  h.Start();
  h.Key(pc::key::Alt('m'));  // the 7-bit mask off
  h.HostSends(kPage);
  EXPECT_TRUE(h.RunUntilIdle());
  host::TtyRenderer renderer{host::ColourDepth::kAnsi16};
  renderer.SetTerminalSize(25, 80);
  std::string out;
  renderer.Reset(out);
  renderer.Render(h.Screen(), out);
  AnsiScreen term;
  term.Feed(out);
  EXPECT_EQ(term.faults, 0);
  std::vector<AnsiCell> cells;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) cells.push_back(term.At(r, c));
  // The status line's clock (its last eight columns) tells the time of
  // day, which moves on from one run to the next.
  for (int c = 72; c < 80; ++c) cells[static_cast<std::size_t>(24 * 80 + c)].glyph = U'.';
  return cells;
}

std::string Text(const std::vector<AnsiCell>& cells, int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) {
    const char32_t g = cells[static_cast<std::size_t>(row * 80 + c)].glyph;
    s += g < 0x80 ? static_cast<char>(g) : '#';
  }
  return s;
}

TEST(TextOnEveryCard, TheColourCardsShowOneScreenAndTheMonochromeOnesAnother) {
  const std::vector<AnsiCell> vga = ScreenOn(pc::VideoCard::kVga);
  ASSERT_NE(Text(vga, 0).find("Main menu"), std::string::npos) << Text(vga, 0);
  ASSERT_NE(Text(vga, 24).find("for Menu"), std::string::npos) << Text(vga, 24);
  for (pc::VideoCard card : {pc::VideoCard::kCga, pc::VideoCard::kMcga, pc::VideoCard::kEga,
                             pc::VideoCard::kEga64}) {
    EXPECT_TRUE(ScreenOn(card) == vga) << "card " << static_cast<int>(card);
  }

  const std::vector<AnsiCell> mda = ScreenOn(pc::VideoCard::kMda);
  EXPECT_EQ(Text(mda, 0), Text(vga, 0));
  EXPECT_EQ(Text(mda, 2), Text(vga, 2));
  EXPECT_FALSE(mda == vga) << "a monochrome card shows no colours";
  for (pc::VideoCard card : {pc::VideoCard::kEgaMono, pc::VideoCard::kHercules,
                             pc::VideoCard::kHerculesPlus, pc::VideoCard::kInColor}) {
    const std::vector<AnsiCell> other = ScreenOn(card);
    for (std::size_t i = 0; i < other.size(); ++i)
      if (!(other[i] == mda[i])) {
        ADD_FAILURE() << "card " << static_cast<int>(card) << " row " << i / 80 + 1 << " column "
                      << i % 80 + 1 << ": glyph " << static_cast<int>(other[i].glyph) << " colours "
                      << other[i].fg << "/" << other[i].bg << " blink " << other[i].blink
                      << " underline " << other[i].underline << ", on an MDA glyph "
                      << static_cast<int>(mda[i].glyph) << " colours " << mda[i].fg << "/" << mda[i].bg
                      << " blink " << mda[i].blink << " underline " << mda[i].underline;
        break;
      }
  }
}

}  // namespace
}  // namespace vanto::test
