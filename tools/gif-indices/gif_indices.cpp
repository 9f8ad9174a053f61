// gif-indices FILE: decodes every image of a GIF file and writes its pixel
// indexes to standard output, one byte per pixel, rows in stream order, the
// images one after another. On a damaged or truncated file it writes the rows
// decoded so far, a message on standard error, and exits 1.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "image/gif_stream.h"

namespace {

// The whole file in one piece, read in one go when its size is known (a
// stream iterator over a 1 MB file costs milliseconds). The buffer is not
// cleared first: every byte of it that is used comes from the file.
struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

bool ReadWholeFile(const char* path, FileBytes& file) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // One byte more than the file, so that the read that finds the end fits.
  std::size_t capacity =
      fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
  file.data.reset(new std::uint8_t[capacity]);
  ssize_t n;
  for (;;) {
    if (file.size == capacity) {
      std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[2 * capacity]);
      std::memcpy(bigger.get(), file.data.get(), file.size);
      file.data = std::move(bigger);
      capacity *= 2;
    }
    n = read(fd, file.data.get() + file.size, capacity - file.size);
    if (n > 0) {
      file.size += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  const int saved = errno;
  close(fd);
  errno = saved;
  return n == 0;
}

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
  // Rows go out in large writes rather than one or two a row.
  static char output[1 << 16];
  std::setvbuf(stdout, output, _IOFBF, sizeof output);
  FileBytes data;
  if (!ReadWholeFile(argv[1], data)) {
    std::fprintf(stderr, "gif-indices: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }

  static vanto::gif::GifDecoder decoder;
  RowWriter writer{&decoder};
  decoder.rowSink = vanto::gif::GifRowSink::Bind(writer);
  const auto result = vanto::gif::WalkGifMemory(decoder, data.data.get(), data.size);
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
