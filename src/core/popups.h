// Framed pop-up windows over the terminal, and row 25: the status line with
// the settings, the prompts and the error messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/kit/screen_kit.h"
#include "serial/popup_window.h"
#include "serial/settings.h"

namespace pc {
class Machine;
}  // namespace pc

namespace vanto {

class SerialDriver;
class TimeServices;

class Popups final : public PopupScreen {
 public:
  static constexpr std::size_t kBufferBytes = 4000;

  // Pop-ups are drawn in `activeColours`, with the screen under them saved
  // in the machine's heap; the status line shows the settings and the
  // serial driver's emulation name, and a prompt on row 25 holds the
  // clock displays of `time` while it is there.
  Popups(pc::Machine& machine, pc::ScreenKit& kit, TimeServices& time, const SerialDriver& serial,
         const TerminalSettings& settings, ColourSet& activeColours);
  // Initialisation: activeColours from the colour or the monochrome set.
  void Init();

  bool OpenPopup(PopupWindow& w, int x1, int y1, int x2, int y2, std::string_view title) override;
  void ClosePopup(PopupWindow& w) override;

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
  pc::Machine& machine_;
  pc::ScreenKit& kit_;
  TimeServices& time_;
  const SerialDriver& serial_;
  const TerminalSettings& settings_;
  ColourSet& activeColours_;
  pc::CursorState savedCursor_;
};

}  // namespace vanto
