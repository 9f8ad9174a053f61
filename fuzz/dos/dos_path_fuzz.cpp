// libFuzzer target over DOS path and name handling (see dos_path_fuzz_body.h).
#include "dos_path_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dos_fuzz::RunInput(data, size);
  return 0;
}
