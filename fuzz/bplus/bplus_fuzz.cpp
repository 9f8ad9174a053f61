// libFuzzer target over the packet reader and the parameter negotiation
// (see bplus_fuzz_body.h for the input layout).
#include "bplus_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bplus_fuzz::RunInput(data, size);
  return 0;
}
