#include "host/frontend.h"
#include "host/frontend/null_frontend.h"
#include "host/frontend/tty_frontend.h"

#include <cstdio>

namespace host {

void Frontend::Notice(const std::string& text) { std::fprintf(stderr, "vanto: %s\n", text.c_str()); }

std::unique_ptr<Frontend> MakeFrontend(const std::string& name, std::string& error) {
  if (name == "tty") return std::make_unique<TtyFrontend>();
  if (name == "none") return std::make_unique<NullFrontend>();
  if (name == "sdl") {
    error = "the sdl display is not built yet";
  } else {
    error = "unknown display '" + name + "' (tty, sdl, none)";
  }
  return nullptr;
}

}  // namespace host
