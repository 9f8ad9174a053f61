#include "host/frontend/sdl_frontend.h"

#include <SDL_syswm.h>
#include <poll.h>

#include "host/frontend/pasted_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// SDL keeps its connection to the session bus until the process ends (this
// version of SDL cannot be asked to close it): the leak checker of a
// sanitizer build is not to count it as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace host {

namespace {

// How long a notice stays in the window's title.
constexpr Uint32 kNoticeMs = 6000;

// SDL's drivers that open no window anyone can see: taken only when the
// user names them (SDL_VIDEODRIVER=dummy), never as a fallback for a
// display that is not there.
bool WindowlessDriver(const char* driver) {
  for (const char* name : {"offscreen", "dummy", "evdev"})
    if (driver && std::strcmp(driver, name) == 0) return true;
  return false;
}

std::string Quoted(const char* value) { return std::string("'") + value + "'"; }

bool Set(const char* value) { return value && *value; }

std::string WindowDrivers(const char* x_display, const char* wayland_display) {
  std::string drivers;
  if (Set(x_display)) drivers = "x11";
  if (Set(wayland_display)) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers.empty() ? "kmsdrm" : drivers;
}

}  // namespace

std::string NoDisplayReason(const char* x_display, const char* wayland_display) {
  if (!Set(x_display) && !Set(wayland_display))
    return "there is no display to open it on: neither DISPLAY nor WAYLAND_DISPLAY is set "
           "(--display=tty shows the screen in a terminal)";
  std::string why;
  if (Set(x_display)) why = "the X display " + Quoted(x_display);
  if (Set(wayland_display))
    why += (why.empty() ? "the Wayland display " : " nor the Wayland display ") + Quoted(wayland_display);
  return why + " cannot be opened: is it running, and may this user use it?";
}

namespace {

bool SameRow(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int y, int w) {
  const auto at = static_cast<std::ptrdiff_t>(y) * w;
  return std::equal(a.begin() + at, a.begin() + at + w, b.begin() + at);
}

}  // namespace

SdlFrontend::SdlFrontend(std::string title, bool smooth) : title_(std::move(title)), smooth_(smooth) {}

SdlFrontend::~SdlFrontend() { Close(); }

bool SdlFrontend::Open(std::string& error) {
  if (open_) return true;
  // A terminal program has no business keeping the screen saver away.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's surface is the picture's: no graphics library behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // A driver the user names (SDL_VIDEODRIVER) is taken as it is; else
    // only those of the displays the environment names are tried (which
    // also keeps a missing Wayland from complaining on the terminal), or
    // the console's own screen when there is none.
    const bool named = Set(SDL_GetHint(SDL_HINT_VIDEODRIVER));
    if (!named) SDL_SetHint(SDL_HINT_VIDEODRIVER, WindowDrivers(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")).c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("no window: ") +
              (named ? SDL_GetError() : NoDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")));
      return false;
    }
    own_video_ = true;
    // With no display SDL falls back on a driver that draws where nobody
    // looks: a program running unseen on its line.
    if (!named && WindowlessDriver(SDL_GetCurrentVideoDriver())) {
      error = "no window: " + NoDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
      Close();
      return false;
    }
  }
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 720, 540,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("no window: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
#if defined(SDL_VIDEO_DRIVER_X11)
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
    x_fd_ = ConnectionNumber(info.info.x11.display);
#endif
  if (x_fd_ < 0) {
    wake_event_ = SDL_RegisterEvents(1);
    waker_ = std::make_unique<FdWaker>([this] {
      SDL_Event e{};
      e.type = wake_event_;
      SDL_PushEvent(&e);
    });
  }
  SDL_StartTextInput();
  open_ = true;
  return true;
}

void SdlFrontend::Present(const pc::Frame& frame) {
  if (!open_ || frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<std::size_t>(frame.width) * frame.height)
    return;
  if (!shown_) {
    // The window opens at a size that suits the first screen.
    SDL_Rect usable{0, 0, 1280, 960};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Box size = NaturalWindowSize(frame.width, frame.height, frame.aspect_x, frame.aspect_y,
                                       usable.w * 9 / 10, usable.h * 9 / 10);
    if (size.w > 0) SDL_SetWindowSize(window_, size.w, size.h);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window_);
    shown_ = true;
    redraw_ = true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;

  bool all = redraw_;
  if (!picture_ || picture_->w != frame.width || picture_->h != frame.height ||
      picture_format_ != surface->format->format || frame.aspect_x != aspect_x_ ||
      frame.aspect_y != aspect_y_) {
    if (picture_) SDL_FreeSurface(picture_);
    picture_ = SDL_CreateRGBSurfaceWithFormat(0, frame.width, frame.height, 32, surface->format->format);
    if (!picture_) return;
    picture_format_ = surface->format->format;
    aspect_x_ = frame.aspect_x;
    aspect_y_ = frame.aspect_y;
    shown_pixels_.clear();
    // The column map was made for the old width; a new mode may fit the
    // same box (640x200 after 320x200) and must not read past its rows.
    box_ = Box{};
    all = true;
  }

  // Only the rows that changed are drawn again: a blinking cursor is a few
  // rows of one cell.
  const int w = frame.width;
  int first = 0, last = frame.height - 1;
  if (shown_pixels_.size() == frame.pixels.size() && shown_palette_ == frame.palette) {
    while (first <= last && SameRow(frame.pixels, shown_pixels_, first, w)) ++first;
    while (last >= first && SameRow(frame.pixels, shown_pixels_, last, w)) --last;
  }
  if (first <= last) {
    std::array<Uint32, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const pc::Rgb c = frame.palette[i];
      colours[i] = SDL_MapRGB(picture_->format, c.r, c.g, c.b);
    }
    for (int y = first; y <= last; ++y) {
      auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(picture_->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * picture_->pitch);
      const std::uint8_t* in = frame.pixels.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) out[x] = colours[in[x]];
    }
    if (shown_pixels_.size() == frame.pixels.size()) {
      const auto row = [w](int y) { return static_cast<std::ptrdiff_t>(y) * w; };
      std::copy(frame.pixels.begin() + row(first), frame.pixels.begin() + row(last + 1), shown_pixels_.begin() + row(first));
    } else {
      shown_pixels_ = frame.pixels;
    }
    shown_palette_ = frame.palette;
  }
  if (all || first <= last) Show(first, last, all);
}

void SdlFrontend::Show(int first, int last, bool all) {
  redraw_ = false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || !picture_) return;
  const int pw = picture_->w, ph = picture_->h;
  const Box box = FitPicture(pw, ph, aspect_x_, aspect_y_, surface->w, surface->h, smooth_);
  if (box.w <= 0 || box.h <= 0) return;
  if (box != box_ || static_cast<int>(columns_.size()) != box.w) {
    box_ = box;
    columns_.resize(static_cast<std::size_t>(box.w));
    for (int dx = 0; dx < box.w; ++dx)
      columns_[static_cast<std::size_t>(dx)] = static_cast<int>(static_cast<std::int64_t>(dx) * pw / box.w);
    all = true;
  }
  if (all) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    first = 0;
    last = ph - 1;
  }

  SDL_Rect changed{box.x, box.y, box.w, box.h};
  if (smooth_ && surface->format->BytesPerPixel == 4) {
    // Filtering reaches into the neighbouring rows: the window rows that
    // the changed picture rows reach, and no others.
    if (!scaler_.prepared_for(pw, ph, box.w, box.h)) {
      scaler_.Prepare(pw, ph, box.w, box.h);
      first = 0;
      last = ph - 1;
    }
    int top = 0, end = 0;
    scaler_.RowsReached(first, last, top, end);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* at = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                static_cast<std::ptrdiff_t>(box.y) * surface->pitch) + box.x;
    scaler_.Scale(static_cast<const std::uint32_t*>(picture_->pixels), picture_->pitch, at, surface->pitch, top, end);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    changed.y = box.y + top;
    changed.h = end - top;
  } else if (smooth_) {
    SDL_Rect to = changed;
    if (SDL_SoftStretchLinear(picture_, nullptr, surface, &to) != 0) SDL_BlitScaled(picture_, nullptr, surface, &to);
  } else if (surface->format->BytesPerPixel == 4) {
    // The window rows that show picture rows `first` to `last`.
    const auto top = static_cast<int>((static_cast<std::int64_t>(first) * box.h + ph - 1) / ph);
    const auto end = static_cast<int>((static_cast<std::int64_t>(last + 1) * box.h + ph - 1) / ph);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int dy = top; dy < end; ++dy) {
      const int sy = static_cast<int>(static_cast<std::int64_t>(dy) * ph / box.h);
      const auto* in = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(picture_->pixels) +
                                                       static_cast<std::ptrdiff_t>(sy) * picture_->pitch);
      auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(box.y + dy) * surface->pitch) + box.x;
      for (int dx = 0; dx < box.w; ++dx) out[dx] = in[columns_[static_cast<std::size_t>(dx)]];
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    changed.y = box.y + top;
    changed.h = end - top;
  } else {
    SDL_Rect to = changed;
    SDL_BlitScaled(picture_, nullptr, surface, &to);
  }
  if (all) {
    SDL_UpdateWindowSurface(window_);
  } else if (changed.h > 0) {
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  }
}

void SdlFrontend::PollKeys(std::vector<std::uint16_t>& keys) {
  if (!open_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_INSERT && (e.key.keysym.mod & KMOD_SHIFT) &&
            !(e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT))) {
          Paste(false);
          break;
        }
        if (keys_.KeyDown(e.key.keysym, keys) == SdlKeys::Action::kToggleFullScreen) {
          const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        break;
      case SDL_TEXTINPUT: keys_.TextInput(e.text.text, keys); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_MIDDLE) Paste(true);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN: redraw_ = true; break;
          default: break;
        }
        break;
      default: break;  // the helper's wake-up among them
    }
  }
  keys_.EndOfEvents(keys);
  if (redraw_ && shown_ && picture_) Show(0, picture_->h - 1, true);
  if (notice_until_ && SDL_TICKS_PASSED(SDL_GetTicks(), notice_until_)) {
    notice_until_ = 0;
    notice_.clear();
    ShowTitle();
  }
}

namespace {
// SDL's text, taken and freed; empty when there is none.
std::string Taken(char* text) {
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}
}  // namespace

void SdlFrontend::Paste(bool selection_first) {
  const auto clipboard = [] { return SDL_HasClipboardText() ? Taken(SDL_GetClipboardText()) : std::string(); };
  const auto selection = [] {
#if SDL_VERSION_ATLEAST(2, 26, 0)
    return SDL_HasPrimarySelectionText() ? Taken(SDL_GetPrimarySelectionText()) : std::string();
#else
    return std::string();
#endif
  };
  std::string text = selection_first ? selection() : clipboard();
  if (text.empty()) text = selection_first ? clipboard() : selection();
  AppendPastedKeys(text, pasted_);
}

void SdlFrontend::TakePasted(std::vector<std::uint16_t>& keys) {
  keys.insert(keys.end(), pasted_.begin(), pasted_.end());
  pasted_.clear();
}

void SdlFrontend::Wait(std::vector<pollfd>& fds, pc::Nanos timeout) {
  if (!open_) {
    Frontend::Wait(fds, timeout);
    return;
  }
  // Whole milliseconds, rounded up: waking early would only spin.
  const int ms = static_cast<int>(
      std::min<pc::Nanos>((timeout + pc::kMillisecond - 1) / pc::kMillisecond, 1000));
  if (ms <= 0) return;
  if (x_fd_ >= 0) {
    // What the server has sent is taken in first (that also sends what we
    // asked of it); with no event waiting, one poll() on its connection and
    // the lines together: no thread to wake and to stop each time.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    fds.push_back({x_fd_, POLLIN, 0});
    poll(fds.data(), fds.size(), ms);
    fds.pop_back();
    return;
  }
  // SDL_WaitEventTimeout looks at the window's events first and returns at
  // once when there are any; the helper wakes it for the lines.
  if (!fds.empty()) waker_->Watch(fds);
  SDL_WaitEventTimeout(nullptr, ms);
  if (!fds.empty()) waker_->Stop(fds);
}

void SdlFrontend::Notice(const std::string& text) {
  Frontend::Notice(text);
  if (!open_) return;
  notice_ = text;
  notice_until_ = SDL_GetTicks() + kNoticeMs;
  if (notice_until_ == 0) notice_until_ = 1;
  ShowTitle();
}

void SdlFrontend::ShowTitle() {
  if (!window_) return;
  const std::string title = notice_.empty() ? title_ : title_ + ": " + notice_;
  SDL_SetWindowTitle(window_, title.c_str());
}

void SdlFrontend::Tone(int hz) {
  if (open_) audio_.Tone(hz);
}

void SdlFrontend::Close() {
  waker_.reset();
  audio_.Close();
  if (picture_) SDL_FreeSurface(picture_);
  picture_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  x_fd_ = -1;
  if (open_) SDL_StopTextInput();
  open_ = false;
  shown_ = false;
  if (own_video_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    own_video_ = false;
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
}

}  // namespace host
