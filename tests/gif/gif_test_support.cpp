/*
 * Gives the GIF tests their two views of a stream and a way to build one. Decoding runs the
 * library's block walk, through bound hooks or with the row callback passed directly, and gathers
 * events and rows into one comparable record. The block map finds the same images by stepping over
 * lengths alone, without reading any LZW code, so tests can cut or damage exact bytes. The packer
 * works the other way, turning chosen codes into image data.
 */
#include "gif_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "image/gif_decoder.h"
#include "image/gif_stream.h"

namespace giftest {

namespace gif = vanto::gif;

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

std::vector<Rgb> Colours(const gif::ColourTableRecord& table) {
  std::vector<Rgb> colours;
  // The highest index is itself an entry, hence <=: a highest index of 3 gives four colours.
  for (unsigned i = 0; i <= table.highestIndex; ++i) colours.push_back(table.colours[i]);
  return colours;
}

}  // namespace

Decoded DecodeWithVanto(const Bytes& data, Path path) {
  static gif::GifDecoder decoder;  // one decoder for every stream, as in the program
  Decoded out;
  DecodedImage* image = nullptr;
  auto onRow = [&] {
    const auto* row = decoder.rowBuffer.data();
    // Rows go to the image that ImageStart opened last. The pointer into out.images holds only
    // until the next emplace_back, which sets it anew.
    image->rows.emplace_back(row, row + decoder.StoredRowLength());
  };
  struct Events : gif::GifWalkEvents {
    Decoded& out;
    DecodedImage*& image;
    void ImageStart() {
      image = &out.images.emplace_back();
      image->left = decoder.imageLeft;
      image->top = decoder.imageTop;
      image->width = decoder.imageWidth;
      image->height = decoder.imageHeight;
      image->interlaced = decoder.localTable.interlaced;
      image->localTable = decoder.localTable.present;
      if (image->localTable) {
        image->localBits = decoder.localTable.bitsPerPixel;
        image->localColours = Colours(decoder.localTable);
      }
    }
  } events{{}, out, image};
  gif::GifStreamResult result;
  if (path == Path::kHooks) {
    decoder.rowSink = gif::GifRowSink::Bind(onRow);
    result = gif::WalkGifMemory(decoder, data.data(), data.size(), events);
  } else {
    result = gif::WalkGifMemoryInline(decoder, data.data(), data.size(), onRow, events);
  }
  // The decoder is static and outlives each stream, so after a bad signature its screen fields are
  // not taken as this stream's.
  if (result.end != gif::GifStreamEnd::kBadSignature) {
    out.screenWidth = decoder.screenWidth;
    out.screenHeight = decoder.screenHeight;
    out.globalTable = decoder.globalTable.present;
    if (out.globalTable) out.globalColours = Colours(decoder.globalTable);
  }
  out.complete = result.end == gif::GifStreamEnd::kTrailer;
  return out;
}

std::vector<ImageLayout> MapImages(const Bytes& data) {
  std::vector<ImageLayout> images;
  // Flags 0x81 give 3 << 2, or 12 bytes: four colours of three bytes. Without the top bit there is
  // no table.
  auto tableSize = [](std::uint8_t flags) -> std::size_t { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; };
  std::size_t p = 13;
  if (data.size() < p) return images;
  p += tableSize(data[10]);
  auto skipSubBlocks = [&](ImageLayout* layout) {
    while (p < data.size()) {
      if (layout) layout->lengthOffsets.push_back(p);
      const std::size_t n = data[p++];
      if (n == 0) return;
      p += n;
    }
  };
  while (p < data.size()) {
    const std::uint8_t byte = data[p++];
    if (byte == ',') {
      if (p + 9 > data.size()) break;
      const std::uint8_t flags = data[p + 8];
      p += 9 + tableSize(flags);
      ImageLayout& layout = images.emplace_back();
      layout.codeSizeOffset = p++;
      skipSubBlocks(&layout);
    } else if (byte == '!') {
      // Steps over the extension's label byte, which precedes its sub-blocks.
      ++p;
      skipSubBlocks(nullptr);
    } else if (byte == ';') {
      break;
    }
  }
  return images;
}

Bytes PackCodes(unsigned initialSize, const std::vector<unsigned>& codes, std::size_t blockSize, bool terminate) {
  const unsigned clear = 1u << initialSize;
  const unsigned firstFree = clear + 2;
  unsigned size = initialSize + 1;
  unsigned next = firstFree;
  bool afterClear = true;
  Bytes packed;
  std::uint32_t bits = 0;
  unsigned held = 0;
  for (unsigned code : codes) {
    bits |= code << held;
    held += size;
    while (held >= 8) {
      packed.push_back(static_cast<std::uint8_t>(bits));
      bits >>= 8;
      held -= 8;
    }
    if (code == clear) {
      size = initialSize + 1;
      next = firstFree;
      afterClear = true;
    } else if (code != clear + 1) {
      // The first code after a clear adds no table entry; each later one does, until 4096. With
      // initial size 2, codes 4, 0, 1, 2 take next from 6 to 8, which equals 1 << 3, so the
      // following code is 4 bits wide. At 12 bits the width stays put.
      if (!afterClear && next < 4096 && ++next == (1u << size) && size < 12) ++size;
      afterClear = false;
    }
  }
  if (held > 0) packed.push_back(static_cast<std::uint8_t>(bits));

  Bytes out{static_cast<std::uint8_t>(initialSize)};
  // blockSize must be 1 to 255: it is the loop's step, and each length has to fit one byte.
  for (std::size_t i = 0; i < packed.size(); i += blockSize) {
    const std::size_t n = std::min(blockSize, packed.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), packed.begin() + i, packed.begin() + i + n);
  }
  if (terminate) out.push_back(0);
  return out;
}

std::string Hex(const Bytes& bytes) {
  std::string s;
  char buffer[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02x ", b);
    s += buffer;
  }
  return s;
}

}  // namespace giftest
