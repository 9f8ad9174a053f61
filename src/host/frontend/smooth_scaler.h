// The window's filtered scaling: a picture of 32-bit pixels made larger or
// smaller by blending the four nearest pixels, each of the four bytes of a
// pixel on its own (so any pixel format will do).  Only the window rows that
// a change of picture rows reaches are worked out again: an idle screen
// whose cursor blinks costs a few rows, not the whole window.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

class SmoothScaler {
 public:
  // The sizes of the picture and of the box it fills.
  void Prepare(int src_w, int src_h, int dst_w, int dst_h);
  bool prepared_for(int src_w, int src_h, int dst_w, int dst_h) const {
    return src_w == src_w_ && src_h == src_h_ && dst_w == dst_w_ && dst_h == dst_h_;
  }
  // The box rows that picture rows first to last (included) reach, as
  // [top, end).
  void RowsReached(int first, int last, int& top, int& end) const;
  // Works out box rows [top, end) from the picture.  Pitches are in bytes.
  void Scale(const std::uint32_t* src, int src_pitch, std::uint32_t* dst, int dst_pitch, int top,
             int end) const;

 private:
  struct Tap {
    int from = 0;              // the first of the two source pixels (or rows)
    int next = 0;              // the second: the same at the edge
    std::uint32_t weight = 0;  // of the second, out of 256
  };
  static std::vector<Tap> Taps(int src, int dst);

  int src_w_ = 0, src_h_ = 0, dst_w_ = 0, dst_h_ = 0;
  std::vector<Tap> columns_, rows_;
};

}  // namespace host
