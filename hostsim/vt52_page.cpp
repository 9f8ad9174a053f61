// The VT52 page: the same drawing as the cursor page, with the VT52
// sequences: ESC Y row col, ESC A/B/C/D, ESC H, ESC J and ESC K.
#include <string>

#include "hostsim/pages.h"

namespace hostsim {

namespace {

std::string Esc(char c) { return std::string("\x1b") + c; }

// ESC Y, then the row and the column, each as 31 + its number.
std::string At(int row, int column) {
  return Esc('Y') + static_cast<char>(31 + row) + static_cast<char>(31 + column);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

void Vt52Page(Call& call, const SessionOptions&) {
  call.Print(Esc('H') + Esc('J'));
  call.Print(At(1, 3) + "VT52 sequences: ESC Y row col, ESC A/B/C/D, ESC H, ESC J, ESC K");

  constexpr int kTop = 3, kBottom = 11, kLeft = 4, kRight = 40;
  const std::string edge = "+" + std::string(kRight - kLeft - 1, '-') + "+";
  call.Print(At(kTop, kLeft) + edge + At(kBottom, kLeft) + edge);
  for (int row = kTop + 1; row < kBottom; ++row)
    call.Print(At(row, kLeft) + "|" + At(row, kRight) + "|");
  call.Print(At(6, 8) + "a box drawn with ESC Y" + At(8, 8) + "row and column sent as 31 + n");

  // The compass, one step at a time.
  call.Print(At(4, 50) + "ESC A/B/C/D move one step:");
  call.Print(At(7, 60) + "+" + Esc('A') + Esc('D') + "N" + Repeat(Esc('B'), 2) + Esc('D') + "S" +
             Esc('A') + Repeat(Esc('D'), 3) + "W" + Repeat(Esc('C'), 3) + "E");

  call.Print(At(17, 4) + std::string(40, '#') + At(17, 14) + Esc('K') +
             " <- ESC K erased the rest of the line");

  for (int row = 19; row <= 22; ++row) call.Print(At(row, 1) + std::string(80, '.'));
  call.Print(At(19, 41) + Esc('J') + " <- ESC J erased to the end");

  // ESC H homes: mark the top left corner last, then go to the prompt.
  call.Print(Esc('H') + "*" + At(24, 1));
  call.Pause();
}

}  // namespace hostsim
