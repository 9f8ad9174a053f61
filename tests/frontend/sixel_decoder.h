// A small sixel decoder for tests: a DCS ... q ... ST image into its
// pixels, so that tests compare pictures rather than bytes.  It knows what
// a renderer needs to say (raster attributes, colour registers in RGB
// percent, register selection, repeats, '$' and '-', the six pixels of a
// data character) and counts anything else as a fault, and so too a pixel
// outside the declared size, a register used before it was defined, and
// data before the size.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace host::testing {

struct SixelPixel {
  bool set = false;  // drawn by the image (else left as the terminal had it)
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const SixelPixel&) const = default;
};

struct SixelImage {
  int background = -1;                 // the DCS's second parameter (1: unset pixels stay)
  int aspect_num = 0, aspect_den = 0;  // the raster attributes' pixel shape
  int width = 0, height = 0;           // and size
  std::vector<SixelPixel> pixels;
  int faults = 0;
  const SixelPixel& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// `body` is what follows ESC P up to the ST that ends it.
inline SixelImage DecodeSixel(std::string_view body) {
  SixelImage image;
  std::size_t at = 0;
  // Numbers separated by ';' (an empty one is 0).
  const auto numbers = [&] {
    std::vector<int> n(1, 0);
    for (; at < body.size(); ++at) {
      const char c = body[at];
      if (c == ';') n.push_back(0);
      else if (c >= '0' && c <= '9') n.back() = n.back() * 10 + (c - '0');
      else break;
    }
    return n;
  };

  const std::vector<int> params = numbers();
  if (at >= body.size() || body[at] != 'q') {
    ++image.faults;
    return image;
  }
  ++at;
  image.background = params.size() > 1 ? params[1] : 0;

  std::map<int, SixelPixel> registers;
  const SixelPixel* colour = nullptr;
  int x = 0, band = 0;
  bool sized = false;
  const auto draw = [&](char data, int times) {
    if (!sized || colour == nullptr) {
      ++image.faults;
      return;
    }
    const int bits = data - 63;
    for (int k = 0; k < 6; ++k) {
      if (!(bits & (1 << k))) continue;
      const int y = band * 6 + k;
      for (int i = 0; i < times; ++i) {
        if (x + i >= image.width || y >= image.height) {
          ++image.faults;
          break;
        }
        image.pixels[static_cast<std::size_t>(y) * image.width + x + i] = *colour;
      }
    }
    x += times;
  };

  while (at < body.size()) {
    const char c = body[at++];
    if (c >= 63 && c <= 126) {
      draw(c, 1);
    } else if (c == '!') {
      const int times = numbers()[0];
      if (at < body.size() && body[at] >= 63 && body[at] <= 126) draw(body[at++], times);
      else ++image.faults;
    } else if (c == '#') {
      const std::vector<int> n = numbers();
      if (n.size() == 5) {
        if (n[1] != 2 || n[2] > 100 || n[3] > 100 || n[4] > 100) ++image.faults;
        const auto level = [](int percent) { return static_cast<std::uint8_t>((percent * 255 + 50) / 100); };
        registers[n[0]] = {true, level(n[2]), level(n[3]), level(n[4])};
      } else if (n.size() != 1) {
        ++image.faults;
      }
      const auto it = registers.find(n[0]);
      colour = it == registers.end() ? nullptr : &it->second;
    } else if (c == '"') {
      const std::vector<int> n = numbers();
      if (n.size() != 4 || sized) ++image.faults;
      if (n.size() == 4) {
        image.aspect_num = n[0];
        image.aspect_den = n[1];
        image.width = n[2];
        image.height = n[3];
        image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, SixelPixel{});
        sized = true;
      }
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      ++image.faults;
    }
  }
  return image;
}

}  // namespace host::testing
