// libFuzzer target over the terminal key decoder (see key_fuzz_body.h).
#include "key_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  key_fuzz::RunInput(data, size);
  return 0;
}
