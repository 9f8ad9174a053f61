// The PC speaker on the host's sound card, through SDL audio.  The device
// is opened when the first tone sounds; without one (no sound card, no
// sound server) tones are silent and nothing else changes.
#pragma once

#include <SDL.h>

#include <memory>

#include "host/frontend/square_wave.h"

namespace host {

class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio() { Close(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // A tone of `hz` starts, or (0) stops.
  void Tone(int hz);
  bool has_device() const { return device_ != 0; }
  // Closes the device; a later tone opens it again.
  void Close();

 private:
  bool Open();
  static void Fill(void* self, Uint8* stream, int bytes);

  bool tried_ = false;
  bool own_subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SquareWave> wave_;
};

}  // namespace host
