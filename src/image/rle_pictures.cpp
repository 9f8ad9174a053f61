/*
 * Draws RLE pictures from the serial line or from a file through the one decoder rle::DecodeRle,
 * which gets its bytes, capture, drawing and Esc check as lambdas. A line picture is also written
 * to the capture file, and its outcome is left in the flags of Pictures. captureOn_ means that
 * capture_ is open, so whoever closes the handle must clear it.
 */
#include "image/rle_pictures.h"

#include "image/picture_captures.h"

#include "image/gif_reception.h"
#include "image/pictures.h"
#include "image/rle_decoder.h"
#include "pc/dos/dos_file_system.h"
#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"
#include "serial/sound.h"
#include "serial/time_services.h"
#include "video/video_output.h"

namespace vanto {

RlePictures::RlePictures(const PictureServices& s, GifReception& gif, Pictures& pictures)
    : machine_(s.machine),
      dos_(s.dos),
      kit_(s.kit),
      serial_(s.serial),
      time_(s.time),
      video_(s.video),
      gif_(gif),
      pictures_(pictures),
      captures_(s.captures) {}

void RlePictures::DrawClipped(std::int64_t y, int x1, int x2) {
  const VideoState& v = video_.state;
  int row = 0;
  // The decoder sets no lower limit to its rows, so on a 192-row screen a run at row 192 is
  // dropped here. ClipRun trims x1 and x2 in place.
  if (rle::ClipRun(y, x1, x2, v.screenWidth, v.screenHeight, row)) video_.DrawRun(row, x1, x2);
}

bool RlePictures::EscPressed() {
  pc::ScreenKit& kit = kit_;
  if (!kit.KeyWaiting()) return false;
  // Reached only with a key waiting, so the picture never stops for input. One key is taken per
  // call, so an Esc behind other keys is seen some pairs later.
  return kit.ReadKeyCode() == pc::key::kEsc;
}

void RlePictures::Beep() {
  if (!gif_.sound) return;
  Sound(machine_, 440);
  machine_.Delay(100);
  NoSound(machine_);
}

bool RlePictures::DecodeSerialRle(bool highRes) {
  SerialDriver& serial = serial_;
  pc::DosFileSystem& dos = dos_;
  // Zeros also end a silent picture: as a foreground byte, 0 - 32 is negative and stops the
  // decoder. Silence therefore lasts one timeout, or two when it begins at a background byte.
  const auto read = [&] {
    // A byte that does not come counts as 0.
    return rle::RleByte{static_cast<std::uint8_t>(serial.ReceiveByteTimeout(kByteTimeout)), true};
  };
  const auto capture = [&](std::uint8_t b) {
    if (!captureOn_) return true;
    std::size_t done = 0;
    const pc::DosError error = dos.Write(capture_, &b, 1, done);
    // DOS can report success and still write nothing when the disk is full, so the count is
    // checked too.
    if (error == pc::kDosOk && done == 1) return true;
    // The capture is given up, and the picture ends here.
    captures_.Failed("write", kCaptureName, error ? error : pc::kDosDiskFull);
    dos.Close(capture_);
    captureOn_ = false;
    pictures_.rleCaptureReady = false;
    return false;
  };
  return rle::DecodeRle(
      highRes, read, capture, [&](std::int64_t y, int x1, int x2) { DrawClipped(y, x1, x2); },
      [&] { return EscPressed(); });
}

bool RlePictures::DecodeFileRle(bool highRes, pc::DosHandle file) {
  pc::Machine& machine = machine_;
  const auto read = [&] {
    rle::RleByte b;
    std::size_t done = 0;
    // At the end of the file the read succeeds with 0 bytes; only the count shows it.
    b.ok = machine.DosRead(file, &b.value, 1, done) == pc::kDosOk && done == 1;
    if (!b.ok) b.value = 0;
    return b;
  };
  return rle::DecodeRle(
      highRes, read, [](std::uint8_t) { return true; },
      [&](std::int64_t y, int x1, int x2) { DrawClipped(y, x1, x2); }, [&] { return EscPressed(); });
}

bool RlePictures::ReceiveRlePicture(bool highRes) {
  Pictures& pictures = pictures_;
  pc::DosFileSystem& dos = dos_;
  captureOn_ = captures_.Create(kCaptureName, capture_) == PictureCaptures::Open::kOpen;
  pictures.rleCaptureReady = captureOn_;

  time_.showClock = false;
  time_.showTimers = false;
  video_.EnterRlePictureMode();
  pictures.rleHighRes = highRes;

  const bool result = DecodeSerialRle(highRes);
  // After a failed write the capture lambda has already closed the handle and cleared captureOn_.
  if (captureOn_) dos.Close(capture_);
  captureOn_ = false;

  if (result) Beep();
  kit_.ReadKeyCode();  // also after an Esc
  video_.LeavePictureMode();
  kit_.ReinitScreen();
  time_.showClock = true;
  time_.showTimers = true;
  // True also when a failed capture write cut the picture short; rleCaptureReady is false then.
  pictures.rlePictureDone = result;
  return result;
}

bool RlePictures::ViewRleFile(bool highRes, std::string_view name) {
  pc::DosFileSystem& dos = dos_;
  pc::DosHandle file = 0;
  if (dos.Open(name, pc::DosAccess::kRead, file) != pc::kDosOk) return false;
  bool result = false;
  try {
    video_.EnterRlePictureMode();
    result = DecodeFileRle(highRes, file);
  } catch (...) {
    dos.Close(file);
    throw;
  }
  dos.Close(file);
  if (result) Beep();
  return result;
}

}  // namespace vanto
