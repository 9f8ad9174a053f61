// Paging back through the scrollback buffer on the terminal window.
#include <algorithm>

#include "pc/kit/screen_kit.h"
#include "term/scrollback.h"
#include "term/term_window.h"

namespace vanto {

namespace {
// Scan codes of the keys the viewer answers (character byte 0).
constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kEnd = 79, kDown = 80, kPgDn = 81;
constexpr std::uint8_t kEscChar = 27;
}  // namespace

void Scrollback::DrawPage(int top) {
  pc::ScreenKit& kit = kit_;
  const pc::Rect& w = kTermWindow;
  // Rows past the end of the grid are left as they are.
  for (int i = 0; i < kPage && top + i <= rows_; ++i) {
    const int y = w.y1 + i;
    kit.RestoreRect({w.x1, y, w.x1 + kColumns - 1, y}, Row(top + i));
  }
}

void Scrollback::ViewScrollback() {
  pc::ScreenKit& kit = kit_;
  const pc::Rect area = kTermWindow;
  pc::HeapBlock saved;
  if (!kit.SaveRect(area, saved)) return;
  const pc::CursorState cursor = kit.SaveCursor();
  const pc::Rect window = kit.window();
  kit.SetWindow(area);
  kit.ClearWindow();

  const int page = area.height();
  int top = std::max(1, scrollbackNext - page);
  for (;;) {
    DrawPage(top);
    const std::uint16_t key = kit.ReadKeyCode();
    const auto ch = static_cast<std::uint8_t>(key & 0xFF);
    if (ch == kEscChar) break;
    if (ch != 0) continue;
    const int last = scrollbackNext - page;  // the view with the newest line at the bottom
    switch (key >> 8) {
      case kHome: top = 1; break;
      case kUp: top -= 1; break;
      case kPgUp: top -= page; break;
      case kEnd: top = last; break;
      case kDown: top = std::min(top + 1, last); break;
      case kPgDn: top = std::min(top + page, last); break;
      default: continue;
    }
    top = std::max(top, 1);
  }
  kit.RestoreRect(area, saved.as<std::uint8_t>());
  saved.Reset();
  kit.SetWindow(window);
  kit.RestoreCursor(cursor);
}

}  // namespace vanto
