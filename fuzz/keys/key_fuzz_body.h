// One fuzz input through the terminal key decoder, shared by the libFuzzer
// target and the regression test that replays saved inputs.
//
// Input: byte 0 bit 0 says whether Shift-F1/F2 arrive as the F11/F12 codes;
// bits 1-7 the size of the chunks for a third run that lets the Esc wait
// run out after each chunk.  The rest is what the terminal sends.  Checks:
// no key for nothing (every key takes at least one byte, and none is 0),
// the keys do not depend on how the bytes are cut when no wait runs out
// between them, nothing is left pending once the wait has run out, and
// whatever came before, plain text afterwards reads as its own keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/frontend/key_decoder.h"

namespace key_fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline void CheckRecovers(host::KeyDecoder& d) {
  std::vector<std::uint16_t> keys;
  d.Feed("Az", keys);
  Check(keys.size() == 2 && (keys[0] & 0xFF) == 'A' && (keys[1] & 0xFF) == 'z');
}

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const bool shifted = data[0] & 1;
  const std::size_t chunk = (data[0] >> 1) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  host::KeyDecoder whole(shifted), bytewise(shifted), waited(shifted);
  std::vector<std::uint16_t> a, b, c;
  whole.Feed(bytes, a);
  whole.TimePassed(a);
  for (char ch : bytes) bytewise.Feed(std::string_view(&ch, 1), b);
  bytewise.TimePassed(b);
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    waited.Feed(bytes.substr(at, chunk), c);
    waited.TimePassed(c);
    Check(!waited.pending());
  }
  Check(a == b);
  for (const auto* keys : {&a, &c}) {
    Check(keys->size() <= bytes.size());
    for (std::uint16_t k : *keys) Check(k != 0);
  }
  Check(!whole.pending() && !bytewise.pending());
  CheckRecovers(whole);
  CheckRecovers(waited);
}

}  // namespace key_fuzz
