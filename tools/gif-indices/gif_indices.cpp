// gif-indices FILE: decodes every image of a GIF file and writes its pixel
// indexes to standard output, one byte per pixel, rows in stream order, the
// images one after another. On a damaged or truncated file it writes the rows
// decoded so far, a message on standard error, and exits 1.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/gif_stream.h"

namespace {

struct RowWriter {
  vanto::gif::GifDecoder* decoder;
  bool failed = false;
  void operator()() {
    const std::size_t n = decoder->StoredRowLength();
    if (std::fwrite(decoder->rowBuffer.data(), 1, n, stdout) != n) failed = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: gif-indices FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "gif-indices: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  static vanto::gif::GifDecoder decoder;
  RowWriter writer{&decoder};
  decoder.rowSink = vanto::gif::GifRowSink::Bind(writer);
  const auto result = vanto::gif::WalkGifStream(decoder, data.data(), data.size(), {});
  if (std::fflush(stdout) != 0 || writer.failed) {
    std::fprintf(stderr, "gif-indices: write error\n");
    return 1;
  }
  if (result.end != vanto::gif::GifStreamEnd::kTrailer) {
    std::fprintf(stderr, "gif-indices: %s: %s (image %u)\n", argv[1], vanto::gif::Describe(result.end),
                 result.images);
    return 1;
  }
  return 0;
}
