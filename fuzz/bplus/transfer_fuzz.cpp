// libFuzzer target over whole transfers against a scripted host (see
// transfer_fuzz_body.h for the script's layout).
#include "transfer_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  transfer_fuzz::RunInput(data, size);
  return 0;
}
