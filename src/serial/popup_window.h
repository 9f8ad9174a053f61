// A framed pop-up window over the screen, and what the layers below the
// terminal core ask of the pop-ups: to open and close windows of their own
// (the transfer window, the picture's initialisation window).  The core's
// Popups draws them, in the active colours, with the screen underneath
// saved in the budgeted heap.
#pragma once

#include <string_view>

#include "pc/heap.h"
#include "pc/kit/screen_kit.h"

namespace vanto {

struct PopupWindow {
  pc::Rect savedWindow;
  pc::Rect rect;
  pc::CursorState savedCursor;
  pc::HeapBlock buffer;  // the covered cells; a full screen fits
  bool open = false;
};

class PopupScreen {
 public:
  // Opens the pop-up; false (and nothing changed) when its buffer cannot
  // be allocated.
  virtual bool OpenPopup(PopupWindow& w, int x1, int y1, int x2, int y2, std::string_view title) = 0;
  // Puts back the window, the screen and the cursor it covered.
  virtual void ClosePopup(PopupWindow& w) = 0;

 protected:
  ~PopupScreen() = default;
};

}  // namespace vanto
