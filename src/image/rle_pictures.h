// RLE pictures: received from the host while on line (drawn as they arrive
// and captured in "RLECAP.$$$") and shown from saved files by the viewer.
// A saved file carries no header, so its name says the resolution: .RLE is
// high, .RLM medium.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image/picture_services.h"
#include "pc/dos/dos_file_system.h"

namespace vanto {

class GifReception;
class PictureCaptures;
class Pictures;

class RlePictures {
 public:
  static constexpr std::string_view kCaptureName = "RLECAP.$$$";
  // Seconds the host may leave between two bytes; a silent line counts as
  // the byte 0.
  static constexpr std::uint32_t kByteTimeout = 20;

  // `gif` gives the picture beep's switch; `pictures` takes the hand-off
  // flags of an on-line picture.
  RlePictures(const PictureServices& services, GifReception& gif, Pictures& pictures);

  // The terminal's RLE hook: draws the picture from the line, beeps at a
  // normal end, waits for a key and returns in text mode.  False when the
  // user ended it with Esc.
  bool ReceiveRlePicture(bool highRes);
  // Shows a saved RLE file and leaves the display in graphics mode.  False
  // when the file cannot be opened (nothing is shown) or on Esc.
  bool ViewRleFile(bool highRes, std::string_view name);

  // The decoder over the line (20 seconds a byte, each current byte
  // captured while the capture is on) and over an open file (one byte a
  // read; the end of the file ends the picture).
  bool DecodeSerialRle(bool highRes);
  bool DecodeFileRle(bool highRes, pc::DosHandle file);

 private:
  // One run of pixels, left out where it lies outside the RLE mode's screen.
  void DrawClipped(std::int64_t y, int x1, int x2);
  // Esc waiting? Other keys are read and dropped.
  bool EscPressed();
  void Beep();

  pc::Machine& machine_;
  pc::DosFileSystem& dos_;
  pc::ScreenKit& kit_;
  SerialDriver& serial_;
  TimeServices& time_;
  VideoOutput& video_;
  GifReception& gif_;
  Pictures& pictures_;
  PictureCaptures& captures_;
  bool captureOn_ = false;
  pc::DosHandle capture_ = 0;
};

}  // namespace vanto
