// A small ANSI terminal for tests: it takes the bytes a renderer writes and
// keeps the screen they make (glyphs, colours as PC colour numbers, blink,
// underline), the cursor, its shape and visibility, and the sixel images
// drawn on it (sixel_decoder.h).  It also keeps every cell's colours as
// red, green and blue, so that colours outside the 16 (24-bit ones, or the
// 256-colour palette's, as xterm shows them) can be compared too; those are
// faults unless `any_colour` is set.  Tests compare screens, so a renderer may
// choose any escape sequences that give the same picture.  What it does not
// know (or a glyph beyond the screen's edge) is counted as a fault.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sixel_decoder.h"

namespace host::testing {

struct AnsiCell {
  char32_t glyph = U' ';
  int fg = 7, bg = 0;  // PC colours 0-15, -1 for another colour
  bool blink = false, underline = false;
  bool operator==(const AnsiCell&) const = default;
};

// A cell's colours as red, green and blue.
struct AnsiRgb {
  std::array<int, 3> fg{170, 170, 170}, bg{0, 0, 0};
  bool operator==(const AnsiRgb&) const = default;
};

// A sixel image on the screen, with the cell of its top-left corner.
struct PlacedSixel {
  int row = 0, column = 0;
  SixelImage image;
};

class AnsiScreen {
 public:
  AnsiScreen(int rows = 25, int columns = 80)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)),
        rgb_(static_cast<std::size_t>(rows * columns)) {}

  void Feed(std::string_view bytes) {
    for (char c : bytes) Step(static_cast<unsigned char>(c));
  }

  const AnsiCell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  const AnsiRgb& RgbAt(int row, int column) const { return rgb_[static_cast<std::size_t>(row * columns_ + column)]; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // The red, green and blue of the 256-colour palette's entry n, as xterm
  // has it: the 16 PC colours, the 6x6x6 cube, the grey ramp.
  static std::array<int, 3> Xterm256(int n) {
    if (n < 16) return kPalette[static_cast<std::size_t>(n < 8 ? FromAnsi(n) : FromAnsi(n - 8) + 8)];
    if (n >= 232) return {8 + 10 * (n - 232), 8 + 10 * (n - 232), 8 + 10 * (n - 232)};
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int i = n - 16;
    return {kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]};
  }

  int cursor_row = 0, cursor_column = 0;
  bool cursor_visible = true;
  int cursor_shape = 0;  // the DECSCUSR number last asked for
  AnsiCell pen;          // what the next glyph is drawn in
  AnsiRgb pen_rgb;       // ... and its colours as red, green and blue
  bool any_colour = false;  // colours outside the 16 are no fault
  int drawn = 0;         // glyphs written since the count was last cleared
  int faults = 0;        // unknown sequences, glyphs off the screen, bad images
  // The sixel images on the screen, oldest first; erasing the screen
  // takes them away.
  std::vector<PlacedSixel> images;
  // Where a terminal leaves its cursor after a sixel image depends on the
  // terminal: until an absolute move, writing there or moving from there is
  // a fault.
  bool cursor_known = true;

 private:
  // The PC colour of ANSI colour n (0 black, 1 red, ... 7 white).
  static int FromAnsi(int n) {
    static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kMap[n & 7];
  }
  static constexpr std::array<std::array<int, 3>, 16> kPalette{{
      {0, 0, 0},     {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
      {170, 0, 0},   {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
      {85, 85, 85},  {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
      {255, 85, 85}, {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
  }};
  static int FromRgb(int r, int g, int b) {
    for (int i = 0; i < 16; ++i)
      if (kPalette[static_cast<std::size_t>(i)] == std::array<int, 3>{r, g, b}) return i;
    return -1;
  }

  void Step(unsigned char b) {
    switch (state_) {
      case State::kGround:
        if (b == 0x1B) {
          state_ = State::kEsc;
        } else if (b == '\r') {
          faults += !cursor_known;
          cursor_column = 0;
        } else if (b == '\n') {
          faults += !cursor_known;
          if (cursor_row < rows_ - 1) ++cursor_row;
        } else if (b >= 0xC0) {
          code_ = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
          left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
          state_ = State::kUtf8;
        } else if (b >= 0x20 && b < 0x80) {
          Put(b);
        } else {
          ++faults;
        }
        break;
      case State::kUtf8:
        code_ = (code_ << 6) | (b & 0x3F);
        if (--left_ == 0) {
          Put(code_);
          state_ = State::kGround;
        }
        break;
      case State::kEsc:
        if (b == '[') {
          params_.clear();
          state_ = State::kCsi;
        } else if (b == 'P') {
          params_.clear();
          state_ = State::kDcs;
        } else {
          ++faults;
          state_ = State::kGround;
        }
        break;
      case State::kCsi:
        if (b >= 0x40 && b <= 0x7E) {
          Csi(static_cast<char>(b));
          state_ = State::kGround;
        } else {
          params_.push_back(static_cast<char>(b));
        }
        break;
      case State::kDcs:
        if (b == 0x1B) state_ = State::kDcsEsc;
        else params_.push_back(static_cast<char>(b));
        break;
      case State::kDcsEsc:
        // Only ST (ESC and a backslash) ends the string.
        if (b == '\\') Dcs();
        else ++faults;
        state_ = State::kGround;
        break;
    }
  }

  void Dcs() {
    SixelImage image = DecodeSixel(params_);
    faults += image.faults + !cursor_known;
    images.push_back({cursor_row, cursor_column, std::move(image)});
    cursor_known = false;
  }

  void Put(char32_t glyph) {
    if (!cursor_known || cursor_row >= rows_ || cursor_column >= columns_) {
      ++faults;
      return;
    }
    AnsiCell cell = pen;
    cell.glyph = glyph;
    cells_[static_cast<std::size_t>(cursor_row * columns_ + cursor_column)] = cell;
    rgb_[static_cast<std::size_t>(cursor_row * columns_ + cursor_column)] = pen_rgb;
    ++cursor_column;  // no wrap: the next glyph needs a move first
    ++drawn;
  }

  std::vector<int> Numbers(std::string_view text) const {
    std::vector<int> out(1, -1);
    for (char c : text) {
      if (c == ';')
        out.push_back(-1);
      else if (c >= '0' && c <= '9')
        out.back() = (out.back() < 0 ? 0 : out.back() * 10) + (c - '0');
    }
    return out;
  }

  void Csi(char final) {
    const std::string p = params_;
    if (p == "?25" && (final == 'l' || final == 'h')) {
      cursor_visible = final == 'h';
      return;
    }
    if (final == 'q' && !p.empty() && p.back() == ' ') {
      cursor_shape = Numbers(p.substr(0, p.size() - 1))[0];
      if (cursor_shape < 0) cursor_shape = 0;
      return;
    }
    const std::vector<int> n = Numbers(p);
    const int first = n[0] < 0 ? 1 : n[0];
    if (!cursor_known && (final == 'A' || final == 'B' || final == 'C' || final == 'D' || final == 'K')) ++faults;
    switch (final) {
      case 'H':
      case 'f':
        cursor_row = first - 1;
        cursor_column = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
        cursor_known = true;
        break;
      case 'A': cursor_row = std::max(0, cursor_row - first); break;
      case 'B': cursor_row = std::min(rows_ - 1, cursor_row + first); break;
      case 'C': cursor_column = std::min(columns_, cursor_column + first); break;
      case 'D': cursor_column = std::max(0, cursor_column - first); break;
      case 'J':
        if (n[0] == 2) {
          AnsiCell blank;
          blank.bg = pen.bg;
          for (AnsiCell& c : cells_) c = blank;
          for (AnsiRgb& c : rgb_) c = AnsiRgb{AnsiRgb{}.fg, pen_rgb.bg};
          images.clear();
        } else {
          ++faults;
        }
        break;
      case 'K': {
        // 0 (or none): from the cursor to the end of the line; 2: all of it.
        if (n[0] > 0 && n[0] != 2) {
          ++faults;
          break;
        }
        AnsiCell blank;
        blank.bg = pen.bg;
        for (int c = n[0] == 2 ? 0 : cursor_column; c < columns_; ++c) {
          cells_[static_cast<std::size_t>(cursor_row * columns_ + c)] = blank;
          rgb_[static_cast<std::size_t>(cursor_row * columns_ + c)] = AnsiRgb{AnsiRgb{}.fg, pen_rgb.bg};
        }
        break;
      }
      case 'm': Sgr(n); break;
      default: ++faults; break;
    }
  }

  void Sgr(const std::vector<int>& n) {
    const auto pc = [&](bool foreground, int colour) {
      (foreground ? pen.fg : pen.bg) = colour;
      (foreground ? pen_rgb.fg : pen_rgb.bg) = kPalette[static_cast<std::size_t>(colour)];
    };
    const auto rgb = [&](bool foreground, const std::array<int, 3>& c) {
      const int colour = FromRgb(c[0], c[1], c[2]);
      if (colour < 0 && !any_colour) ++faults;
      (foreground ? pen.fg : pen.bg) = colour;
      (foreground ? pen_rgb.fg : pen_rgb.bg) = c;
    };
    for (std::size_t i = 0; i < n.size(); ++i) {
      const int v = n[i] < 0 ? 0 : n[i];
      if (v == 0) {
        pen = AnsiCell{};
        pen_rgb = AnsiRgb{};
      } else if (v == 4) pen.underline = true;
      else if (v == 24) pen.underline = false;
      else if (v == 5) pen.blink = true;
      else if (v == 25) pen.blink = false;
      else if (v >= 30 && v <= 37) pc(true, FromAnsi(v - 30));
      else if (v >= 90 && v <= 97) pc(true, FromAnsi(v - 90) + 8);
      else if (v >= 40 && v <= 47) pc(false, FromAnsi(v - 40));
      else if (v >= 100 && v <= 107) pc(false, FromAnsi(v - 100) + 8);
      else if ((v == 38 || v == 48) && i + 4 < n.size() && n[i + 1] == 2) {
        rgb(v == 38, {n[i + 2], n[i + 3], n[i + 4]});
        i += 4;
      } else if ((v == 38 || v == 48) && i + 2 < n.size() && n[i + 1] == 5 && n[i + 2] >= 0 && n[i + 2] < 256) {
        rgb(v == 38, Xterm256(n[i + 2]));
        i += 2;
      } else {
        ++faults;
      }
    }
  }

  enum class State { kGround, kEsc, kCsi, kUtf8, kDcs, kDcsEsc };
  int rows_, columns_;
  std::vector<AnsiCell> cells_;
  std::vector<AnsiRgb> rgb_;
  State state_ = State::kGround;
  std::string params_;
  char32_t code_ = 0;
  int left_ = 0;
};

}  // namespace host::testing
