#include "image/gif_decoder.h"

namespace vanto::gif {

std::int16_t GifDecoder::GifDecode() {
  // Local copies of the hooks, so that the loop keeps them in registers.
  const GifByteSource source = byteSource;
  const GifRowSink sink = rowSink;
  return GifDecode(source, sink);
}

}  // namespace vanto::gif
