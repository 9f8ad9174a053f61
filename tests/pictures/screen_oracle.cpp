/*
 * Works out which pixel of which image belongs at each screen position, and checks that against
 * what video memory holds. PlaceImages lays decoded images over one another in stream order.
 * CompareScreen passes each placed index through the caller's function, masks the result to the
 * bits the mode stores, and compares it with what VideoValue reads back using the mode's memory
 * layout.
 */
#include "screen_oracle.h"

#include <sstream>

namespace vanto::test {

namespace {

// Row r of an image in stream order, as a row from the image's top.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // Each pass has its first row and its step. A height of 3 gives the order 0, 2, 1, because the
  // second pass would start at row 4, past the end.
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
  return order;
}

}  // namespace

PlacedScreen PlaceImages(const giftest::Decoded& decoded, int width, int height) {
  PlacedScreen screen{width, height, std::vector<PlacedPixel>(static_cast<std::size_t>(width) * height)};
  for (std::size_t i = 0; i < decoded.images.size(); ++i) {
    const giftest::DecodedImage& image = decoded.images[i];
    const std::vector<int> order = RowOrder(static_cast<int>(image.height), image.interlaced);
    for (std::size_t r = 0; r < image.rows.size() && r < order.size(); ++r) {
      const int y = static_cast<int>(image.top) + order[r];
      // Skips the row without ending the loop, since a later row of an interlaced image can lie
      // higher up. Columns only grow, so the loop over them can stop at the edge.
      if (y >= height) continue;
      for (std::size_t c = 0; c < image.rows[r].size(); ++c) {
        const int x = static_cast<int>(image.left + c);
        if (x >= width) break;
        screen.pixels[static_cast<std::size_t>(y) * width + x] = {static_cast<int>(i), image.rows[r][c]};
      }
    }
  }
  return screen;
}

std::uint8_t VideoValue(const pc::Machine& machine, const VideoState& state, int x, int y) {
  const std::span<const std::uint8_t> vram = const_cast<pc::Machine&>(machine).video().vram();
  auto at = [&](std::size_t offset) -> std::uint8_t { return offset < vram.size() ? vram[offset] : 0; };
  const auto ux = static_cast<std::size_t>(x), uy = static_cast<std::size_t>(y);
  if (state.adapterClass == adapter::kHercMono) {
    // Rows are spread over four banks 0x2000 apart, 90 bytes a row: row 5 starts at 0x2000 + 90.
    // The leftmost pixel is the highest bit.
    return (at(0x2000 * (uy % 4) + 90 * (uy / 4) + ux / 8) >> (7 - ux % 8)) & 1;
  }
  switch (state.biosMode) {
    case bios_mode::kMcga2: {
      // A bit a pixel, 80 bytes a row, read back as a program reads A000h.
      const std::uint32_t offset = static_cast<std::uint32_t>(80 * uy + ux / 8);
      return (const_cast<pc::Machine&>(machine).memory().Read8(0xA0000 + offset) >> (7 - ux % 8)) & 1;
    }
    case bios_mode::kCga4:
      // Even and odd rows lie in separate banks, with four pixels a byte: x = 5 is in byte 1,
      // shifted down by 4.
      return (at(0x2000 * (uy % 2) + 80 * (uy / 2) + ux / 4) >> (2 * (3 - ux % 4))) & 3;
    case bios_mode::kCga2:
      return (at(0x2000 * (uy % 2) + 80 * (uy / 2) + ux / 8) >> (7 - ux % 8)) & 1;
    case bios_mode::kEga320:
    case bios_mode::kEga640x200:
    case bios_mode::kEga640x350:
    case bios_mode::kVga640x480: {
      const std::size_t offset = uy * state.bytesPerRow + ux / 8;
      std::uint8_t v = 0;
      // The four planes lie interleaved, so byte 4 * offset + p belongs to plane p and supplies
      // bit p of the colour.
      for (int p = 0; p < 4; ++p) v |= static_cast<std::uint8_t>(((at(4 * offset + p) >> (7 - ux % 8)) & 1) << p);
      return v;
    }
    default:  // mode 13h and the SVGA modes: one byte a pixel, as written
      return at(uy * state.screenWidth + ux);
  }
}

std::uint8_t SmallTableValue(const VideoState& state, std::uint8_t index, const giftest::Rgb& rgb) {
  // The EGA colour code: per component a third and two thirds.
  auto bits = [](std::uint8_t c, int third, int twoThirds) {
    if (c < 64) return 0;
    if (c < 128) return third;
    if (c <= 192) return twoThirds;
    return third | twoThirds;
  };
  // Pure red gives 0x24, which is 36, and 36 % 16 leaves 4. That becomes 2 in the four-colour CGA
  // mode, and counts as dark, so 0, where there are only two shades.
  const int code = bits(rgb[0], 0x20, 0x04) | bits(rgb[1], 0x10, 0x02) | bits(rgb[2], 0x08, 0x01);
  const int v = code % 16;
  // Must come before the next test, which takes every other CGA mode as two shades.
  if (state.adapterClass == adapter::kCga && state.biosMode == bios_mode::kCga4)
    return static_cast<std::uint8_t>((v / 2) % 4);
  if (state.adapterClass == adapter::kCga || state.adapterClass == adapter::kEgaMono ||
      state.adapterClass == adapter::kHercMono) {
    const bool dark = v == 0 || v == 1 || v == 4 || v == 8 || v == 10;
    return dark ? 0 : 15;
  }
  return index;
}

std::uint8_t MemoryBits(const VideoState& state) {
  if (state.adapterClass == adapter::kHercMono) return 1;
  switch (state.biosMode) {
    case bios_mode::kCga2:
    case bios_mode::kMcga2: return 1;
    case bios_mode::kCga4: return 3;
    default: return 0xFF;
  }
}

std::string CompareScreen(const pc::Machine& machine, const VideoState& state, const PlacedScreen& placed,
                          const std::function<std::uint8_t(int, std::uint8_t)>& value) {
  std::ostringstream out;
  int wrong = 0, checked = 0;
  for (int y = 0; y < placed.height; ++y)
    for (int x = 0; x < placed.width; ++x) {
      const PlacedPixel& p = placed.At(x, y);
      if (p.image < 0) continue;
      ++checked;
      const std::uint8_t want = value(p.image, p.index) & MemoryBits(state);
      const std::uint8_t got = VideoValue(machine, state, x, y);
      // Every difference is counted but only the first five are described, which keeps the message
      // short when a whole screen is wrong.
      if (want != got && ++wrong <= 5)
        out << "(" << x << "," << y << ") image " << p.image << " index " << int(p.index) << ": want " << int(want)
            << ", got " << int(got) << "\n";
    }
  // An empty result means a match, so a picture that placed nothing must return text or it would
  // pass unchecked.
  if (checked == 0) return "no pixel placed";
  if (wrong > 5) out << wrong << " pixels differ of " << checked << "\n";
  return out.str();
}

giftest::Decoded GiflibDecode(const std::string& stream) {
  return giftest::DecodeWithGiflib(giftest::Bytes(stream.begin(), stream.end()));
}

}  // namespace vanto::test
