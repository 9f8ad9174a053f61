// The PC speaker on the host's sound card, through SDL audio.  The device
// is opened when the first tone sounds; without one (no sound card, no
// sound server) tones are silent and nothing else changes.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "host/frontend/square_wave.h"

namespace host {

class SdlAudio {
 public:
  // `tell` hears once why there is no sound ("no sound: REASON") when the
  // device cannot be opened; the sound libraries' own complaints are kept
  // off standard error.
  explicit SdlAudio(std::function<void(const std::string&)> tell = {}) : tell_(std::move(tell)) {}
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
  bool OpenQuietly(std::string& reason);
  static void Fill(void* self, Uint8* stream, int bytes);

  const std::function<void(const std::string&)> tell_;
  bool tried_ = false;
  bool told_ = false;  // the reason is told once, however often it is tried
  bool own_subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SquareWave> wave_;
};

}  // namespace host
