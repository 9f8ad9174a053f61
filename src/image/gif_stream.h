// Runs the block loop over a whole GIF stream held in memory: signature,
// screen descriptor, then one separator byte at a time (',' an image, '!' an
// extension, ';' the trailer, anything else passed over). Used by the
// command-line tools, the tests and the benchmark; the picture code runs its
// own loop with the palette and placement steps in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "image/gif_decoder.h"

namespace vanto::gif {

enum class GifStreamEnd {
  kTrailer,       // ';' reached, every image decoded to its end code
  kBadSignature,  // the stream does not start with "GIF"
  kDecodeError,   // GifDecode returned -1 (rows so far were delivered)
  kEndOfData,     // the data ran out before the trailer
};

struct GifStreamResult {
  GifStreamEnd end = GifStreamEnd::kEndOfData;
  unsigned images = 0;  // images whose decoding was started
};

// Walks the stream in [data, data + size) with decoder, whose byteSource it
// replaces. onImage runs after each image descriptor and before its decode,
// so it can look at the picture values and set decoder.rowSink.
GifStreamResult WalkGifStream(GifDecoder& decoder, const std::uint8_t* data, std::size_t size,
                              const std::function<void()>& onImage);

const char* Describe(GifStreamEnd end);

}  // namespace vanto::gif
