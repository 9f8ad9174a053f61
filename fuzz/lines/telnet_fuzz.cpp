// libFuzzer target over the telnet codec (see telnet_fuzz_body.h).
#include "telnet_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  telnet_fuzz::RunInput(data, size);
  return 0;
}
