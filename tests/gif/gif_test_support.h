// Shared helpers of the GIF decoder tests: decoding a whole stream with this
// decoder (through the hooks and through the inline source) and with giflib,
// a map of a stream's blocks for making damaged copies, and a packer that
// turns a list of LZW codes into image data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace giftest {

using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<Bytes>;
using Rgb = std::array<std::uint8_t, 3>;

struct DecodedImage {
  unsigned left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  bool localTable = false;
  unsigned localBits = 0;          // bits per pixel of the local table, when present
  std::vector<Rgb> localColours;   // the local table's entries, when present
  Rows rows;                       // rows in stream order, at most 2048 pixels each
  bool operator==(const DecodedImage&) const = default;
};

struct Decoded {
  unsigned screenWidth = 0, screenHeight = 0;
  bool globalTable = false;
  std::vector<Rgb> globalColours;
  std::vector<DecodedImage> images;
  bool complete = false;           // the trailer was reached without an error
  bool operator==(const Decoded&) const = default;
};

enum class Path { kHooks, kInline };

Bytes ReadFile(const std::filesystem::path& path);
std::vector<std::filesystem::path> CorpusFiles();  // sorted *.gif in the corpus folder

// Decodes with this decoder, running the same block loop as the tools.
Decoded DecodeWithVanto(const Bytes& data, Path path = Path::kHooks);
// Decodes with giflib's line interface from memory. Rows are clipped to 2048
// pixels so they compare with this decoder's stored rows.
Decoded DecodeWithGiflib(const Bytes& data);

// Offsets of the parts of a well-formed stream.
struct ImageLayout {
  std::size_t codeSizeOffset = 0;              // the LZW code-size byte
  std::vector<std::size_t> lengthOffsets;      // every sub-block length byte, terminator last
};
std::vector<ImageLayout> MapImages(const Bytes& data);

// Image data for the codes given, with the code width following the table's
// growth as a decoder sees it: initial-code-size byte, sub-blocks of at most
// blockSize bytes, then the zero terminator unless terminate is false.
Bytes PackCodes(unsigned initialSize, const std::vector<unsigned>& codes, std::size_t blockSize = 255,
                bool terminate = true);

std::string Hex(const Bytes& bytes);

}  // namespace giftest
