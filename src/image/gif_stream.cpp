/*
 * Walks an in-memory GIF for callers that want no events, and puts a walk's end into words.
 */
#include "image/gif_stream.h"

namespace vanto::gif {

GifStreamResult WalkGifMemory(GifDecoder& decoder, const std::uint8_t* data, std::size_t size) {
  GifWalkEvents none;
  // The fourth argument selects the template overload, so this does not recurse.
  return WalkGifMemory(decoder, data, size, none);
}

const char* Describe(GifStreamEnd end) {
  switch (end) {
    case GifStreamEnd::kTrailer: return "complete";
    case GifStreamEnd::kBadSignature: return "not a GIF stream (bad signature)";
    case GifStreamEnd::kDecodeError: return "image data damaged or truncated";
    case GifStreamEnd::kEndOfData: return "stream ends without a trailer";
  }
  // Reached only by a value outside the enumerators.
  return "unknown";
}

}  // namespace vanto::gif
