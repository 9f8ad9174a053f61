#include "picture_oracles.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vanto::test {

namespace fs = std::filesystem;

Bitmap CisToBitmap(const std::string& stream) {
  char name[] = "/tmp/viewer-rle-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return {};
  close(fd);
  std::ofstream(name, std::ios::binary) << stream;
  std::string pbm;
  if (FILE* p = popen((std::string("cistopbm -i '") + name + "' 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) pbm.append(buf, n);
    pclose(p);
  }
  fs::remove(name);

  // P4, width, height, one white-space byte, then rows of bits padded to bytes.
  Bitmap b;
  int fields[2] = {0, 0};
  std::size_t at = 2;
  if (pbm.compare(0, 2, "P4") != 0) return {};
  for (int& f : fields) {
    while (at < pbm.size() && std::isspace(static_cast<unsigned char>(pbm[at]))) ++at;
    while (at < pbm.size() && std::isdigit(static_cast<unsigned char>(pbm[at]))) f = f * 10 + (pbm[at++] - '0');
  }
  ++at;
  b.width = fields[0];
  b.height = fields[1];
  const int stride = (b.width + 7) / 8;
  if (pbm.size() < at + static_cast<std::size_t>(stride) * b.height) return {};
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const auto byte = static_cast<unsigned char>(pbm[at + static_cast<std::size_t>(y) * stride + x / 8]);
      b.bits.push_back((byte >> (7 - x % 8)) & 1);
    }
  return b;
}

Bitmap DrawnRle(const pc::Frame& frame) {
  Bitmap b;
  b.width = 256;
  b.height = 192;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      b.bits.push_back(x < frame.width && y < frame.height && frame.Pixel(x, y) == 15);
  return b;
}

namespace {

struct MemoryInput {
  const std::string* data;
  std::size_t position = 0;
};

int ReadMemory(GifFileType* file, GifByteType* buffer, int length) {
  auto* in = static_cast<MemoryInput*>(file->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), in->data->size() - in->position);
  std::memcpy(buffer, in->data->data() + in->position, n);
  in->position += n;
  return static_cast<int>(n);
}

}  // namespace

IndexedScreen GiflibScreen(const std::string& gif, int background) {
  IndexedScreen s;
  MemoryInput input{&gif};
  int error = 0;
  GifFileType* file = DGifOpen(&input, ReadMemory, &error);
  if (!file) return s;
  s.width = file->SWidth;
  s.height = file->SHeight;
  s.index.assign(static_cast<std::size_t>(s.width) * s.height, background);
  std::vector<GifPixelType> line;
  for (bool done = false; !done;) {
    GifRecordType type;
    if (DGifGetRecordType(file, &type) == GIF_ERROR) break;
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE: {
        if (DGifGetImageDesc(file) == GIF_ERROR) {
          done = true;
          break;
        }
        const GifImageDesc& d = file->Image;
        line.resize(static_cast<std::size_t>(d.Width));
        std::vector<int> order;
        if (d.Interlace) {
          const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
          for (int p = 0; p < 4; ++p)
            for (int r = starts[p]; r < d.Height; r += steps[p]) order.push_back(r);
        } else {
          for (int r = 0; r < d.Height; ++r) order.push_back(r);
        }
        for (int r : order) {
          if (DGifGetLine(file, line.data(), d.Width) == GIF_ERROR) {
            done = true;
            break;
          }
          const int y = d.Top + r;
          for (int x = 0; x < d.Width; ++x) {
            const int sx = d.Left + x;
            if (sx < s.width && y < s.height) s.index[static_cast<std::size_t>(y) * s.width + sx] = line[x];
          }
        }
        break;
      }
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(file, &code, &ext) == GIF_ERROR) done = true;
        while (!done && ext) {
          if (DGifGetExtensionNext(file, &ext) == GIF_ERROR) done = true;
        }
        break;
      }
      default: done = true; break;
    }
  }
  DGifCloseFile(file, &error);
  return s;
}

}  // namespace vanto::test
