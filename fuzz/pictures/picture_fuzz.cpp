// libFuzzer target over on-line GIF pictures (see picture_fuzz_body.h for
// the input's layout).
#include "picture_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  picture_fuzz::RunInput(data, size);
  return 0;
}
