// Runs the block loop over a whole GIF stream held in memory: signature,
// screen descriptor, then one separator byte at a time (',' an image, '!' an
// extension, ';' the trailer, anything else passed over). Used by the
// command-line tools, the tests, the fuzzer and the benchmark; the picture
// code runs its own loop with the palette and placement steps in between.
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

// Walks the stream in [data, data + size) through the decoder's hooks; its
// byteSource is replaced by one over the data, its rowSink is used as set.
// onImage runs after each image descriptor and before its decode, so it can
// look at the picture values and set decoder.rowSink.
GifStreamResult WalkGifStream(GifDecoder& decoder, const std::uint8_t* data, std::size_t size,
                              const std::function<void()>& onImage);

// The same loop with the byte fetch and the row sink inlined: next reads
// from data (or wraps it), rowDone is called for every row.
template <class Source, class Sink>
GifStreamResult WalkGifStreamWith(GifDecoder& decoder, const GifMemorySource& data, Source&& next,
                                  Sink&& rowDone, const std::function<void()>& onImage);

const char* Describe(GifStreamEnd end);

// ---------------------------------------------------------------------------

template <class Source, class Sink>
GifStreamResult WalkGifStreamWith(GifDecoder& decoder, const GifMemorySource& data, Source&& next,
                                  Sink&& rowDone, const std::function<void()>& onImage) {
  GifStreamResult result;
  decoder.ReadGifSignature(next);
  if (decoder.signature.View().substr(0, 3) != "GIF") {
    result.end = GifStreamEnd::kBadSignature;
    return result;
  }
  decoder.ReadScreenDescriptor(next);
  decoder.tableSelector = kGlobalTable;
  while (!data.Exhausted()) {
    switch (next()) {
      case ',':
        decoder.ReadImageDescriptor(next);
        decoder.tableSelector = decoder.localTable.present ? kLocalTable : kGlobalTable;
        ++result.images;
        if (onImage) onImage();
        if (decoder.GifDecode(next, rowDone) != 0) {
          result.end = GifStreamEnd::kDecodeError;
          return result;
        }
        break;
      case '!':
        decoder.SkipExtension(next);
        break;
      case ';':
        result.end = GifStreamEnd::kTrailer;
        return result;
      default:
        break;
    }
  }
  result.end = GifStreamEnd::kEndOfData;
  return result;
}

}  // namespace vanto::gif
