#include "host/frontend/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace host {

namespace {

// Standard error goes to /dev/null while it lives.  The sound libraries
// that SDL loads report a missing card on it in many lines of their own
// (the ALSA library eight at each try); SDL's error says the same in one.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

void SdlAudio::Close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  wave_.reset();
  if (own_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  own_subsystem_ = false;
  tried_ = false;
}

void SdlAudio::Tone(int hz) {
  if (hz > 0 && !Open()) return;
  if (wave_) wave_->set_hz(hz);
}

bool SdlAudio::Open() {
  if (device_) return true;
  if (tried_) return false;
  tried_ = true;
  std::string reason;
  if (OpenQuietly(reason)) return true;
  if (reason.empty()) reason = "no audio device";
  if (!told_ && tell_) tell_("no sound: " + reason);
  told_ = true;
  return false;
}

bool SdlAudio::OpenQuietly(std::string& reason) {
  const QuietStderr quiet;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      reason = SDL_GetError();
      return false;
    }
    own_subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a beep starts when the program starts it
  want.callback = &SdlAudio::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    reason = SDL_GetError();
    return false;
  }
  wave_ = std::make_unique<SquareWave>(have.freq);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Fill(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const auto count = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
  if (!audio->wave_) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = 0;
    return;
  }
  audio->wave_->Fill(samples, count);
}

}  // namespace host
