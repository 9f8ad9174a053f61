// The search patterns of the two patch blocks: the mark's length byte and
// its characters, for the tests.  VANTO's own program file must contain
// each pattern exactly once, in its blocks; no program's code includes
// this header (the utilities search with search_marks.h).
#pragma once

#include <array>
#include <cstdint>

namespace vanto::patch {

constexpr std::array<std::uint8_t, 14> kColourPattern = {13,  'K', 'T', '*', 'P', 'a', 't',
                                                         'c', 'h', 'P', 'o', 'i', 'n', 't'};
constexpr std::array<std::uint8_t, 16> kSvgaPattern = {15,  'S', 'V', 'G', 'A', '*', 'P', 'A',
                                                       'T', 'C', 'H', 'P', 'O', 'I', 'N', 'T'};

}  // namespace vanto::patch
