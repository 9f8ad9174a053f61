// One fuzz input through the terminal emulator, shared by the libFuzzer
// target and the regression test that replays saved inputs.
//
// Input layout: byte 0 holds switches (bit 0 mask7, bit 1 pictureFlag,
// bit 2 a scrollback of 3 rows instead of 24, bit 3 no memory left for
// saving the screen, bit 4 the RLE picture ends normally); byte 1 is how
// many bytes from the end of the input wait in the receive ring (read by
// ESC Y and ESC G, echoed during replies); the bytes before them go through
// EmulateChar one by one.  The picture hooks scribble over the screen and
// its window as a picture would.  After every byte the cursor must be
// inside the terminal window and the emulator's state within its bounds,
// and the input as a whole must not hold the program: a millisecond of
// simulated time a byte at most, beside the waits of ESC Y and ESC G for
// bytes that are not there (a beep that held everything for a fifth of a
// second, shown in a reply's echo or not, broke it); anything else traps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "term_rig.h"

namespace term_fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline void CheckInvariants(term_rig::TermRig& rig) {
  const vanto::Emulator& e = rig.emulator();
  const pc::ScreenKit& kit = *rig.kit;
  Check(kit.window() == e.termWindow);
  Check(kit.CursorColumn() >= 1 && kit.CursorColumn() <= e.termWindow.width());
  Check(kit.CursorRow() >= 1 && kit.CursorRow() <= e.termWindow.height());
  Check(e.escapeBuffer.size() <= vanto::Emulator::kEscapeCapacity);
  Check(!e.inEscape || (!e.escapeBuffer.empty() && e.escapeBuffer[0] == 27));
  Check(e.textColour < 32 && e.backColour < 8);
  const vanto::Scrollback& s = *rig.scrollback;
  Check(s.scrollbackNext >= 1 && s.scrollbackNext <= s.rows());
}

// What a picture does to the text screen: the whole screen as the window,
// another attribute, the cursor elsewhere.
inline void ScribbleLikeAPicture(pc::ScreenKit& kit) {
  kit.SetWindow(1, 1, 80, 25);
  kit.SetTextAttr(0x70);
  kit.ClearWindow();
  kit.MoveCursor(40, 25);
}

inline void RunInput(term_rig::TermRig& rig, const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::uint8_t switches = data[0];
  std::size_t ringBytes = data[1];
  data += 2;
  size -= 2;
  if (ringBytes > size) ringBytes = size;
  const std::size_t emulated = size - ringBytes;

  rig.Reset((switches & 4) ? 3 : 24);
  pc::ScreenKit& kit = *rig.kit;
  rig.pictures.gifPictureHook = [&kit] { ScribbleLikeAPicture(kit); };
  const bool rleEnds = switches & 16;
  rig.pictures.rlePictureHook = [&kit, rleEnds](bool) {
    ScribbleLikeAPicture(kit);
    return rleEnds;
  };
  rig.settings.mask7 = switches & 1;
  rig.settings.pictureFlag = switches & 2;
  if (switches & 8) rig.machine->heap().set_budget(rig.machine->heap().used());
  rig.line.PeerWrite(std::string_view(reinterpret_cast<const char*>(data + emulated), ringBytes));

  const pc::Nanos start = rig.clock.Now();
  pc::Nanos waits = 0;  // what ESC Y and ESC G may wait for missing bytes
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] == 'Y' || data[i] == 'G') waits += 2 * vanto::Emulator::kFollowTimeout * pc::kSecond;
  for (std::size_t i = 0; i < emulated; ++i) {
    rig.emulator().EmulateChar(data[i]);
    CheckInvariants(rig);
  }
  Check(rig.clock.Now() - start <= size * pc::kMillisecond + waits + pc::kSecond);
  rig.line.PeerReadAll();
}

// A fresh machine for one input, as the regression test replays them.
inline void RunInput(const std::uint8_t* data, std::size_t size) {
  term_rig::TermRig rig;
  RunInput(rig, data, size);
}

}  // namespace term_fuzz
