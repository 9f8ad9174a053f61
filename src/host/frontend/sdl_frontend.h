// The machine's screen in a window of its own (SDL2): every text and
// graphics mode as the card draws it, pixel for pixel, in the shape of the
// monitor it was made for; the window's keys as the machine's keyboard;
// the speaker on the sound card.
//
// The picture is scaled on the processor into the window's own surface and
// only the rows that changed are sent to the display, so a blinking cursor
// costs a few rows, not a whole frame, with or without a graphics card.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/frontend/fd_waker.h"
#include "host/frontend/sdl_audio.h"
#include "host/frontend/sdl_keys.h"
#include "host/frontend/smooth_scaler.h"
#include "host/frontend/window_fit.h"

namespace host {

// Why no window opens when SDL finds no display to open it on, from the
// display variables.
std::string NoDisplayReason(const char* x_display, const char* wayland_display);

class SdlFrontend final : public Frontend {
 public:
  // `title`: the window's name; `smooth`: filtered scaling to fill the
  // window instead of whole rows.
  SdlFrontend(std::string title, bool smooth);
  ~SdlFrontend() override;

  bool Open(std::string& error) override;
  void Present(const pc::Frame& screen) override;
  bool wants_pixels() const override { return true; }
  void PollKeys(std::vector<std::uint16_t>& keys) override;
  void TakePasted(std::vector<std::uint16_t>& keys) override;
  int input_fd() const override { return -1; }
  void Wait(std::vector<pollfd>& fds, pc::Nanos timeout) override;
  bool quit_requested() const override { return quit_; }
  void Notice(const std::string& text) override;
  void Tone(int hz) override;
  void Close() override;

 private:
  // Copies rows `first` to `last` of the picture into the window and shows
  // them; everything when `all` (the window is new, resized or uncovered).
  void Show(int first, int last, bool all);
  void ShowTitle();
  // Shift-Insert pastes the clipboard, the middle button the X selection;
  // each the other when its own is empty.
  void Paste(bool selection_first);

  const std::string title_;
  const bool smooth_;
  bool open_ = false;
  bool own_video_ = false;
  bool shown_ = false;  // the window is shown once the first frame is drawn
  bool quit_ = false;
  bool redraw_ = false;  // the window needs everything again
  SDL_Window* window_ = nullptr;
  // The X server's connection: the window waits on it and the lines'
  // descriptors in one poll().  -1 elsewhere (Wayland), where the helper
  // thread wakes the window's event wait.
  int x_fd_ = -1;
  Uint32 wake_event_ = 0;
  SdlKeys keys_;
  // A missing sound device is told as a notice, once.
  SdlAudio audio_{[this](const std::string& why) { Notice(why); }};
  std::unique_ptr<FdWaker> waker_;

  // The picture at its own size, in the window surface's pixel format.
  SDL_Surface* picture_ = nullptr;
  Uint32 picture_format_ = 0;
  int aspect_x_ = 4;
  int aspect_y_ = 3;
  // What the picture holds, to find the rows that changed.
  std::vector<std::uint8_t> shown_pixels_;
  std::array<pc::Rgb, 256> shown_palette_{};
  // Where the picture goes in the window, and the picture column of each
  // window column there.
  Box box_;
  std::vector<int> columns_;
  SmoothScaler scaler_;

  std::vector<std::uint16_t> pasted_;
  std::string notice_;
  Uint32 notice_until_ = 0;
};

}  // namespace host
