/*
 * Drives a GifDecoder over a GIF held in memory and turns the outcome into a result code and a
 * text for it. The decoder holds the state between steps: each read leaves its values there, and
 * the walk picks the colour table from them before the callback and the decode run.
 */
#include "image/gif_stream.h"

namespace vanto::gif {

GifStreamResult WalkGifStream(GifDecoder& decoder, const std::uint8_t* data, std::size_t size,
                              const std::function<void()>& onImage) {
  GifMemorySource source(data, size);
  decoder.byteSource = source.Hook();
  GifStreamResult result;
  // The operations without arguments use the hooks, as the picture code does.
  decoder.ReadGifSignature();
  if (decoder.signature.View().substr(0, 3) != "GIF") {
    result.end = GifStreamEnd::kBadSignature;
    return result;
  }
  decoder.ReadScreenDescriptor();
  decoder.tableSelector = kGlobalTable;
  while (!source.Exhausted()) {
    switch (decoder.byteSource()) {
      case ',':
        decoder.ReadImageDescriptor();
        // Chosen anew for each image, so a local table serves its own image and a later one
        // without a table goes back to the global one.
        decoder.tableSelector = decoder.localTable.present ? kLocalTable : kGlobalTable;
        ++result.images;
        if (onImage) onImage();
        if (decoder.GifDecode() != 0) {
          result.end = GifStreamEnd::kDecodeError;
          return result;
        }
        break;
      case '!':
        decoder.SkipExtension();
        break;
      case ';':
        result.end = GifStreamEnd::kTrailer;
        return result;
      default:
        break;
    }
  }
  // Here end still has its initial value, kEndOfData.
  return result;
}

const char* Describe(GifStreamEnd end) {
  switch (end) {
    case GifStreamEnd::kTrailer: return "complete";
    case GifStreamEnd::kBadSignature: return "not a GIF stream (bad signature)";
    case GifStreamEnd::kDecodeError: return "image data damaged or truncated";
    case GifStreamEnd::kEndOfData: return "stream ends without a trailer";
  }
  return "unknown";
}

}  // namespace vanto::gif
