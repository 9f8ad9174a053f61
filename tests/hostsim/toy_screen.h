// A plain 80 by 24 character screen that follows the cursor sequences the
// service sends (ANSI cursor moves and erasing, VT52 moves), colours
// ignored: enough to check what a page draws and where.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace hostsim::test {

// Rows and columns count from 1, as in the cursor sequences, while cells_ counts from 0; hence the
// subtractions wherever a cell is reached.
class ToyScreen {
 public:
  static constexpr int kRows = 24, kColumns = 80;

  ToyScreen() {
    for (auto& r : cells_) r.fill(' ');
  }

  // Nothing of an unfinished sequence is kept for the next call, so each call must be given whole
  // sequences.
  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\x1b' && i + 1 < bytes.size()) {
        const char kind = bytes[++i];
        if (kind == '[') {
          // The parameters run up to the first letter, which is the command: ESC [ 12;40H gives
          // "12;40" and 'H'.
          std::size_t end = i + 1;
          while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
          if (end == bytes.size()) return;
          Csi(std::string(bytes.substr(i + 1, end - i - 1)), bytes[end]);
          i = end;
        } else if (kind == 'Y' && i + 2 < bytes.size()) {
          // VT52 sends each coordinate as a character counted from the blank, so 32 - 31 makes row
          // 1 and '5' (53) makes row 22.
          Place(bytes[i + 1] - 31, bytes[i + 2] - 31);
          i += 2;
        } else {
          Vt52(kind);
        }
      } else if (c == '\r') {
        col_ = 1;
      } else if (c == '\n') {
        Down();
      } else if (c == '\b') {
        col_ = std::max(1, col_ - 1);
      } else if (c >= 32) {
        // Where char is signed, bytes from 128 up are negative, fail the test above and draw
        // nothing.
        cells_[row_ - 1][col_ - 1] = c;
        // The wrap comes at once: a character in column 80 leaves the cursor in column 1 of the
        // next row, and in row 24 it scrolls the screen.
        if (++col_ > kColumns) {
          col_ = 1;
          Down();
        }
      }
    }
  }

  char At(int row, int column) const { return cells_[row - 1][column - 1]; }
  std::string Row(int row) const {
    std::string s(cells_[row - 1].begin(), cells_[row - 1].end());
    // In a blank row nothing is found, and npos + 1 is 0, which gives an empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // `length` characters from (row, column).
  std::string Text(int row, int column, int length) const {
    // The stretch must end by column 80, as the length is not cut to the row.
    return std::string(cells_[row - 1].begin() + column - 1,
                       cells_[row - 1].begin() + column - 1 + length);
  }
  int row() const { return row_; }
  int column() const { return col_; }

 private:
  // A target off the screen leaves the cursor where it is, so a VT52 move at an edge does nothing.
  void Place(int row, int column) {
    if (row >= 1 && row <= kRows && column >= 1 && column <= kColumns) {
      row_ = row;
      col_ = column;
    }
  }
  void Down() {
    if (row_ < kRows) {
      ++row_;
      return;
    }
    // On the last row the text moves up by one and the cursor stays; the column is kept in either
    // case.
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_.back().fill(' ');
  }
  void EraseLine() { std::fill(cells_[row_ - 1].begin() + col_ - 1, cells_[row_ - 1].end(), ' '); }
  void EraseDown() {
    EraseLine();
    // row_ used as an index is already the row below the cursor, whose own row EraseLine has
    // cleared from the cursor on.
    for (int r = row_; r < kRows; ++r) cells_[r].fill(' ');
  }
  void Csi(const std::string& p, char final) {
    // A count left out means 1.
    const int n = p.empty() ? 1 : std::atoi(p.c_str());
    switch (final) {
      case 'A':
        row_ = std::max(1, row_ - n);
        break;
      case 'B':
        row_ = std::min(kRows, row_ + n);
        break;
      case 'C':
        col_ = std::min(kColumns, col_ + n);
        break;
      case 'D':
        col_ = std::max(1, col_ - n);
        break;
      case 'H':
      case 'f': {
        const auto semi = p.find(';');
        // For ";10" atoi gives 0, which the max below turns into row 1; without a semicolon the
        // column is 1.
        const int r = p.empty() ? 1 : std::atoi(p.c_str());
        const int c = semi == std::string::npos ? 1 : std::atoi(p.c_str() + semi + 1);
        Place(std::max(r, 1), std::max(c, 1));
        break;
      }
      case 'J':
        EraseDown();
        break;
      case 'K':
        EraseLine();
        break;
      case 's':
        saved_row_ = row_, saved_col_ = col_;
        break;
      case 'u':
        row_ = saved_row_, col_ = saved_col_;
        break;
      default:
        break;  // colours, queries
    }
  }
  void Vt52(char c) {
    switch (c) {
      case 'A':
        Place(row_ - 1, col_);
        break;
      case 'B':
        Place(row_ + 1, col_);
        break;
      case 'C':
        Place(row_, col_ + 1);
        break;
      case 'D':
        Place(row_, col_ - 1);
        break;
      case 'H':
        Place(1, 1);
        break;
      case 'J':
        EraseDown();
        break;
      case 'K':
        EraseLine();
        break;
      default:
        break;
    }
  }

  std::array<std::array<char, kColumns>, kRows> cells_;
  int row_ = 1, col_ = 1, saved_row_ = 1, saved_col_ = 1;
};

}  // namespace hostsim::test
