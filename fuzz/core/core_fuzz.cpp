// libFuzzer target over the environment and command-line option rules, the
// macros file reader and the macro language (see core_fuzz_body.h for the
// input layout).
#include "core_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  core_fuzz::RunInput(data, size);
  return 0;
}
