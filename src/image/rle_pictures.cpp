#include "image/rle_pictures.h"

#include "core/app.h"
#include "serial/sound.h"
#include "image/gif_reception.h"
#include "image/pictures.h"
#include "image/rle_decoder.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"
#include "serial/time_services.h"
#include "video/video_output.h"

namespace vanto {

RlePictures::RlePictures(App& app) : app_(app) {}

void RlePictures::DrawClipped(std::int64_t y, int x1, int x2) {
  const VideoState& v = app_.video->state;
  int row = 0;
  if (rle::ClipRun(y, x1, x2, v.screenWidth, v.screenHeight, row)) app_.video->DrawRun(row, x1, x2);
}

bool RlePictures::EscPressed() {
  pc::ScreenKit& kit = app_.kit;
  if (!kit.KeyWaiting()) return false;
  return kit.ReadKeyCode() == pc::key::kEsc;
}

void RlePictures::Beep() {
  if (!app_.gif->Sound) return;
  vanto::Sound(app_.machine, 440);
  app_.machine.Delay(100);
  NoSound(app_.machine);
}

bool RlePictures::DecodeSerialRle(bool highRes) {
  SerialDriver& serial = *app_.serial;
  pc::DosFileSystem& dos = app_.machine.dos();
  const auto read = [&] {
    // A byte that does not come counts as 0.
    return rle::RleByte{static_cast<std::uint8_t>(serial.ReceiveByteTimeout(kByteTimeout)), true};
  };
  const auto capture = [&](std::uint8_t b) {
    if (!captureOn_) return true;
    std::size_t done = 0;
    if (dos.Write(capture_, &b, 1, done) == pc::kDosOk && done == 1) return true;
    // The capture is given up, and the picture ends here.
    captureOn_ = false;
    app_.pictures->RleCaptureReady = false;
    return false;
  };
  return rle::DecodeRle(
      highRes, read, capture, [&](std::int64_t y, int x1, int x2) { DrawClipped(y, x1, x2); },
      [&] { return EscPressed(); });
}

bool RlePictures::DecodeFileRle(bool highRes, pc::DosHandle file) {
  pc::Machine& machine = app_.machine;
  const auto read = [&] {
    rle::RleByte b;
    std::size_t done = 0;
    b.ok = machine.DosRead(file, &b.value, 1, done) == pc::kDosOk && done == 1;
    if (!b.ok) b.value = 0;
    return b;
  };
  return rle::DecodeRle(
      highRes, read, [](std::uint8_t) { return true; },
      [&](std::int64_t y, int x1, int x2) { DrawClipped(y, x1, x2); }, [&] { return EscPressed(); });
}

bool RlePictures::ReceiveRlePicture(bool highRes) {
  Pictures& pictures = *app_.pictures;
  pc::DosFileSystem& dos = app_.machine.dos();
  captureOn_ = dos.Create(kCaptureName, 0, capture_) == pc::kDosOk;
  pictures.RleCaptureReady = captureOn_;

  app_.time->showClock = false;
  app_.time->showTimers = false;
  app_.video->EnterRlePictureMode();
  pictures.RleHighRes = highRes;

  const bool result = DecodeSerialRle(highRes);
  if (captureOn_) dos.Close(capture_);
  captureOn_ = false;

  if (result) Beep();
  app_.kit.ReadKeyCode();  // also after an Esc
  app_.video->LeavePictureMode();
  app_.kit.ReinitScreen();
  app_.time->showClock = true;
  app_.time->showTimers = true;
  pictures.RlePictureDone = result;
  return result;
}

bool RlePictures::ViewRleFile(bool highRes, std::string_view name) {
  pc::DosFileSystem& dos = app_.machine.dos();
  pc::DosHandle file = 0;
  if (dos.Open(name, pc::DosAccess::kRead, file) != pc::kDosOk) return false;
  bool result = false;
  try {
    app_.video->EnterRlePictureMode();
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
