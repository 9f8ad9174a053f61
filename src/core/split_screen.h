// Split-screen (conference) mode.
#pragma once

#include "pc/kit/screen_kit.h"

namespace vanto {

struct App;

class SplitScreen {
 public:
  explicit SplitScreen(App& app);
  void Init();
  void Run();
  // The two cursors swapped around each received byte.
  pc::CursorState typingCursor;
  pc::CursorState terminalCursor;

 private:
  App& app_;
};

}  // namespace vanto
