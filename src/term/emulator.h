// The terminal emulator: VT100-style CSI sequences and VT52 letters on the
// 80 x 24 terminal window, the text colours the host selects, the answers to
// the host's identification and picture-capability queries, and the
// hand-over of the screen to on-line picture reception.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "pc/kit/screen_kit.h"
#include "term/term_window.h"

namespace vanto {

class Scrollback;
class SerialDriver;
struct OutputHooks;
struct TerminalSettings;

// Where the terminal hands the screen over to a picture.  Picture reception
// sits above the terminal, so the program fills these in.
struct PictureHooks {
  // ESC [ 1 g: a GIF picture on line; returns with the screen in text mode.
  std::function<void()> gifPictureHook;
  // ESC G H / ESC G M: an RLE picture; true when it ended normally.
  std::function<bool(bool highRes)> rlePictureHook;
  // What rlePictureHook returned, once the key that leaves the picture is
  // read and the text screen is back: the capture naming's cue.
  std::function<void(bool ended)> rlePictureDoneHook;
};

// The characters that end an escape sequence: blank and the letters.
constexpr bool IsSequenceFinal(std::uint8_t b) {
  return b == ' ' || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// ANSI colour number (0-7) to PC colour number.
inline constexpr std::uint8_t kAnsiColourMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What the picture-capability enquiry is answered with, 49 bytes each.
inline constexpr std::string_view kPictureReplyOn =
    "#87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r";
inline constexpr std::string_view kPictureReplyOff =
    "#87a;0;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r";

inline constexpr std::string_view kDefaultIdString = "#CM1,VANTO8.9,CC,CA,AC,GH,GM,GF,PB,DT,+";

// A parameter text read as one signed decimal integer of 16 bits; false
// when it is empty or not such a number ("5;10", "1x", "99999").
bool ReadInteger(std::string_view text, int& value);

class Emulator {
 public:
  static constexpr std::size_t kEscapeCapacity = 255;
  static constexpr int kRenditionValues = 9;
  // Seconds to wait for each byte that follows ESC G and ESC Y.
  static constexpr std::uint32_t kFollowTimeout = 5;

  // `hooks` are the program's output hooks, which SelectEmulation points at
  // the emulator or the serial driver's plain output; `pictures` are where
  // pictures are handed over; `settings` give the picture flag and the
  // line settings put back after a picture.  The identification string is
  // the program's own unless a test gives another.
  Emulator(pc::ScreenKit& kit, SerialDriver& serial, Scrollback& scrollback, OutputHooks& hooks,
           PictureHooks& pictures, const TerminalSettings& settings,
           std::string_view idString = kDefaultIdString);

  // Program initialisation: window, colours, collecting state.
  void InitTerminal();
  // true: this emulator becomes the output hooks ("VT100/52"); false: the
  // serial driver's plain teletype hooks ("DumbTTY").
  void SelectEmulation(bool on);
  void EmulateChar(std::uint8_t b);
  void EmulateString(std::string_view s);
  // Acts on one complete sequence, ESC included.
  void DispatchSequence(std::string sequence);

  // Clears from the cursor to the end of the window; the cursor stays.
  void EraseToEnd();
  // Clears from the top of the window through the cursor; the cursor stays.
  void EraseFromStart();
  // ESC [ P m: `parameters` is P.
  void SelectRendition(std::string_view parameters);
  void ApplyRenditionCode(int v);

  // ESC I: the identification string, then its byte sum in decimal and CR.
  void SendIdentification();
  // Answers a query: 'I' identification, '0' picture capability.  While a
  // reply goes out, the bytes that arrive are shown as they come (the
  // host's echo); a query among them is answered once the reply in
  // progress is complete, so replies never interleave on the line and a
  // burst of queries nests no deeper than one reply.
  void Reply(char query);
  // ESC [ P g, by the character before the final ('0' enquiry, '1' picture).
  void PictureQuery(char kind);
  // ESC G H / ESC G M: an on-line run-length picture.
  void RunRlePicture(bool highRes);

  // Sets textColour and backColour and the console attribute from them.
  void SetColours(std::uint8_t text, std::uint8_t back);
  // The console attribute for the present colours (blink bit included).
  std::uint8_t CurrentAttr() const;
  // The attribute of blanked lines: no blink bit.
  std::uint8_t BlankLineAttr() const;
  void ApplyConsoleAttr();

  struct CursorPosition {
    int column = 1, row = 1;
  };

  const std::string& idString() const { return idString_; }

  // The terminal window in screen columns and rows.
  pc::Rect termWindow = kTermWindow;
  std::uint8_t textColour = 7;  // bits 0-3 colour, 16 = blink
  std::uint8_t backColour = 0;  // 0-7
  CursorPosition savedCursor;
  bool inEscape = false;
  std::string escapeBuffer;
  bool sgrColourSeen = false;

 private:
  void DispatchCsi(std::string_view s);
  void DispatchVt52(std::uint8_t last);
  void CursorPositionCsi(std::string_view s, std::string_view p);
  void StepCursor(int n, int dColumn, int dRow);
  void DirectCursorAddress();
  // A byte of ESC Y or ESC G straight from the receive ring, within
  // kFollowTimeout seconds or until a key is typed; SerialDriver::kTimedOut
  // otherwise.
  std::uint16_t FollowingByte();
  void PictureStart();
  // Before a byte is drawn: with the cursor on the window's bottom row, in
  // its last column or for an LF, the window's top row goes to the
  // scrollback, since it is about to scroll away (for a CR in that cell it
  // does not; the scrollback's repeat check keeps it from counting twice).
  void HandOverTopRowIfScrolling(std::uint8_t b);
  // After a picture: text screen, window, attribute and saved screen back.
  void RestoreTerminalScreen(pc::HeapBlock& saved, bool wasSaved, const pc::CursorState& cursor);

  void SendReply(char query);
  // The pending queries answered in order (see Reply).
  void AnswerQueries();

  pc::ScreenKit& kit_;
  SerialDriver& serial_;
  Scrollback& scrollback_;
  OutputHooks& hooks_;
  PictureHooks& pictures_;
  const TerminalSettings& settings_;
  const std::string idString_;
  bool replying_ = false;
  std::deque<char> pendingQueries_;  // asked, not answered yet
};

}  // namespace vanto
