// giflib's decoder over a GIF held in memory, record by record, for the
// oracle tests and the benchmark: one reader, so that both measure and
// compare the same use of giflib (DGifOpen with a memory reader, DGifGetLine
// per row, extensions skipped).
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace giftest {

namespace giflib_detail {

struct MemoryInput {
  const std::vector<std::uint8_t>* data;
  std::size_t position = 0;
};

inline int ReadMemory(GifFileType* file, GifByteType* buffer, int length) {
  auto* in = static_cast<MemoryInput*>(file->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), in->data->size() - in->position);
  std::memcpy(buffer, in->data->data() + in->position, n);
  in->position += n;
  return static_cast<int>(n);
}

}  // namespace giflib_detail

// Walks `data` with giflib: screen(file) once the file is open; image(file,
// described) after each image descriptor, described false when giflib
// refused it (the walk then stops); row(line, width) for every row read.
// Returns true when the trailer was reached without an error.
template <class Screen, class Image, class Row>
bool WalkWithGiflib(const std::vector<std::uint8_t>& data, Screen&& screen, Image&& image, Row&& row) {
  giflib_detail::MemoryInput input{&data};
  int error = 0;
  GifFileType* file = DGifOpen(&input, giflib_detail::ReadMemory, &error);
  if (file == nullptr) return false;
  screen(file);
  bool complete = false;
  std::vector<GifPixelType> line;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(file, &type) == GIF_ERROR) break;
    if (type == TERMINATE_RECORD_TYPE) {
      complete = true;
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(file, &code, &block) == GIF_ERROR) break;
      bool failed = false;
      while (block != nullptr && !failed) failed = DGifGetExtensionNext(file, &block) == GIF_ERROR;
      if (failed) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    const bool described = DGifGetImageDesc(file) != GIF_ERROR;
    image(file, described);
    if (!described) break;
    const int width = file->Image.Width;
    if (line.size() < static_cast<std::size_t>(width)) line.resize(static_cast<std::size_t>(width));
    bool failed = false;
    for (int y = 0; y < file->Image.Height && !failed; ++y) {
      failed = DGifGetLine(file, line.data(), width) == GIF_ERROR;
      if (!failed) row(line.data(), width);
    }
    if (failed) break;
  }
  DGifCloseFile(file, &error);
  return complete;
}

}  // namespace giftest
