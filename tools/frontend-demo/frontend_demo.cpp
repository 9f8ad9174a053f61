// frontend-demo: opens the terminal display, shows every glyph, every
// colour pair and a few frames, and prints the BIOS code of each key typed.
// Alt-S hands the terminal to a shell command for a moment, as a DOS shell
// would get it.  F10 or Alt-X quits.  With --picture it shows a graphics
// screen instead: a 320x200 test card of eight colour blocks, four by two,
// in half blocks, or with --sixel as a sixel image.
// Usage: frontend-demo [--mono] [--no-blink] [--picture] [--sixel]
#include <poll.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/frontend.h"
#include "pc/keyboard.h"
#include "pc/video/frame.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

class Screen {
 public:
  Screen() { Fill(0, 0, kRows, kColumns, ' ', 0x07); }

  void Put(int row, int column, std::uint8_t ch, std::uint8_t attr) {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return;
    cells_[2 * (row * kColumns + column)] = ch;
    cells_[2 * (row * kColumns + column) + 1] = attr;
  }
  void Text(int row, int column, std::string_view text, std::uint8_t attr) {
    for (const char c : text) Put(row, column++, static_cast<std::uint8_t>(c), attr);
  }
  void Fill(int row, int column, int rows, int columns, std::uint8_t ch, std::uint8_t attr) {
    for (int r = row; r < row + rows; ++r) {
      for (int c = column; c < column + columns; ++c) Put(r, c, ch, attr);
    }
  }
  // A frame of box-drawing characters: top-left, horizontal, top-right,
  // vertical, bottom-left, bottom-right.
  void Frame(int row, int column, int rows, int columns, const std::uint8_t (&parts)[6],
             std::uint8_t attr) {
    const int bottom = row + rows - 1;
    const int right = column + columns - 1;
    for (int c = column + 1; c < right; ++c) {
      Put(row, c, parts[1], attr);
      Put(bottom, c, parts[1], attr);
    }
    for (int r = row + 1; r < bottom; ++r) {
      Put(r, column, parts[3], attr);
      Put(r, right, parts[3], attr);
    }
    Put(row, column, parts[0], attr);
    Put(row, right, parts[2], attr);
    Put(bottom, column, parts[4], attr);
    Put(bottom, right, parts[5], attr);
  }

  const std::uint8_t* data() const { return cells_.data(); }

 private:
  std::array<std::uint8_t, kColumns * kRows * 2> cells_{};
};

constexpr std::uint8_t kDouble[6] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
constexpr std::uint8_t kSingle[6] = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};

constexpr int kKeyRow = 15;

void DrawPattern(Screen& s) {
  s.Fill(0, 0, 1, kColumns, ' ', 0x1F);
  s.Text(0, 1, "VANTO frontend demo", 0x1E);
  s.Text(0, 40, "Alt-S child   F10 or Alt-X quits", 0x1F);

  // All 256 glyphs, 32 to a row, in a double frame.
  s.Frame(2, 0, 10, 34, kDouble, 0x0E);
  s.Text(2, 2, " Glyphs 00-FF ", 0x0E);
  for (int i = 0; i < 256; ++i) s.Put(3 + i / 32, 1 + i % 32, static_cast<std::uint8_t>(i), 0x07);

  // Every foreground on every background: the digits name fg and bg.
  s.Text(2, 38, "Colours fg/bg", 0x0F);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const auto attr = static_cast<std::uint8_t>(bg << 4 | fg);
      s.Put(3 + bg, 38 + fg * 2, static_cast<std::uint8_t>(kHex[fg]), attr);
      s.Put(3 + bg, 39 + fg * 2, static_cast<std::uint8_t>(kHex[bg]), attr);
    }
  }
  s.Text(11, 38, "Blinking", 0x8E);
  s.Text(11, 48, "Underline (mono)", 0x01);
  s.Text(11, 66, "Bright", 0x0F);

  s.Frame(13, 0, 5, kColumns, kSingle, 0x0B);
  s.Text(13, 2, " Keys ", 0x0B);
  s.Text(kKeyRow, 2, "Last key: ----", 0x07);

  s.Fill(24, 0, 1, kColumns, ' ', 0x70);
  s.Text(24, 1, "Type keys: each shows its BIOS code (scan code, character) in hex.", 0x70);
}

void ShowKeys(Screen& s, const std::deque<std::uint16_t>& history) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", history.empty() ? 0 : history.back());
  s.Text(kKeyRow, 12, text, 0x0F);
  std::string line = "Keys:";
  for (const std::uint16_t k : history) {
    std::snprintf(text, sizeof text, " %04X", k);
    line += text;
  }
  s.Fill(kKeyRow + 1, 1, 1, kColumns - 2, ' ', 0x07);
  s.Text(kKeyRow + 1, 2, line, 0x07);
}

// The child reports the terminal mode it was given and waits for a line,
// which only a terminal in cooked mode delivers.
void RunChild(host::Frontend& frontend) {
  frontend.Suspend();
  const int status = std::system(
      "printf 'child sees '; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon;"
      " printf 'Enter returns: '; read line");
  (void)status;
  frontend.Resume();
}

}  // namespace

// The 16 text colours as a colour adapter shows them.
pc::Frame TextFrame() {
  pc::Frame f;
  f.text = true;
  f.columns = kColumns;
  f.rows = kRows;
  f.cell_height = 16;
  f.cursor_visible = true;
  f.cursor_start = 13;
  f.cursor_end = 14;
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t hi = (i & 8) ? 0x55 : 0x00;
    f.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(((i & 4) ? 0xAA : 0) + hi),
                                              static_cast<std::uint8_t>(i == 6 ? 0x55 : ((i & 2) ? 0xAA : 0) + hi),
                                              static_cast<std::uint8_t>(((i & 1) ? 0xAA : 0) + hi)};
    f.attribute_colours[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  }
  return f;
}

// The test card: blocks of 80 x 100 pixels in eight colours, red, green,
// blue, yellow on top, cyan, magenta, white, brown below.
pc::Frame PictureFrame() {
  pc::Frame f;
  f.text = false;
  f.mode = 0x13;
  f.width = 320;
  f.height = 200;
  static constexpr pc::Rgb kColours[8] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                                          {0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {128, 64, 0}};
  for (int i = 0; i < 8; ++i) f.palette[static_cast<std::size_t>(i)] = kColours[i];
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) f.pixels.push_back(static_cast<std::uint8_t>((y / 100) * 4 + x / 80));
  return f;
}

int main(int argc, char** argv) {
  pc::Frame view = TextFrame();
  bool picture = false;
  bool sixel = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mono") == 0) {
      view.mono = true;
    } else if (std::strcmp(argv[i], "--no-blink") == 0) {
      view.blink_enabled = false;
    } else if (std::strcmp(argv[i], "--picture") == 0) {
      picture = true;
    } else if (std::strcmp(argv[i], "--sixel") == 0) {
      picture = sixel = true;
    } else {
      std::fprintf(stderr, "usage: frontend-demo [--mono] [--no-blink] [--picture] [--sixel]\n");
      return 2;
    }
  }
  std::string error;
  host::FrontendOptions options;
  options.tty_graphics = sixel ? "sixel" : picture ? "blocks" : "auto";
  auto frontend = host::MakeFrontend("tty", error, options);
  if (!frontend || !frontend->Open(error)) {
    std::fprintf(stderr, "frontend-demo: %s\n", error.c_str());
    return 1;
  }

  Screen screen;
  DrawPattern(screen);
  view.cells.assign(screen.data(), screen.data() + 2 * kRows * kColumns);
  view.cursor_row = kKeyRow;
  view.cursor_column = 17;
  const pc::Frame card = PictureFrame();
  frontend->Present(picture ? card : view);

  std::deque<std::uint16_t> history;
  std::vector<std::uint16_t> keys;
  bool quit = false;
  while (!quit) {
    pollfd p{frontend->input_fd(), POLLIN, 0};
    const int pending = frontend->pending_input_ms();
    poll(&p, p.fd >= 0 ? 1 : 0, pending > 0 ? pending : 1000);
    keys.clear();
    frontend->PollKeys(keys);
    for (const std::uint16_t k : keys) {
      history.push_back(k);
      if (history.size() > 14) history.pop_front();
      if (k == pc::key::F(10) || k == pc::key::Alt('x')) quit = true;
      if (k == pc::key::Alt('s')) RunChild(*frontend);
    }
    if (picture) continue;
    if (!keys.empty()) ShowKeys(screen, history);
    view.cells.assign(screen.data(), screen.data() + 2 * kRows * kColumns);
    frontend->Present(view);
  }
  if (!picture) {
    screen.Text(19, 2, "frontend-demo: bye", 0x0A);
    view.cells.assign(screen.data(), screen.data() + 2 * kRows * kColumns);
    view.cursor_visible = false;
    frontend->Present(view);
  }
  frontend->Close();
  return 0;
}
