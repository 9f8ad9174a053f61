/*
 * Checks the screen kit against a simulated machine: text, attributes and cursor are driven
 * through the kit, then read back from the screen or from the BIOS data area. Cursor positions are
 * 1-based and relative to the current window, while direct reads and writes use whole-screen rows
 * and columns. Each test starts with a fresh world, machine and kit, so windows and attributes
 * don't carry over.
 */
#include "pc/kit/screen_kit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pc/machine.h"
#include "pc/sim/sim_world.h"

namespace pc {
namespace {

class ScreenKitTest : public ::testing::Test {
 protected:
  ScreenKitTest() : machine_(world_.clock(), world_, MachineConfig{}), kit_(machine_) {
    world_.Attach(machine_);
  }
  std::string Row(int row) { return kit_.ReadAt(row, 1, 80); }
  // Declaration order matters: machine_ is built from world_ and its clock, and kit_ from
  // machine_.
  SimWorld world_;
  Machine machine_;
  ScreenKit kit_;
};

TEST_F(ScreenKitTest, TeletypeWrapsAtTheWindowEdgeAndScrollsOnlyTheWindow) {
  kit_.WriteAt("status", 25, 1, 0x1F);
  kit_.SetWindow(1, 1, 80, 24);
  kit_.SetTextAttr(0x07);
  kit_.ClearWindow();
  kit_.Write("first\r\n");
  // "first" leaves the cursor on row 2, 22 more line feeds bring it to row 24, and the 23rd
  // scrolls once.
  for (int i = 0; i < 23; ++i) kit_.Write("x\r\n");
  // 24 lines written: "first" scrolled off the top, the status row kept.
  EXPECT_EQ(Row(1).substr(0, 2), "x ");
  EXPECT_EQ(Row(25).substr(0, 6), "status");
  kit_.Write(std::string(80, 'w'));
  EXPECT_EQ(kit_.CursorColumn(), 1);  // the 80th character wraps at once
  EXPECT_EQ(kit_.CursorRow(), 24);
  // The wrap after column 80 of the bottom row scrolled the full line up to row 23.
  EXPECT_EQ(Row(23), std::string(80, 'w'));
  // Backspace only moves the cursor: "c" replaces "a" and "b" stays.
  kit_.Write("ab\b\bc");
  EXPECT_EQ(Row(24).substr(0, 2), "cb");
}

TEST_F(ScreenKitTest, MoveCursorRefusesPositionsOutsideTheWindow) {
  kit_.SetWindow(10, 5, 30, 10);
  // Columns 10 to 30 and rows 5 to 10 make 21 by 6 cells, so this is the last valid corner.
  EXPECT_TRUE(kit_.MoveCursor(21, 6));
  EXPECT_FALSE(kit_.MoveCursor(22, 6));
  EXPECT_FALSE(kit_.MoveCursor(1, 7));
  EXPECT_FALSE(kit_.MoveCursor(0, 1));
  EXPECT_EQ(kit_.CursorColumn(), 21);
  EXPECT_EQ(kit_.CursorRow(), 6);
  const std::uint16_t position = machine_.memory().Read16(bda::kCursorPos);
  EXPECT_EQ(position >> 8, 9);     // screen row 10, 0-based
  EXPECT_EQ(position & 0xFF, 29);
}

TEST_F(ScreenKitTest, TheCardsCursorFollowsARunOfCharactersBeforeAnyoneLooks) {
  kit_.SetWindow(1, 1, 80, 24);
  // Reads the BIOS data area directly, so the check itself makes no kit call that could update the
  // cursor.
  const auto card = [&] { return machine_.memory().Read16(bda::kCursorPos); };
  // Each way of looking: a wait, a BIOS call, the world's next turn.
  struct Case {
    const char* what;
    std::function<void()> look;
  } cases[] = {
      {"a wait", [&] { machine_.Delay(1); }},
      {"the BIOS", [&] { EXPECT_EQ(kit_.SaveCursor().column, 4); }},
      {"the world's turn", [&] {
         for (int i = 0; i < 2000; ++i) machine_.KeyWaiting();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit_.MoveCursor(1, 1);
    for (char ch : std::string("abc")) kit_.Write(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(kit_.CursorColumn(), 4);
    c.look();
    EXPECT_EQ(card(), 0x0003) << "row 0, column 3";
  }
}

TEST_F(ScreenKitTest, SavedRectanglesComeBackExactly) {
  kit_.WriteAt("0123456789", 3, 5, 0x1E);
  HeapBlock saved;
  // Left, top, right, bottom, all inclusive: columns 5 to 12 of the text get cleared, 13 and 14
  // lie outside.
  const Rect r{4, 2, 12, 4};
  ASSERT_TRUE(kit_.SaveRect(r, saved));
  EXPECT_EQ(saved.size(), ScreenKit::RectBytes(r));
  kit_.SetWindow(r);
  kit_.ClearWindow();
  EXPECT_EQ(kit_.ReadAt(3, 5, 3), "   ");
  kit_.RestoreRect(r, saved.as<std::uint8_t>());
  EXPECT_EQ(kit_.ReadAt(3, 5, 10), "0123456789");
  EXPECT_EQ(kit_.AttrAt(3, 12), 0x1E);
  // With no heap budget left the save must report failure.
  machine_.heap().set_budget(0);
  HeapBlock none;
  EXPECT_FALSE(kit_.SaveRect(r, none));
}

TEST_F(ScreenKitTest, EditLineEditsInPlaceAndEscKeepsTheStart) {
  auto run = [&](std::initializer_list<std::uint16_t> keys, std::string_view initial) {
    // Keys are queued before the call, so each list must end with Enter or Esc to finish the edit.
    for (std::uint16_t k : keys) machine_.keyboard().Push(k);
    return kit_.EditLine("Name: ", 25, 1, 10, 0x1F, 0x1F, 0x07, initial);
  };
  auto r = run({key::kHome, key::kDel, key::Char('X'), key::kEnd, key::Char('!'), key::kEnter}, "abc");
  EXPECT_FALSE(r.escaped);
  EXPECT_EQ(r.text, "Xbc!");
  EXPECT_EQ(kit_.ReadAt(25, 1, 10), "Name: Xbc!");
  r = run({key::Char('z'), key::kEsc}, "keep");
  EXPECT_TRUE(r.escaped);
  EXPECT_EQ(r.text, "keep");
  // The field holds at most its length; Ins switches to overwriting.
  r = run({key::Char('1'), key::Char('2'), key::Char('3'), key::kHome, key::kIns, key::Char('x'),
           key::kEnter},
          "abcdefgh");
  EXPECT_EQ(r.text, "xbcdefgh12");
}

TEST(TextHelpers, CentreAndPad) {
  EXPECT_EQ(Center("ab", 6), "  ab  ");
  // An odd spare space goes to the right.
  EXPECT_EQ(Center("abc", 6), " abc  ");
  EXPECT_EQ(Center("toolong", 3), "toolong");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  EXPECT_EQ(PadLeft("ab", 4), "  ab");
}

}  // namespace
}  // namespace pc
