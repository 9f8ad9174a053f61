// GIF pictures: the block loop that shows one GIF stream from the current
// byte source, the shared stream buffer and picture state, and the ways a
// picture ends.
//
// A picture ends early through PictureAbort, thrown from any depth and
// caught only at the two entries: the on-line picture and the viewer.
//
// For now this holds the off-line half only (no line, no capture, rows
// placed one after the other through the interlace passes, unscaled); the
// on-line reception and the full row placement take its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "image/gif_decoder.h"
#include "pc/heap.h"

namespace vanto {

struct App;

// The non-local exit that ends a picture.  Not derived from std::exception,
// so nothing catches it by accident.
struct PictureAbort {};

class GifReception {
 public:
  static constexpr std::size_t kStreamBufferSize = 8193;

  explicit GifReception(App& app);

  // The decoder; its byteSource is the GifByteSource hook.
  gif::GifDecoder decoder;
  // The current file block (viewer).  Allocated once at start-up; empty
  // when that failed.
  pc::HeapBlock StreamBuffer;
  // The bytes of StreamBuffer still to hand out.  A buffered source is
  // installed as gif::GifByteSource(&Refill, context, &stream); its Refill
  // fills StreamBuffer and returns HandOut(count).
  gif::GifByteWindow stream;
  // Set by a source that has nothing more to give: the block loop stops.
  bool streamEnded = false;

  // Empties the stream window, so the next byte refills; clears streamEnded.
  void ResetStream();
  // Makes StreamBuffer[0, count) the stream's next bytes and hands out the
  // first one (0 when count is 0, with nothing handed out).
  std::uint8_t HandOut(std::size_t count);

  // The viewer's picture file, closed when a picture is ended by Esc.
  std::function<void()> ClosePictureFileHook;

  bool OnlineMode = false;
  bool PacketMode = false;
  bool PictureAborted = false;
  bool Sound = true;
  bool GifPictureDone = false;
  bool GifCaptureReady = false;

  // Shows one GIF stream from the current byte source.  Returns at the
  // trailer; every other end is PictureAbort.
  void ShowGifStream();
  // Ends the picture with a message (none, and no pause, when empty) on a
  // cleared screen.
  [[noreturn]] void FailPicture(std::string_view text);
  // Ends the picture silently (Esc while drawing, an image the decoder
  // refuses).
  [[noreturn]] void AbortPictureByKey();

 private:
  void LoadDisplayPalette();
  void PlaceRow();
  void PollPictureKeys();

  App& app_;
  int row_ = 0;
  int pass_ = 5;
};

}  // namespace vanto
