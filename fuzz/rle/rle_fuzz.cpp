// libFuzzer target over the RLE decoder (see rle_fuzz_body.h for the input
// layout).
#include "rle_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rle_fuzz::RunInput(data, size);
  return 0;
}
