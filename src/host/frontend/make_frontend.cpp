/*
 * Gives displays their default way to print a notice and to wait, and picks a display class by
 * name. The default wait lends the caller's descriptor list one more entry for the input while
 * ppoll() sleeps, then takes it off, so the caller gets its own entries back with their results.
 */
#include <poll.h>
#include <time.h>

#include <cstdio>

#include "host/frontend.h"
#include "host/frontend/null_frontend.h"
#include "host/frontend/sdl_frontend.h"
#include "host/frontend/tty_frontend.h"

namespace host {

void Frontend::Notice(const std::string& text) { std::fprintf(stderr, "vanto: %s\n", text.c_str()); }

void Frontend::Wait(std::vector<pollfd>& fds, pc::Nanos timeout) {
  const int input = input_fd();
  // Has to be the last entry: back() and pop_back() below count on it.
  if (input >= 0) fds.push_back({input, POLLIN, 0});
  const timespec t{static_cast<time_t>(timeout / pc::kSecond), static_cast<long>(timeout % pc::kSecond)};
  ppoll(fds.data(), fds.size(), &t, nullptr);
  if (input >= 0) {
    // A terminal that has gone stays "ready" for ever: waiting on it again
    // would return at once, every time.
    if (fds.back().revents & (POLLHUP | POLLERR | POLLNVAL)) InputHungUp();
    fds.pop_back();
  }
}

std::unique_ptr<Frontend> MakeFrontend(const std::string& name, std::string& error,
                                       const FrontendOptions& options) {
  if (name == "tty") return std::make_unique<TtyFrontend>(options.tty_graphics, options.title);
  if (name == "none") return std::make_unique<NullFrontend>();
  if (name == "sdl") return std::make_unique<SdlFrontend>(options.title, options.smooth_scaling);
  error = "unknown display '" + name + "' (tty, sdl, none)";
  return nullptr;
}

}  // namespace host
