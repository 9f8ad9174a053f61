/*
 * Repeats each typed line until the caller enters an empty one or the call ends.
 */
#include "hostsim/pages.h"

namespace hostsim {

void EchoPage(Call& call, const SessionOptions&) {
  call.Print("\r\nType lines; an empty line returns to the menu.\r\n");
  for (;;) {
    const auto line = call.ReadLine();
    if (!line || line->empty()) return;
    call.Print("You typed: " + *line + "\r\n");
  }
}

}  // namespace hostsim
