// Where each decoded GIF row goes on the screen: the four passes of an
// interlaced image, bands that show the first interlaced image roughly at
// once, shrinking or doubling in place, rows below the screen on adapters
// that cannot pan, and the key check between rows (Esc ends the picture,
// F1 pauses it).
#pragma once

#include <cstdint>

#include "image/picture_services.h"

namespace vanto {

class GifReception;

class RowPlacement {
 public:
  RowPlacement(const PictureServices& services, GifReception& reception);

  // Once per image, after its descriptor and with its colour table in use:
  // the geometry, the active colour map and the row sink.
  void PrepareRowPlacement();

  // The row sinks the decoder calls through its rowSink hook.
  void PlainRowSink();
  void BandedRowSink();
  void ScalingRowSink();

  // Reads the waiting key: Esc ends the picture, F1 waits for another key
  // (an Esc then ends it at the next row), anything else is dropped.
  void PollPictureKeys();

  // Rows have fallen below the screen and are no longer drawn.  Cleared at
  // the start of a stream and when a pass of 5 or lower begins.
  bool offScreen = false;

  // The step to the next row, the pass's first row and its extra band rows,
  // for passes 1 to 6.
  struct PassEntry {
    int step, first, bandRows;
  };
  static constexpr PassEntry kPasses[7] = {
      {0, 0, 0}, {8, 0, 7}, {8, 4, 3}, {4, 2, 1}, {2, 1, 0}, {1, 0, 0}, {0, 0, 0},
  };
  static constexpr std::uint8_t kLastPass = 6;

 private:
  void Advance();
  // Moves to the next non-empty pass once the current row is past the
  // image; true when a pass ended.
  bool PassEnd();
  void OffScreenTest(std::int32_t row);
  // The placed row is drawn only while keys allow it.
  void CheckKeys();
  int RowFactor() const;

  pc::ScreenKit& kit_;
  VideoOutput& video_;
  const TerminalSettings& settings_;
  GifReception& reception_;
};

}  // namespace vanto
