// The file pick list as the viewer shows it: five columns on rows 2 to 21,
// the marker, paging, tags, the settings toggles, the path prompt.
#include <gtest/gtest.h>

#include "core/app.h"
#include "image/pick_list.h"
#include "image/pictures.h"
#include "image/viewer.h"
#include "pc/keyboard.h"
#include "viewer_fixture.h"

namespace vanto::test {
namespace {

namespace key = pc::key;

// Zero padding makes the order of the names the order of the numbers, and makes each name up to
// 999 eight characters long, which the cell widths checked below rely on.
std::string Numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.GIF", i);
  return name;
}

TEST(PickListMask, AddsABackslashOnlyWhereItIsNeeded) {
  // A backslash here would turn the current directory of drive C into its root; the same goes for
  // the empty path below.
  EXPECT_EQ(PickList::SearchMask("C:", "GIF"), "C:*.GIF");
  EXPECT_EQ(PickList::SearchMask("", "GIF"), "*.GIF");
  EXPECT_EQ(PickList::SearchMask("C:\\PICS", "RLE"), "C:\\PICS\\*.RLE");
  EXPECT_EQ(PickList::SearchMask("C:\\", "RLM"), "C:\\*.RLM");
}

TEST(PickListColours, TaggedEntriesSwapForegroundAndBackground) {
  // Background 1 becomes the foreground. Foreground Fh loses its top bit, which would mean blink
  // in a background, and becomes 7: together 71h.
  EXPECT_EQ(PickList::TagColour(0x1F), 0x71);
  EXPECT_EQ(PickList::TagColour(0x70), 0x07);
  EXPECT_EQ(PickList::TagColour(0x06), 0x60);
  EXPECT_EQ(PickList::TagColour(0x8E), 0x68);  // blink becomes intensity; intensity is dropped
}

using PickListTest = ViewerTest;

TEST_F(PickListTest, ScansGifThenRleThenRlmSkippingFoldersAndShowingAliases) {
  // The files are added out of listing order, so the order checked below must come from the scan
  // itself.
  AddFile("b.gif", "GIF87a");
  AddFile("a.rle", "#%\x07");
  AddFile("c.rlm", "#%\x07");
  AddFile("A Long Picture Name.gif", "GIF87a");
  AddFile("dir.gif/inside.gif", "GIF87a");
  AddFile("notes.txt", "x");
  StartViewer();
  // In the order of the host names.
  EXPECT_EQ(CellAt(2, 1).name, "ALONGP~1.GIF");
  EXPECT_EQ(CellAt(3, 1).name, "B.GIF");
  EXPECT_EQ(CellAt(4, 1).name, "A.RLE");
  EXPECT_EQ(CellAt(5, 1).name, "C.RLM");
  EXPECT_EQ(CellAt(6, 1).name, "");
  // The folder matches the GIF mask by name but is not counted, nor is the picture inside it or
  // the text file.
  EXPECT_EQ(h->app->pictures->pickList->fileCount(), 4);
}

TEST_F(PickListTest, SevenFilesFillTheFirstColumn) {
  AddNumberedFiles(7);
  StartViewer();
  // Entry i sits on row i + 1 because the list starts on row 2. A cell is 15 wide: a blank, eight
  // characters of name and six blanks. Checking the colour in column 15 shows that the bar reaches
  // the cell's end.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(h->Row(i + 1).substr(0, 15), " " + Numbered(i) + "      ") << i;
    EXPECT_EQ(h->AttrAt(i + 1, 15), i == 1 ? kBarAttr : kListAttr) << i;
  }
  // Rows 2 to 8 hold the seven files in column 1, so the empty cells start at column 16 there and
  // at column 1 further down.
  for (int row = 2; row <= 21; ++row)
    for (int column = row <= 8 ? 16 : 1; column <= 61; column += 15)
      EXPECT_EQ(CellAt(row, column).name, "") << row << "," << column;
  EXPECT_EQ(h->AttrAt(9, 1), kListAttr);
  EXPECT_EQ(Marker(), (Cell{2, 1, "F001.GIF"}));

  // A full step right is 20 entries, from F001 to F021; with seven files it stops at F007.
  Press(key::kRight);  // not past the last entry, still in column 1
  EXPECT_EQ(Marker(), (Cell{8, 1, "F007.GIF"}));
  EXPECT_EQ(h->AttrAt(2, 1), kListAttr);
  Press(key::kLeft);  // nothing in column 1
  EXPECT_EQ(Marker(), (Cell{8, 1, "F007.GIF"}));
}

TEST_F(PickListTest, PagesOf100EntriesOverlapByOne) {
  AddNumberedFiles(150);
  StartViewer();
  EXPECT_EQ(CellAt(21, 61).name, "F100.GIF");
  EXPECT_EQ(CellAt(2, 16).name, "F021.GIF");
  // 99 steps down: the bottom-right cell.
  std::vector<std::uint16_t> keys(19, key::kPgDn);
  // PgDn moves five entries, so 19 of them and four single steps make 19 * 5 + 4 = 99.
  keys.insert(keys.end(), 4, key::kDown);
  Press(keys);
  EXPECT_EQ(Marker(), (Cell{21, 61, "F100.GIF"}));

  // The new page starts with the entry the old one ended on, so F100 appears on both and the
  // marker stays on it.
  Press(key::kDown);
  EXPECT_EQ(Marker(), (Cell{2, 1, "F100.GIF"}));
  EXPECT_EQ(CellAt(3, 1).name, "F101.GIF");
  // F150 is 50 entries after F100: two full columns of 20, then ten rows down from row 2.
  EXPECT_EQ(CellAt(12, 31).name, "F150.GIF");
  EXPECT_EQ(CellAt(13, 31).name, "");
  Press(key::kDown);
  EXPECT_EQ(Marker(), (Cell{3, 1, "F101.GIF"}));
  Press(key::kUp);
  Press(key::kUp);  // top-left: back a page, the marker on the same entry
  EXPECT_EQ(CellAt(2, 1).name, "F001.GIF");
  EXPECT_EQ(Marker(), (Cell{21, 61, "F100.GIF"}));

  // The last page is filled from its end: 150 - 100 + 1 makes F051 its first entry.
  Press(key::kEnd);  // the page ends on the last entry
  EXPECT_EQ(CellAt(2, 1).name, "F051.GIF");
  EXPECT_EQ(Marker(), (Cell{21, 61, "F150.GIF"}));
  Press({key::kUp, key::kUp, key::kUp, key::kPgDn});  // three left: PgDn moves three
  EXPECT_EQ(Marker(), (Cell{21, 61, "F150.GIF"}));
  Press(key::kPgUp);
  EXPECT_EQ(Marker(), (Cell{16, 61, "F145.GIF"}));
  // One column is 20 entries, so F145 goes to F125 on the same row.
  Press(key::kLeft);
  EXPECT_EQ(Marker(), (Cell{16, 46, "F125.GIF"}));
  Press(key::kRight);
  EXPECT_EQ(Marker(), (Cell{16, 61, "F145.GIF"}));
  Press(key::kHome);
  EXPECT_EQ(Marker(), (Cell{2, 1, "F001.GIF"}));
  Press(key::kUp);  // the first page: nothing
  EXPECT_EQ(Marker(), (Cell{2, 1, "F001.GIF"}));
}

TEST_F(PickListTest, ControlKeysMoveLikeTheirCursorKeys) {
  struct Case {
    std::uint16_t plain, control;
  };
  // Key codes hold the scan code in the high byte and the character in the low one: 2D18h is the X
  // key giving 18h, Ctrl-X.
  const Case cases[] = {
      {key::kDown, 0x2D18}, {key::kUp, 0x1205},   {key::kRight, 0x2004}, {key::kLeft, 0x1F13},
      {key::kPgDn, 0x2E03}, {key::kPgUp, 0x1312}, {key::kHome, 0x1117},  {key::kEnd, 0x4F00},
  };
  AddNumberedFiles(150);
  StartViewer();
  // From the middle of the first page, each pair from the same place.
  const std::vector<std::uint16_t> toMiddle = {key::kRight, key::kRight, key::kPgDn};
  for (const Case& c : cases) {
    // Two columns and five rows on from F001 is F046, where every one of these keys has somewhere
    // to go. On F001 itself, Up or Left would do nothing, and a control key that was ignored would
    // still pass.
    Press(key::kHome);
    Press(toMiddle);
    Press(c.plain);
    const std::optional<Cell> plain = Marker();
    Press(key::kHome);
    Press(toMiddle);
    Press(c.control);
    EXPECT_EQ(Marker(), plain) << std::hex << c.control;
  }
}

TEST_F(PickListTest, SpaceTagsInTheSwappedColoursAndAltUUntags) {
  AddNumberedFiles(3);
  StartViewer();
  Press(key::Char(' '));
  // Space has moved the marker on, so the tagged cell shows the list's colours swapped, not the
  // bar's.
  EXPECT_EQ(h->AttrAt(2, 1), PickList::TagColour(kListAttr));
  EXPECT_EQ(Marker(), (Cell{3, 1, "F002.GIF"}));
  Press({key::kDown, key::Char(' ')});  // on the last entry: tagged, not moved
  EXPECT_EQ(Marker(), (Cell{4, 1, "F003.GIF"}));
  // Here the marker stays on the tagged entry, so it is the bar's colours that are swapped.
  EXPECT_EQ(h->AttrAt(4, 1), PickList::TagColour(kBarAttr));
  const PickList& list = *h->app->pictures->pickList;
  EXPECT_TRUE(list.first()->tagged);
  EXPECT_FALSE(list.first()->next->tagged);
  EXPECT_TRUE(list.last()->tagged);

  Press(key::Alt('u'));
  // Alt-U also takes the marker back to the first entry.
  EXPECT_EQ(Marker(), (Cell{2, 1, "F001.GIF"}));
  EXPECT_EQ(h->AttrAt(4, 1), kListAttr);
  EXPECT_FALSE(list.first()->tagged || list.last()->tagged);
  Press({key::Char(' '), key::F(1)});  // F1 untags as well
  EXPECT_FALSE(list.first()->tagged);
}

TEST_F(PickListTest, AltABAndNToggleTheSettingsLine) {
  AddNumberedFiles(1);
  StartViewer();
  EXPECT_EQ(Status(), "BandedIL=Off         AutoSize=Off     Sound=On");
  // The value after "Sound=" starts at index 44: 12 + 9 + 12 + 5 + 6 characters come before it.
  EXPECT_EQ(h->Row(22).substr(44, 3), "On ");
  Press({key::Alt('b'), key::Alt('a'), key::Alt('n')});
  EXPECT_EQ(Status(), "BandedIL=On          AutoSize=On      Sound=Off");
  EXPECT_EQ(h->AttrAt(22, 1), kListAttr);
  // The toggle must reach the settings themselves and not just the line on the screen.
  EXPECT_TRUE(h->app->settings.bandedIL);
}

TEST_F(PickListTest, HelpScreenAndBackWithAnyKey) {
  AddNumberedFiles(1);
  StartViewer();
  // Kept to show that leaving help restores the whole list. The second round of the loop also
  // starts from that restored screen.
  const std::string before = Rows();
  for (std::uint16_t help : {key::Alt('h'), key::Char('?')}) {
    Press(help);
    EXPECT_EQ(h->RowText(3), "VANTO will display both GIF and RLE files (including in \"slides\" mode) on all");
    EXPECT_EQ(h->RowText(18), "   [Alt-H]/[?]    This screen");
    EXPECT_NE(h->Row(24).find("Press any key:"), std::string::npos);
    EXPECT_EQ(h->AttrAt(24, 40), 0x1F);
    EXPECT_EQ(h->AttrAt(3, 1), 0x07);
    Press(key::Char('x'));
    EXPECT_EQ(Rows(), before);
  }
}

TEST_F(PickListTest, EnterAndCtrlMChooseTheMarkedFile) {
  AddFile("a.rle", "#%\x07");
  AddFile("b.rle", "#%\x07");
  StartViewer();
  Press(key::kDown);
  Press(0x320D);  // Ctrl-M: B.RLE shown (a picture), a key, back to the list
  EXPECT_EQ(h->app->pictures->viewer->fileName, "B.RLE");
  Press(key::kEsc);
  // The marker is back on the first entry by now, so this Enter shows A.RLE and the next Esc
  // returns from it.
  Press(key::kEnter);
  Press(key::kEsc);
  EXPECT_EQ(Marker(), (Cell{2, 1, "A.RLE"}));  // tags and marker start afresh
  Press(key::Alt('x'));
  ASSERT_TRUE(h->RunUntilExit());
  EXPECT_EQ(h->exit_code(), 0);
}

TEST_F(PickListTest, PathPromptRescansAndKeepsTheRule) {
  AddNumberedFiles(2);
  AddFile("PICS/x.gif", "GIF87a");
  StartViewer();
  Press(key::Alt('p'));
  EXPECT_NE(h->Row(24).find("New GIF Files path: "), std::string::npos);
  EXPECT_EQ(h->AttrAt(24, 1), kBarAttr);
  h->TypeText("C:\\PICS\\\r");
  ASSERT_TRUE(h->RunUntilIdle());
  // The backslash typed at the end is dropped from a folder's path.
  EXPECT_EQ(h->app->settings.gifPath, "C:\\PICS");
  EXPECT_EQ(CellAt(2, 1).name, "X.GIF");
  EXPECT_EQ(CellAt(3, 1).name, "");
  EXPECT_NE(h->Row(24).find("While image is displayed"), std::string::npos);

  Press(key::Alt('p'));
  Press(key::Char(25));  // Ctrl-Y empties the field
  h->TypeText("C:\\\r");
  ASSERT_TRUE(h->RunUntilIdle());
  // A root keeps its backslash, since "C:" alone would mean the drive's current directory.
  EXPECT_EQ(h->app->settings.gifPath, "C:\\");
  EXPECT_EQ(CellAt(2, 1).name, "F001.GIF");

  Press({key::Alt('p'), key::Char('Z'), key::kEsc});
  EXPECT_EQ(h->app->settings.gifPath, "C:\\");
}

TEST_F(PickListTest, AScanThatRunsOutOfMemoryIsAnErrorScanningTheDirectory) {
  AddNumberedFiles(2);
  // In a folder of their own, these stay out of the scan at the start, which must succeed with the
  // two files above.
  for (int i = 1; i <= 40; ++i) AddFile("MANY/F" + std::to_string(i) + ".GIF", "GIF87a");
  StartViewer();
  // Room for the two entries given back and ten more.
  pc::Heap& heap = h->machine->heap();
  // Set after the start, so that it limits the rescan alone: twelve entries fit, and the folder
  // has forty.
  heap.set_budget(heap.used() + 10 * sizeof(PickEntry));
  Press({key::Alt('p'), key::Char(25)});
  h->TypeText("MANY\r");
  ASSERT_TRUE(h->RunUntilScreenShows("Error scanning directory"));
  ASSERT_TRUE(h->RunUntilExit());
  EXPECT_EQ(h->exit_code(), 0);
}

TEST_F(PickListTest, AfterAPathWithNoPicturesNothingIsMarkedAndEnterEndsTheViewer) {
  AddNumberedFiles(2);
  // The text file makes the folder exist while matching none of the three masks.
  AddFile("EMPTY/readme.txt", "x");
  StartViewer();
  Press(key::Alt('p'));
  Press(key::Char(25));
  h->TypeText("EMPTY\r");
  ASSERT_TRUE(h->RunUntilIdle());
  EXPECT_EQ(CellAt(2, 1).name, "");
  EXPECT_EQ(Marker(), std::nullopt);
  // Tagging and moving must cope with a list that has no first or last entry.
  Press({key::Char(' '), key::kDown, key::kEnd, key::kRight, key::kHome, key::kPgUp});
  EXPECT_EQ(Marker(), std::nullopt);
  h->Key(key::kEnter);
  // The message has to be looked for before waiting for the exit, while the program is still
  // running.
  ASSERT_TRUE(h->RunUntilScreenShows(" No files! "));
  ASSERT_TRUE(h->RunUntilExit());
}

}  // namespace
}  // namespace vanto::test
