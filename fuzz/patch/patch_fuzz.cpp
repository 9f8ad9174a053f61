// libFuzzer target over the patch-file search (see patch_fuzz_body.h for
// the input layout).
#include "patch_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  patch_fuzz::RunInput(data, size);
  return 0;
}
