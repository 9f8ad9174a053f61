// The ANSI pages: every colour pair with bold, blink and reverse; and the
// cursor: absolute positions, relative moves, save and restore, erasing.
#include <string>

#include "hostsim/pages.h"

namespace hostsim {

namespace {

// An empty `codes` gives ESC [ m, which a terminal takes as ESC [ 0 m.
std::string Sgr(const std::string& codes) { return std::string(kCsi) + codes + "m"; }

// ESC [ row ; col H
std::string At(int row, int column) {
  return std::string(kCsi) + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Moves from wherever the last output left the cursor: A up, B down, C right, D left.
std::string Move(int n, char direction) {
  return std::string(kCsi) + std::to_string(n) + direction;
}

// Pads with blanks, but also cuts text longer than `width`; "  blink" just fits the 7 columns used
// below.
std::string Label(const std::string& text, std::size_t width) {
  std::string s = text;
  s.resize(width, ' ');
  return s;
}

}  // namespace

void ColourPage(Call& call, const SessionOptions&) {
  call.ClearScreen();
  call.Print(Sgr("1;37") + "ANSI colours" + std::string(kNormal) +
             ": ESC [ 3f;4b m, foreground 30-37 across, background 40-47 down\r\n\r\n");
  // The 7 blanks stand over the row labels; each number then takes 5 columns, as does a sample
  // cell (" Ab " and a blank), so both loops must keep that width.
  std::string header = Label("", 7);
  for (int fg = 0; fg < 8; ++fg) header += " " + std::to_string(30 + fg) + "  ";
  call.Print(header + "\r\n");
  for (int bg = 0; bg < 8; ++bg) {
    std::string row = Label("  " + std::to_string(40 + bg), 7);
    for (int fg = 0; fg < 8; ++fg)
      row += Sgr(std::to_string(30 + fg) + ";" + std::to_string(40 + bg)) + " Ab " +
             std::string(kNormal) + " ";
    call.Print(row + "\r\n");
  }
  struct Style {
    const char* label;
    // Ends in a semicolon because the colour is appended: "1;5;" and 31 give ESC [ 1;5;31 m.
    const char* code;
  };
  const Style styles[] = {{"bold", "1;"}, {"blink", "5;"}, {"both", "1;5;"}};
  for (const Style& s : styles) {
    std::string row = Label(std::string("  ") + s.label, 7);
    for (int fg = 0; fg < 8; ++fg)
      row +=
          Sgr(std::string(s.code) + std::to_string(30 + fg)) + " Ab " + std::string(kNormal) + " ";
    call.Print(row + "\r\n");
  }
  // No reset comes before the 7, so it swaps the brown and blue still in force.
  call.Print("\r\n" + Sgr("33;44") + " brown on blue " + Sgr("7") + " the same reversed (7) " +
             std::string(kNormal) + "\r\n");
  call.Print(Sgr("1;33;41") + " bright yellow on red " + Sgr("0") +
             " and back to normal text after ESC [ 0 m\r\n");
  call.Print(Sgr("1;32") + " bright green " + Sgr("") + " and after ESC [ m\r\n\r\n");
  call.Pause();
}

void CursorPage(Call& call, const SessionOptions&) {
  call.ClearScreen();
  call.Print(At(1, 1) +
             "Cursor addressing: ESC [ row;col H, ESC [ n A/B/C/D, ESC [ s/u, "
             "ESC [ K, ESC [ J");

  // A box drawn by positioning alone.
  constexpr int kTop = 3, kBottom = 11, kLeft = 4, kRight = 40;
  // 35 dashes between two corners make 37 characters, columns 4 to 40 inclusive.
  const std::string edge = "+" + std::string(kRight - kLeft - 1, '-') + "+";
  call.Print(At(kTop, kLeft) + edge + At(kBottom, kLeft) + edge);
  for (int row = kTop + 1; row < kBottom; ++row)
    call.Print(At(row, kLeft) + "|" + At(row, kRight) + "|");
  call.Print(At(6, 8) + "a box drawn by positioning" + At(8, 8) + "ESC [ 3;4 H is its corner");

  // A compass drawn with relative moves from its centre.
  call.Print(At(4, 50) + "ESC [ n A/B/C/D moves:");
  // Each letter printed also moves the cursor one column right, and the counts allow for it. After
  // the "+" at row 7, column 60 the cursor is in column 61, so up 2 and left 1 puts N at row 5,
  // column 60. S lands at row 9, column 60, W at row 7, column 55 and E at column 65.
  call.Print(At(7, 60) + "+" + Move(2, 'A') + Move(1, 'D') + "N" + Move(4, 'B') + Move(1, 'D') +
             "S" + Move(2, 'A') + Move(6, 'D') + "W" + Move(9, 'C') + "E");

  // Saved, written elsewhere, restored.
  call.Print(At(13, 4) + "ESC [ s saved here >" + std::string(kCsi) + "s");
  call.Print(At(15, 4) + "(this line was written after the save)");
  // The text must follow the ">" on row 13; on a terminal that ignores the restore it runs on
  // after row 15's text.
  call.Print(std::string(kCsi) + "u" + "< and ESC [ u came back");

  // Erasing the rest of a line.
  call.Print(At(17, 4) + std::string(40, '#') + At(17, 14) + std::string(kCsi) + "K" +
             " <- ESC [ K erased the rest of the line");

  // Erasing the rest of the screen: dots, then ESC [ J from the middle.
  for (int row = 19; row <= 22; ++row) call.Print(At(row, 1) + std::string(80, '.'));
  // Erasing leaves the cursor in place, so 40 dots stay on row 19 and the text starts in column
  // 41.
  call.Print(At(19, 41) + std::string(kCsi) + "J" + " <- ESC [ J erased to the end");
  call.Print(At(24, 1));
  call.Pause();
}

}  // namespace hostsim
