// The host's queries (identification, picture capability) and the hand-over
// of the screen to on-line pictures.
#include <string>

#include "serial/serial_driver.h"
#include "serial/settings.h"
#include "term/emulator.h"

namespace vanto {

namespace {
constexpr pc::Rect kWholeScreen{1, 1, 80, 25};
constexpr std::uint8_t kQuerySignAttr = 0x4F;  // bright white on red
}  // namespace

void Emulator::SendIdentification() {
  SerialDriver& serial = serial_;
  std::uint16_t sum = 0;
  for (char c : idString_) {
    const auto b = static_cast<std::uint8_t>(c);
    serial.SendByte(b);
    sum = static_cast<std::uint16_t>(sum + b);
  }
  serial.SendStringEchoing(std::to_string(sum) + "\r");
}

void Emulator::Reply(char query) {
  // Replies go out in the order of their queries and never mix: a query
  // shown in the echo of a reply waits until that reply has gone.
  pendingQueries_.push_back(query);
  if (!replying_) AnswerQueries();
}

void Emulator::AnswerQueries() {
  struct Replying {
    Emulator& e;
    explicit Replying(Emulator& emulator) : e(emulator) { e.replying_ = true; }
    ~Replying() { e.replying_ = false; }
  } replying{*this};
  // A key typed meanwhile comes first: a host that asks without end must
  // not keep the user from the keyboard.  What is left goes out when the
  // next byte from the host is handled.
  do {
    const char next = pendingQueries_.front();
    pendingQueries_.pop_front();
    SendReply(next);
  } while (!pendingQueries_.empty() && !kit_.KeyWaiting());
}

void Emulator::SendReply(char query) {
  if (query == 'I')
    SendIdentification();
  else
    serial_.SendMacroString(settings_.pictureFlag ? kPictureReplyOn : kPictureReplyOff);
}

void Emulator::PictureQuery(char kind) {
  pc::ScreenKit& kit = kit_;
  SerialDriver& serial = serial_;
  if (kind == '0') {
    // A visible sign that the host asked, until the picture starts.
    kit.WriteAt("0", termWindow.y1, termWindow.x2, kQuerySignAttr);
    Reply('0');
    return;
  }
  if (kind != '1') return;

  kit.WriteAt(" ", termWindow.y1, termWindow.x2, BlankLineAttr());
  pc::HeapBlock saved;
  const bool wasSaved = kit.SaveRect(kWholeScreen, saved);
  const pc::CursorState cursor = kit.SaveCursor();
  serial.SetLineParams('N', 8, 1);  // the picture arrives as 8-bit data
  pictures_.gifPictureHook();
  const TerminalSettings& s = settings_;
  serial.SetLineParams(s.parity, s.dataBits, s.stopBits);
  RestoreTerminalScreen(saved, wasSaved, cursor);
}

void Emulator::RunRlePicture(bool highRes) {
  pc::ScreenKit& kit = kit_;
  pc::HeapBlock saved;
  const bool wasSaved = kit.SaveRect(kWholeScreen, saved);
  const pc::CursorState cursor = kit.SaveCursor();
  // The picture waits for its own key, with the picture on view, and
  // comes back in text mode: a second wait here would sit on a blank
  // screen that tells the user nothing.
  const bool ended = pictures_.rlePictureHook(highRes);
  RestoreTerminalScreen(saved, wasSaved, cursor);
  pictures_.rlePictureDoneHook(ended);
}

void Emulator::RestoreTerminalScreen(pc::HeapBlock& saved, bool wasSaved,
                                     const pc::CursorState& cursor) {
  pc::ScreenKit& kit = kit_;
  kit.ReinitScreen();
  kit.SetWindow(termWindow);
  ApplyConsoleAttr();
  if (wasSaved) {
    kit.RestoreRect(kWholeScreen, saved.as<std::uint8_t>());
    saved.Reset();
    kit.RestoreCursor(cursor);
  } else {
    kit.ClearWindow();
  }
}

}  // namespace vanto
