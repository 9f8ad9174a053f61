// Shared pieces of the terminal tests: a started VANTO, bytes from the host,
// rows of text filled in for the erase and scroll cases.
#pragma once

#include <string>

#include "core/app.h"
#include "term/emulator.h"
#include "term/scrollback.h"
#include "vanto_harness.h"

namespace vanto::test {

inline constexpr char kEsc = '\x1b';

// "row01" CR LF "row02" ... "rowNN", the cursor left after the last one.
inline std::string NumberedRows(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) s += "\r\n";
    s += (i < 10 ? "row0" : "row") + std::to_string(i);
  }
  return s;
}

// The host sends `bytes` and VANTO handles them all.
inline void Receive(VantoHarness& h, std::string_view bytes) {
  h.HostSends(bytes);
  ASSERT_TRUE(h.RunUntilIdle()) << h.ScreenDump();
}

}  // namespace vanto::test
