// libFuzzer target over the GIF signature, descriptors, extensions and
// image decoding (see gif_fuzz_body.h for the input layout).
#include "gif_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gif_fuzz::RunInput(data, size);
  return 0;
}
