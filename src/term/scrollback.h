// The scrollback buffer: lines that scroll off the top of the terminal.
#pragma once

#include <string_view>

namespace vanto {

struct App;

class Scrollback {
 public:
  explicit Scrollback(App& app);
  bool CreateScrollback();
  void PushScrollbackLine(std::string_view line);
  void ViewScrollback();
  bool scrollbackReady = false;

 private:
  App& app_;
};

}  // namespace vanto
