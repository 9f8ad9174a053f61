/*
 * Maps screen cells to terminal cells by solving each dimension separately. Follow runs Fit on the
 * vertical and horizontal axes, then derives the frame, the hidden counts and the notice row from
 * them; Place and Frame only read that result. A size given to SetTerminal therefore takes effect
 * at the next Follow, which has to run before cells are placed.
 */
#include "host/frontend/viewport.h"

#include <algorithm>

namespace host {

void Viewport::SetTerminal(int rows, int columns) {
  term_rows_ = rows > 0 ? rows : 0;
  term_columns_ = columns > 0 ? columns : 0;
}

// axis.first is input as well as output: the value of the last frame is where scrolling starts
// from.
void Viewport::Fit(Axis& axis, int size, int term, int cursor, bool pin_last) {
  if (term <= 0 || term >= size) {
    axis.first = 0;
    axis.count = size;
    axis.pin_last = false;
    axis.origin = term > size ? (term - size) / 2 : 0;
    return;
  }
  // Too small: the last cell keeps its place when asked for (and there is
  // room for more than it), the others scroll with the cursor, as little as
  // keeps it in view.
  const bool pin = pin_last && term >= 2;
  const int window = pin ? term - 1 : term;
  const int scrolling = pin ? size - 1 : size;
  // 25 rows on a 24-row terminal give a window of 23 over 24 scrolling rows, so first is 0 or 1; a
  // cursor on row 23 makes it 1. A cursor on the pinned row 24 is outside the range below and
  // scrolls nothing.
  int first = std::clamp(axis.first, 0, scrolling - window);
  if (cursor >= 0 && cursor < scrolling) {
    if (cursor < first) first = cursor;
    if (cursor >= first + window) first = cursor - window + 1;
  }
  axis.first = first;
  axis.count = window;
  axis.pin_last = pin;
  axis.origin = 0;
}

bool Viewport::Follow(int rows, int columns, int cursor_row, int cursor_column,
                      bool cursor_shown) {
  const Axis old_vertical = vertical_, old_horizontal = horizontal_;
  const bool old_framed = framed_;
  const bool resized = rows != rows_ || columns != columns_;
  rows_ = rows;
  columns_ = columns;
  Fit(vertical_, rows, term_rows_, cursor_shown ? cursor_row : -1, true);
  Fit(horizontal_, columns, term_columns_, cursor_shown ? cursor_column : -1, false);
  // One cell is needed on each side in both dimensions; an unknown size is 0 and never passes.
  framed_ = term_rows_ >= rows + 2 && term_columns_ >= columns + 2;
  hidden_rows_ = term_rows_ > 0 && term_rows_ < rows ? rows - term_rows_ : 0;
  hidden_columns_ = term_columns_ > 0 && term_columns_ < columns ? columns - term_columns_ : 0;

  notice_row_ = -1;
  if (term_rows_ > 0) {
    // These are the outermost rows in use, frame and pinned row included. 25 rows framed on 30
    // have origin 2, so they span 1 to 27 and the notice goes on 28.
    const int top = vertical_.origin - (framed_ ? 1 : 0);
    const int bottom = vertical_.origin + vertical_.count - 1 + (framed_ ? 1 : 0) +
                       (vertical_.pin_last ? 1 : 0);
    if (bottom + 1 < term_rows_)
      notice_row_ = bottom + 1;
    else if (top > 0)
      notice_row_ = top - 1;
  }
  const auto same = [](const Axis& a, const Axis& b) {
    return a.origin == b.origin && a.first == b.first && a.count == b.count &&
           a.pin_last == b.pin_last;
  };
  return resized || framed_ != old_framed || !same(vertical_, old_vertical) ||
         !same(horizontal_, old_horizontal);
}

bool Viewport::Place(int row, int column, int& term_row, int& term_column) const {
  if (vertical_.pin_last && row == rows_ - 1) {
    term_row = term_rows_ - 1;
  } else if (row >= vertical_.first && row < vertical_.first + vertical_.count) {
    term_row = vertical_.origin + row - vertical_.first;
  } else {
    return false;
  }
  if (column < horizontal_.first || column >= horizontal_.first + horizontal_.count) return false;
  term_column = horizontal_.origin + column - horizontal_.first;
  return true;
}

bool Viewport::Frame(int& top, int& left, int& bottom, int& right) const {
  if (!framed_) return false;
  top = vertical_.origin - 1;
  left = horizontal_.origin - 1;
  bottom = vertical_.origin + rows_;
  right = horizontal_.origin + columns_;
  return true;
}

}  // namespace host
