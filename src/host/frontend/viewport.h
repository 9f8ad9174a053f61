// Where the machine's screen goes in a terminal of another size.
//
// A larger terminal shows the whole screen in its middle, framed when there
// is room for the frame.  A terminal with fewer rows keeps the screen's last
// row (the status line, where every prompt and error message appears) on
// its own bottom row, and shows above it as many of the other rows as fit,
// moving with the cursor so that the cursor is always in view.  A narrower
// terminal shows as many columns as fit, moving with the cursor likewise.
// Rows or columns hidden by a smaller terminal are reported, so that the
// user can be told.  No terminal, no clock: just the arithmetic.
#pragma once

namespace host {

class Viewport {
 public:
  // The terminal's size; 0 when unknown (the screen is shown from the
  // top-left corner, whole).
  void SetTerminal(int rows, int columns);

  // The screen's size and its cursor (0-based; a cursor that is not shown
  // moves nothing).  Returns true when screen cells now land elsewhere in
  // the terminal than before, so that everything must be drawn again.
  bool Follow(int rows, int columns, int cursor_row, int cursor_column, bool cursor_shown);

  // Where screen cell (row, column) is in the terminal; false when the
  // terminal does not show it.
  bool Place(int row, int column, int& term_row, int& term_column) const;

  // The frame around the screen: its top-left and bottom-right corners in
  // the terminal; false when there is none.
  bool Frame(int& top, int& left, int& bottom, int& right) const;

  // A terminal row outside the screen and its frame where a message of the
  // host can go, or -1 when every row shows the screen.
  int notice_row() const { return notice_row_; }

  // The screen does not start at the terminal's top-left corner.
  bool shifted() const { return vertical_.origin > 0 || horizontal_.origin > 0 || framed_; }

  int hidden_rows() const { return hidden_rows_; }
  int hidden_columns() const { return hidden_columns_; }
  int term_rows() const { return term_rows_; }
  int term_columns() const { return term_columns_; }

 private:
  // One dimension: where the screen's cells go along it.
  struct Axis {
    int origin = 0;  // terminal position of the first shown cell
    int first = 0;   // the first screen cell shown (of those that scroll)
    int count = 0;   // how many of them are shown
    bool pin_last = false;  // the screen's last cell is on the terminal's last
  };
  static void Fit(Axis& axis, int size, int term, int cursor, bool pin_last);

  int term_rows_ = 0;
  int term_columns_ = 0;
  int rows_ = 0;
  int columns_ = 0;
  Axis vertical_;
  Axis horizontal_;
  bool framed_ = false;
  int notice_row_ = -1;
  int hidden_rows_ = 0;
  int hidden_columns_ = 0;
};

}  // namespace host
