// The transfer status window: a framed window over the lower half of the
// screen with the file, the byte, packet and error counts of both
// directions, rates and times, one message line and one prompt line.  The
// transfer statistics live here too.  While the window is closed (a picture
// arriving in packets) showing a field does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/kit/screen_kit.h"
#include "serial/popup_window.h"

namespace pc {
class Machine;
}  // namespace pc

namespace vanto {

struct ColourSet;
struct TerminalSettings;

// The field numbers are fixed.
enum TransferField : int {
  FieldDirection = 0,
  FieldFileName,
  FieldFileType,
  FieldMessage,
  FieldPrompt,
  FieldPortRead,
  FieldPortSent,
  FieldDataRead,
  FieldDataSent,
  FieldFileRead,
  FieldFileSent,
  FieldRemainRead,
  FieldRemainSent,
  FieldPortRate,
  FieldDataRate,
  FieldTimeLeft,
  FieldElapsed,
  FieldPacketsRead,
  FieldPacketsSent,
  FieldErrorsRead,
  FieldErrorsSent,
  FieldEfficiency,
  FieldLineUse,
  kTransferFields
};

// Counters, rates and times of the current transfer.
struct TransferStats {
  std::int32_t charsReceived = 0;  // line bytes read by the packet layer
  std::int32_t charsSent = 0;      // line bytes written by the packet layer
  std::int32_t dataReceived = 0;   // file bytes received
  std::int32_t dataSent = 0;       // file bytes sent
  std::int32_t filePosition = 0;   // bytes in the downloaded file, resumed part included
  std::int32_t fileSent = 0;       // bytes of the uploaded file sent
  std::int32_t remainingDown = 0;  // bytes still to come, when the host told the size
  std::int32_t remainingUp = 0;    // bytes of the uploaded file still to send
  std::int32_t portRate = 0;       // line bytes per second
  std::int32_t dataRate = 0;       // file bytes per second
  std::int32_t elapsed = 0;        // seconds since the transfer timer started
  std::int32_t timeLeft = 0;       // seconds
  std::int32_t packetsReceived = 0;
  std::int32_t packetsSent = 0;
  std::int32_t receiveErrors = 0;
  std::int32_t sendErrors = 0;
  // The line counters are redrawn only every this many bytes (never 0).
  std::uint16_t updateInterval = 1;
};

struct FieldEntry {
  int column, row, width;  // inside the frame: 1,1 is the first inner cell
  std::uint8_t attr;       // used for the prompt line only
};
using TransferFieldLayout = std::array<FieldEntry, kTransferFields>;

// Seconds as eight characters: "    2:05", " 1:02:05"; more than six hours
// (or a negative time) is "       ?".
std::string FormatDuration(std::int32_t seconds);

class TransferWindow {
 public:
  static constexpr pc::Rect kWindowRect{1, 11, 80, 23};
  static constexpr std::string_view kTitle = " CIS B/BPlus Transfer in Progress ";

  // The window is one of `popups`, drawn in `colours`; the alarm follows
  // the settings' noise switch, and initialisation sets the transfer
  // settings' defaults.
  TransferWindow(pc::Machine& machine, pc::ScreenKit& kit, PopupScreen& popups, TerminalSettings& settings,
                 const ColourSet& colours);
  // Program initialisation: closed, the layout for the display in use, the
  // transfer directory, the alarm and exit-after-transfer at their defaults.
  void Init();

  void OpenTransferWindow();
  // Blanks the field and writes `text` in it (FieldMessage centred).
  void ShowField(int n, std::string_view text);
  // A number in its field: times as FormatDuration, percentages with '%',
  // a negative value as '?'.
  void ShowNumber(int n, std::int32_t v);
  // Shows the prompt and waits for y or n; returns 'Y' or 'N'.  `unseen`
  // is the answer that loses nothing: taken when the window is not open,
  // and for Esc.
  char AskYesNo(std::string_view prompt, char unseen);
  // `wait`: the alarm repeats until a key is pressed; else a 3-second pause.
  void CloseTransferWindow(bool wait);
  void SoundAlarm();

  const TransferFieldLayout& FieldLayout() const { return *layout_; }

  bool transferWindowOpen = false;
  TransferStats stats;

 private:
  std::uint8_t FieldColour(int n) const;
  // Writes inside the window, `column` and `row` counted from its first
  // inner cell; what would pass the inner right edge is cut off.
  void WriteInside(std::string_view text, int column, int row, std::uint8_t attr);

  pc::Machine& machine_;
  pc::ScreenKit& kit_;
  PopupScreen& popups_;
  TerminalSettings& settings_;
  const ColourSet& colours_;
  const TransferFieldLayout* layout_;
  PopupWindow window_;
};

}  // namespace vanto
