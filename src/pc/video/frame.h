// What the display shows, as an adapter renders it for the host: pixels at
// the mode's own size, each a palette index, with the palette in force;
// and in text modes the character cells and the cursor too, so that a
// terminal can show characters instead of pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// How much of the frame to make.  Text modes can skip the pixels (a
// terminal needs only the cells, and no fonts); graphics modes always have
// them.
enum class RenderDetail { kPixels, kCellsOnly };

struct Frame {
  std::uint8_t mode = 3;  // the BIOS mode set last
  // Native size; `pixels` holds width x height palette indices, row by row
  // (empty for a text mode rendered without pixels).
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::array<Rgb, 256> palette{};
  // The shape of the screen the pixels fill (4:3 on every card of the time).
  int aspect_x = 4;
  int aspect_y = 3;

  // --- Text modes ------------------------------------------------------------
  bool text = false;
  int columns = 0;
  int rows = 0;
  int cell_width = 8;
  int cell_height = 16;
  std::vector<std::uint8_t> cells;  // character, attribute; row by row, from the start address
  // The palette index each of the 16 attribute colours shows in.
  std::array<std::uint8_t, 16> attribute_colours{};
  bool mono = false;          // monochrome attributes (underline, reverse, invisible)
  bool blink_enabled = true;  // attribute bit 7 blinks; otherwise a bright background
  bool cursor_visible = false;
  int cursor_row = 0;         // 0-based, on the screen shown
  int cursor_column = 0;
  int cursor_start = 0;       // scan lines within the cell
  int cursor_end = 0;

  // Counts what changed on the display (registers, memory, blinking);
  // equal counts mean an identical frame.
  std::uint64_t generation = 0;

  // The text screen last drawn for this frame and what it was drawn from:
  // the same frame rendered again draws only the rows of cells that
  // changed (a blinking cursor or a clock is one row, not the screen).
  // Kept by the text drawing; `pixels` above is a copy of it.
  struct TextDrawing {
    std::vector<std::intptr_t> look;  // what every row depends on: font, cell, colours
    std::array<int, 5> cursor{};      // shown, row, column, first and last line
    bool blink_on = true;
    std::vector<std::uint8_t> cells;
    std::vector<std::uint8_t> pixels;
  };
  TextDrawing text_drawn;

  std::uint8_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  Rgb PixelRgb(int x, int y) const { return palette[Pixel(x, y)]; }
};

}  // namespace pc
