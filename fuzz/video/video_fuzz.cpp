// libFuzzer target over the video output (see video_fuzz_body.h for the
// input layout).
#include "video_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  video_fuzz::RunInput(data, size);
  return 0;
}
