/*
 * Turns pictures into plain pixel tables that tests compare with what the viewer draws. RLE
 * streams go through the external cistopbm command and its PBM output, GIF files through the
 * giflib reader, and a rendered frame is read back pixel by pixel. When the command gives no
 * complete PBM, the result is a bitmap of size zero.
 */
#include "picture_oracles.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "screen_oracle.h"

namespace vanto::test {

namespace fs = std::filesystem;

Bitmap CisToBitmap(const std::string& stream) {
  char name[] = "/tmp/viewer-rle-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return {};
  close(fd);
  // The unnamed stream is destroyed at the end of this statement, which writes and closes the file
  // before the command reads it.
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
      // The leftmost pixel is the top bit: x = 10 is bit 5 of the second byte of the row.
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

IndexedScreen GiflibScreen(const std::string& gif, int background) {
  const giftest::Decoded decoded = GiflibDecode(gif);
  const PlacedScreen placed = PlaceImages(decoded, static_cast<int>(decoded.screenWidth),
                                          static_cast<int>(decoded.screenHeight));
  IndexedScreen s{placed.width, placed.height, {}};
  // A negative image number marks a pixel that no image covers.
  for (const PlacedPixel& p : placed.pixels) s.index.push_back(p.image < 0 ? background : p.index);
  return s;
}

}  // namespace vanto::test
