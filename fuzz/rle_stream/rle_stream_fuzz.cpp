// libFuzzer target over on-line RLE pictures (see rle_stream_fuzz_body.h
// for the input's layout).
#include "rle_stream_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rle_stream_fuzz::RunInput(data, size);
  return 0;
}
