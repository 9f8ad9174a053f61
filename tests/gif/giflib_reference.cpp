// giflib's decoder, read from memory, for the oracle tests.
#include <algorithm>

#include "gif_test_support.h"
#include "giflib_walk.h"

namespace giftest {

// A directory iterator gives entries in no set order, so the list is sorted to make each run visit
// the files alike. Subfolders are not entered, and the extension match is case-sensitive.
std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(GIF_CORPUS_DIR)) {
    if (entry.path().extension() == ".gif") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

// The map must not be null: both callers test the pointer first.
std::vector<Rgb> Colours(const ColorMapObject* map) {
  std::vector<Rgb> colours;
  for (int i = 0; i < map->ColorCount; ++i) {
    colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  }
  return colours;
}

}  // namespace

Decoded DecodeWithGiflib(const Bytes& data) {
  Decoded out;
  const auto screen = [&out](const GifFileType* file) {
    out.screenWidth = file->SWidth;
    out.screenHeight = file->SHeight;
    out.globalTable = file->SColorMap != nullptr;
    if (out.globalTable) out.globalColours = Colours(file->SColorMap);
  };
  // A descriptor whose code-size byte giflib refuses still counts as an
  // image without rows, as this decoder reports it.
  const auto image = [&out](const GifFileType* file, bool) {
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
  };
  // Rows go to the last image, which relies on the walk calling the image callback before any row.
  // The walk reuses its line buffer, so the pixels are copied here; a row 2051 wide keeps its
  // first 2048.
  const auto row = [&out](const GifPixelType* line, int width) {
    out.images.back().rows.emplace_back(line, line + std::min(width, 2048));
  };
  // If giflib cannot open the data, no callback runs and the result keeps its defaults.
  out.complete = WalkWithGiflib(data, screen, image, row);
  return out;
}

}  // namespace giftest
