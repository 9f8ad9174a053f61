// libFuzzer target over the service's side of telnet (see
// telnet_service_fuzz_body.h).
#include "telnet_service_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  telnet_service_fuzz::RunInput(data, size);
  return 0;
}
