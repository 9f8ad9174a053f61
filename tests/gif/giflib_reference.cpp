// giflib's decoder, read from memory, for the oracle tests.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "gif_test_support.h"

namespace giftest {

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(GIF_CORPUS_DIR)) {
    if (entry.path().extension() == ".gif") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

std::vector<Rgb> Colours(const ColorMapObject* map) {
  std::vector<Rgb> colours;
  for (int i = 0; i < map->ColorCount; ++i) {
    colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  }
  return colours;
}

struct MemoryInput {
  const Bytes* data;
  std::size_t position = 0;
};

int ReadMemory(GifFileType* file, GifByteType* buffer, int length) {
  auto* in = static_cast<MemoryInput*>(file->UserData);
  const std::size_t n = std::min<std::size_t>(length, in->data->size() - in->position);
  std::memcpy(buffer, in->data->data() + in->position, n);
  in->position += n;
  return static_cast<int>(n);
}

}  // namespace

Decoded DecodeWithGiflib(const Bytes& data) {
  Decoded out;
  MemoryInput input{&data};
  int error = 0;
  GifFileType* file = DGifOpen(&input, ReadMemory, &error);
  if (file == nullptr) return out;
  out.screenWidth = file->SWidth;
  out.screenHeight = file->SHeight;
  out.globalTable = file->SColorMap != nullptr;
  if (out.globalTable) out.globalColours = Colours(file->SColorMap);

  std::vector<GifPixelType> line;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(file, &type) == GIF_ERROR) break;
    if (type == TERMINATE_RECORD_TYPE) {
      out.complete = true;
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
    // A descriptor whose code-size byte giflib refuses still counts as an
    // image without rows, as this decoder reports it.
    const bool described = DGifGetImageDesc(file) != GIF_ERROR;
    DecodedImage& image = out.images.emplace_back();
    const GifImageDesc& desc = file->Image;
    image.left = desc.Left;
    image.top = desc.Top;
    image.width = desc.Width;
    image.height = desc.Height;
    image.interlaced = desc.Interlace;
    image.localTable = desc.ColorMap != nullptr;
    if (image.localTable) {
      image.localBits = desc.ColorMap->BitsPerPixel;
      image.localColours = Colours(desc.ColorMap);
    }
    if (!described) break;
    line.assign(desc.Width, 0);
    bool failed = false;
    for (int y = 0; y < desc.Height && !failed; ++y) {
      if (DGifGetLine(file, line.data(), desc.Width) == GIF_ERROR) {
        failed = true;
      } else {
        image.rows.emplace_back(line.begin(), line.begin() + std::min<std::size_t>(line.size(), 2048));
      }
    }
    if (failed) break;
  }
  DGifCloseFile(file, &error);
  return out;
}

}  // namespace giftest
