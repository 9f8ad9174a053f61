// Text colours: ESC [ ... m, the console attribute and the blank-line
// attribute of the erase operations.
#include <gtest/gtest.h>

#include "term_test_support.h"

namespace vanto::test {
namespace {

struct Rendition {
  const char* name;
  std::string sequences;  // the parameter texts, each sent as ESC [ text m
  std::uint8_t text, back;
  std::uint8_t attr;  // of a character drawn afterwards
};

class Renditions : public ::testing::TestWithParam<Rendition> {};

TEST_P(Renditions, GiveColoursAndAttribute) {
  const Rendition& r = GetParam();
  VantoHarness h;
  h.Start();
  std::string bytes;
  std::string_view rest = r.sequences;
  for (;;) {
    const std::size_t bar = rest.find('|');
    bytes += std::string(1, kEsc) + "[" + std::string(rest.substr(0, bar)) + "m";
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  Receive(h, bytes + "X");
  EXPECT_EQ(h.app->emulator->textColour, r.text);
  EXPECT_EQ(h.app->emulator->backColour, r.back);
  EXPECT_EQ(h.AttrAt(1, 1), r.attr);
  EXPECT_EQ(h.CharAt(1, 1), 'X');
}

// Several sequences in one case are separated by '|'.
INSTANTIATE_TEST_SUITE_P(
    Table, Renditions,
    ::testing::Values(
        Rendition{"ResetWithoutParameter", "1;5;33;44|", 7, 0, 0x07},
        Rendition{"ResetWithZero", "1;5;33;44|0", 7, 0, 0x07},
        Rendition{"BoldThenColour", "1;31", 12, 0, 0x0C},
        Rendition{"ColourThenBold", "31;1", 12, 0, 0x0C},
        Rendition{"ZeroAfterAColourOnlyDropsBrightness", "1;33|0;44", 6, 1, 0x16},
        Rendition{"ZeroAndAColourKeepTheColour", "0;31", 4, 0, 0x04},
        Rendition{"ColourDropsBoldAndBlink", "1;5|32", 2, 0, 0x02},
        Rendition{"Reverse", "7", 0, 7, 0x70},
        Rendition{"ReverseKeepsOnlyLowColourBits", "1;45|7", 5, 7, 0x75},
        Rendition{"BlinkingGreen", "5;32", 18, 0, 0x82},
        Rendition{"BlinkTwiceStaysBlinking", "5|5", 23, 0, 0x87},
        Rendition{"Dim", "1;36|2", 3, 0, 0x03},
        Rendition{"Invisible", "44;8", 1, 1, 0x11},
        Rendition{"EmptyPieceCountsAsOne", ";31", 12, 0, 0x0C},
        Rendition{"InvalidPieceCountsAsOne", "?;32", 10, 0, 0x0A},
        Rendition{"BrightWhiteBlinkingOnBlack", "40;37;1;5", 31, 0, 0x8F},
        Rendition{"UnsupportedCodesIgnored", "4;39;49;3;6;9;29;38;48;-1;99", 7, 0, 0x07},
        Rendition{"AtMostNineValues", "1;1;1;1;1;1;1;1;1;31", 15, 0, 0x0F},
        Rendition{"NinthValueStillCounts", "1;1;1;1;1;1;1;1;34", 9, 0, 0x09}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Renditions, ResetGivesSevenOnZeroNotTheConfiguredColours) {
  VantoHarness h;
  h.Start();
  h.app->emulator->SetColours(14, 1);
  Receive(h, "a\x1b[mb");
  EXPECT_EQ(h.AttrAt(1, 1), 0x1E);
  EXPECT_EQ(h.AttrAt(1, 2), 0x07);
}

TEST(Renditions, ErasedLinesTakeTheColoursWithoutBlink) {
  VantoHarness h;
  h.Start();
  Receive(h, NumberedRows(3) + "\x1b[2;3H\x1b[5;33;44m\x1b[2J");
  // The cursor's own line is cleared in the console attribute, blink and
  // all; the lines below in the blank-line attribute.
  EXPECT_EQ(h.AttrAt(2, 3), 0x96);
  EXPECT_EQ(h.AttrAt(2, 80), 0x96);
  EXPECT_EQ(h.AttrAt(3, 1), 0x16);
  EXPECT_EQ(h.AttrAt(24, 80), 0x16);
  EXPECT_EQ(h.AttrAt(2, 1), 0x07);  // before the cursor: untouched
  Receive(h, "\x1b[1J");
  EXPECT_EQ(h.AttrAt(1, 80), 0x16);
  EXPECT_EQ(h.AttrAt(2, 3), 0x16);
  EXPECT_EQ(h.AttrAt(2, 4), 0x96);
}

}  // namespace
}  // namespace vanto::test
