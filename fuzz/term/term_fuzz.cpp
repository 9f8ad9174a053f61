// libFuzzer target over the terminal emulator (see term_fuzz_body.h for the
// input layout).
#include "term_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  term_fuzz::RunInput(data, size);
  return 0;
}
