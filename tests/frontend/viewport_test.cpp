#include "host/frontend/viewport.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Where a screen cell lands, "r,c" in the terminal, or "-" when not shown.
std::string At(const Viewport& v, int row, int column) {
  int r = 0, c = 0;
  if (!v.Place(row, column, r, c)) return "-";
  return std::to_string(r) + "," + std::to_string(c);
}

TEST(Viewport, SizesOfTerminal) {
  struct Case {
    const char* what;
    int term_rows, term_columns, rows, columns, cursor_row, cursor_column;
    const char* first;   // screen cell 0,0
    const char* status;  // the last row's first cell
    const char* cursor;
    int notice_row;
  };
  const Case cases[] = {
      {"unknown size: all of it from the corner", 0, 0, 25, 80, 3, 4, "0,0", "24,0", "3,4", -1},
      {"the same size", 25, 80, 25, 80, 3, 4, "0,0", "24,0", "3,4", -1},
      {"one spare row: the notice goes there", 26, 80, 25, 80, 3, 4, "0,0", "24,0", "3,4", 25},
      {"larger: in the middle, framed", 31, 100, 25, 80, 0, 0, "3,10", "27,10", "3,10", 29},
      {"one row short, cursor at the top", 24, 80, 25, 80, 0, 0, "0,0", "23,0", "0,0", -1},
      {"one row short, cursor low", 24, 80, 25, 80, 23, 0, "-", "23,0", "22,0", -1},
      {"narrower: columns follow the cursor", 25, 60, 25, 80, 0, 79, "-", "-", "0,59", -1},
      {"a 40-column mode in a short terminal", 24, 80, 25, 40, 10, 5, "0,20", "23,20", "10,25", -1},
      {"a single row shows the cursor's", 1, 80, 25, 80, 12, 3, "-", "-", "0,3", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Viewport v;
    v.SetTerminal(c.term_rows, c.term_columns);
    v.Follow(c.rows, c.columns, c.cursor_row, c.cursor_column, true);
    EXPECT_EQ(At(v, 0, 0), c.first);
    EXPECT_EQ(At(v, c.rows - 1, 0), c.status);
    EXPECT_EQ(At(v, c.cursor_row, c.cursor_column), c.cursor);
    EXPECT_EQ(v.notice_row(), c.notice_row);
  }
}

TEST(Viewport, FollowsTheCursorAsLittleAsKeepsItInView) {
  Viewport v;
  v.SetTerminal(20, 80);
  EXPECT_TRUE(v.Follow(25, 80, 0, 0, true));   // the first view is news
  EXPECT_FALSE(v.Follow(25, 80, 18, 0, true));  // still in rows 0-18
  EXPECT_TRUE(v.Follow(25, 80, 20, 0, true));   // two rows down
  EXPECT_EQ(At(v, 2, 0), "0,0");
  EXPECT_EQ(At(v, 20, 0), "18,0");
  EXPECT_FALSE(v.Follow(25, 80, 24, 7, true));  // the status line moves nothing
  EXPECT_FALSE(v.Follow(25, 80, 1, 0, false));  // nor a hidden cursor
  EXPECT_TRUE(v.Follow(25, 80, 1, 0, true));    // back up: row 1 on top
  EXPECT_EQ(At(v, 1, 0), "0,0");
  EXPECT_EQ(v.hidden_rows(), 5);
  EXPECT_EQ(v.hidden_columns(), 0);
}

}  // namespace
}  // namespace host
