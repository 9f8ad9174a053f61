// Framed pop-up windows over the terminal, and row 25: the status line with
// the settings, the prompts and the error messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "serial/settings.h"
#include "pc/heap.h"
#include "pc/kit/screen_kit.h"

namespace vanto {

struct App;

struct PopupWindow {
  pc::Rect savedWindow;
  pc::Rect rect;
  pc::CursorState savedCursor;
  pc::HeapBlock buffer;  // the covered cells; a full screen fits
  bool open = false;
};

class Popups {
 public:
  static constexpr std::size_t kBufferBytes = 4000;

  explicit Popups(App& app);
  // Initialisation: activeColours from the colour or the monochrome set.
  void Init();

  // Opens the pop-up; false (and nothing changed) when its buffer cannot
  // be allocated.
  bool OpenPopup(PopupWindow& w, int x1, int y1, int x2, int y2, std::string_view title);
  void ClosePopup(PopupWindow& w);

  static ColourSet StoredMono();
  static std::string StatusTemplate();
  // The 40-column settings field of row 25.
  std::string SettingsField() const;
  void DrawStatusLine();
  void WriteStatusTemplate();
  std::string EditPrompt(std::string_view prompt, std::string_view defaultText);
  char ChoicePrompt(std::string_view prompt, std::string_view allowed);
  void ShowStatusError(std::string_view message);

 private:
  void BeginPrompt();
  void EndPrompt();
  App& app_;
  pc::CursorState savedCursor_;
};

}  // namespace vanto
