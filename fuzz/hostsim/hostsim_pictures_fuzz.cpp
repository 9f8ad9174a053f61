// libFuzzer target over what the host simulator reads of a picture file:
// the walk over a GIF stream's blocks and the reading of an RLE file.  The
// first byte picks the resolution an RLE file's name would give.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hostsim/picture_library.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool high_by_name = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (const auto gif = hostsim::ReadGifFacts(bytes)) {
    // The stream ends at its trailer, and that much alone reads the same.
    Check(gif->length >= 14 && gif->length <= bytes.size() && bytes[gif->length - 1] == ';');
    Check(gif->images >= 1 && gif->local_tables <= gif->images && gif->interlaced <= gif->images);
    const auto again = hostsim::ReadGifFacts(bytes.substr(0, gif->length));
    Check(again && again->length == gif->length && again->images == gif->images);
  }
  if (const auto rle = hostsim::ReadRlePicture(bytes, high_by_name)) {
    Check(!rle->runs.empty() && rle->runs.size() <= bytes.size());
    for (char c : rle->runs) Check(static_cast<unsigned char>(c) >= 32 || c == 27);
  }
  return 0;
}
