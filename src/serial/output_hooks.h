// The output hooks: received text reaches the screen only through these.
// The serial driver points them at its plain teletype output, the terminal
// emulator at itself; the main loop, the macros and the pauses call them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace vanto {

struct OutputHooks {
  std::function<void(std::uint8_t)> displayCharHook;
  std::function<void(std::string_view)> displayStringHook;
  // What the conference editor runs while it waits for a key: the main
  // loop's handling of one received byte.
  std::function<void()> idleHook;
};

}  // namespace vanto
