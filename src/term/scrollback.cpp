#include "term/scrollback.h"

namespace vanto {

Scrollback::Scrollback(App& app) : app_(app) {}
bool Scrollback::CreateScrollback() { return scrollbackReady = false; }
void Scrollback::PushScrollbackLine(std::string_view) {}
void Scrollback::ViewScrollback() {}

}  // namespace vanto
