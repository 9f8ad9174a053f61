#include "patch/search_marks.h"

#include <cstddef>

namespace vanto::patch {

namespace {

template <std::size_t N>
constexpr std::array<std::uint8_t, N> Inverted(const char (&text)[N + 1], std::uint8_t length) {
  std::array<std::uint8_t, N> out{};
  out[0] = static_cast<std::uint8_t>(~length);
  for (std::size_t i = 1; i < N; ++i) out[i] = static_cast<std::uint8_t>(~static_cast<std::uint8_t>(text[i]));
  return out;
}

// The length byte and the characters with every bit inverted (the first
// character of each text stands in for the length byte); read back a byte
// at a time through a volatile access, so that the compiler cannot fold
// the mark back into a constant.
constexpr std::array<std::uint8_t, 14> kStoredColour = Inverted<14>("#KT*PatchPoint", 13);
constexpr std::array<std::uint8_t, 16> kStoredSvga = Inverted<16>("#SVGA*PATCHPOINT", 15);

template <std::size_t N>
std::array<std::uint8_t, N> Restored(const std::array<std::uint8_t, N>& stored) {
  const volatile std::uint8_t* bytes = stored.data();
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(~bytes[i]);
  return out;
}

}  // namespace

std::array<std::uint8_t, 14> ColourMark() { return Restored(kStoredColour); }
std::array<std::uint8_t, 16> SvgaMark() { return Restored(kStoredSvga); }

}  // namespace vanto::patch
