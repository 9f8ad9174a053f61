// Where the machine's picture goes in the window.  The picture keeps the
// shape of the monitor it was made for (4:3 on every card of the time), so
// a 320x200 or 640x350 screen looks as it did.  Integer scaling repeats
// every row the same whole number of times and never drops a column; the
// width follows from the shape (for square-pixel modes such as 640x480 it
// is a whole multiple too).  Smooth scaling fills as much of the window as
// the shape allows, filtered.
#pragma once

namespace host {

struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Box&) const = default;
};

// The picture's place in a window of `out_w` x `out_h`, centred.  When the
// window is too small for integer scaling, the picture is fitted as with
// smooth scaling (still without filtering).
Box FitPicture(int width, int height, int aspect_x, int aspect_y, int out_w, int out_h,
               bool smooth);

// The size a window opens with for a picture: integer scaled, at least 480
// rows high unless that does not fit within `max_w` x `max_h`.
Box NaturalWindowSize(int width, int height, int aspect_x, int aspect_y, int max_w, int max_h);

}  // namespace host
