// Where the machine's screen is shown and its keyboard typed on: a terminal,
// a window, or nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/video/frame.h"

struct pollfd;

namespace host {

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Takes over the display.  False with the host's reason in `error`.
  virtual bool Open(std::string& error) = 0;

  // Shows the screen.  Called by the host loop when something changed, at
  // most a few dozen times a second; draws only what changed.  `pixels`:
  // whether the frontend wants text modes drawn as pixels (which needs the
  // fonts); a terminal shows the cells instead.
  virtual void Present(const pc::Frame& screen) = 0;
  virtual bool wants_pixels() const { return false; }

  // Reads what the user typed since the last call, as BIOS key codes (scan
  // code high, character low), in order.  Never blocks.
  virtual void PollKeys(std::vector<std::uint16_t>& keys) = 0;

  // What the user pasted since the last call (the window's clipboard or X
  // selection, a terminal's bracketed paste), appended as the keys that
  // type it.  The host types them one at a time, as a typist would.
  virtual void TakePasted(std::vector<std::uint16_t>& /*keys*/) {}

  // The descriptor to wait on for key input; -1 when none.
  virtual int input_fd() const = 0;
  // How long a key sequence may stay incomplete (a lone Esc) before
  // PollKeys should be called again even without input, in milliseconds;
  // 0 when nothing is pending.
  virtual int pending_input_ms() const { return 0; }

  // Waits until one of `fds` is ready (their revents set), a key comes,
  // or `timeout` has passed.  The terminal polls its input descriptor with
  // them; the window sleeps in its event queue and has a helper thread poll
  // the descriptors.
  virtual void Wait(std::vector<pollfd>& fds, pc::Nanos timeout);

  // The user closed the display (the window) or the terminal hung up: the
  // program is to end.
  virtual bool quit_requested() const { return false; }
  // Wait found the input descriptor hung up or failed.
  virtual void InputHungUp() {}

  // A message from the host side for the user (a line that failed, and
  // why).  Unless the display shows it some other way, it goes to
  // standard error at once.
  virtual void Notice(const std::string& text);
  // The program has ended: a notice still covering part of the screen
  // gives way, so the last screen shows whole (the notice is told again
  // when the display closes).
  virtual void EndNotice() {}

  // The speaker: a tone of `hz` starts, or (hz == 0) stops.
  virtual void Tone(int /*hz*/) {}

  // A child program (the DOS shell) gets the display and keyboard, and
  // gives them back.  Resume redraws everything.
  virtual void Suspend() {}
  virtual void Resume() {}

  // The program ended: give the display back so that what was last shown
  // (a banner, a message) stays readable.
  virtual void Close() = 0;
};

// How the display is to look, from the host options.
struct FrontendOptions {
  std::string title = "VANTO";  // the window's name
  bool smooth_scaling = false;  // the window: filtered, filling it
  std::string tty_graphics = "auto";  // auto, blocks or sixel[,16|256|24bit]
};

// "tty", "sdl" or "none"; null with `error` for an unknown name.
std::unique_ptr<Frontend> MakeFrontend(const std::string& name, std::string& error,
                                       const FrontendOptions& options = {});

}  // namespace host
