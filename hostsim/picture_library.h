// The host's picture library: the GIF and RLE pictures of one folder, what
// the host knows of each, and the exact bytes it sends for one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

// What a walk over a GIF stream's blocks tells.
struct GifFacts {
  std::string version;      // "87a" or "89a"
  int width = 0;            // the logical screen
  int height = 0;
  int global_colours = 0;   // 0: no global table
  int images = 0;
  int local_tables = 0;     // images with a table of their own
  int interlaced = 0;       // interlaced images
  std::size_t length = 0;   // bytes from the signature to the trailer, both included
};

// Walks the stream from the signature to the trailer; nullopt when it is
// not a whole GIF stream with at least one image (cut short, no trailer,
// an unknown block, a code size outside 2 to 8).
std::optional<GifFacts> ReadGifFacts(std::string_view bytes);

// An RLE picture as the host sends it: after ESC G H (high resolution) or
// ESC G M (medium), the run bytes, then BEL.
struct RlePicture {
  bool high = true;
  std::string runs;
};

// The runs of an RLE file: a leading ESC G H or ESC G M says the
// resolution, else `high_by_name` does (the .RLE or .RLM of the name); the
// runs end at BEL or at a closing ESC G N.  nullopt when no runs are left or
// a control byte other than ESC is among them.
std::optional<RlePicture> ReadRlePicture(std::string_view bytes, bool high_by_name);

struct LibraryPicture {
  enum class Kind { kGif, kRle };
  std::string name;   // the file's name in the folder
  Kind kind = Kind::kGif;
  GifFacts gif;       // a GIF picture
  bool rle_high = true;
  // The bytes the host sends: a GIF from signature to trailer, an RLE
  // picture's runs.
  std::string stream;
  // One line about it for the listing ("640x480, 256 colours, interlaced").
  std::string Description() const;
};

// Pictures larger than this are not offered.
inline constexpr std::size_t kMaxPictureBytes = 4u << 20;

// The picture a file of that name holds; nullopt when it holds none.
std::optional<LibraryPicture> ReadPicture(const std::string& name, const std::string& bytes);
// Why a file is no picture for the library (too large, a GIF cut short, no
// GIF or RLE picture at all); empty when it is one.
std::string WhyNoPicture(const std::string& name, const std::string& bytes);
// The same for the file at `path`.
std::string WhyNoPictureFile(const std::string& path);

// The pictures of `dir`, by name; files that are no picture (or are hidden,
// or too large) are left out.  False when the folder cannot be read.
bool ListPictures(const std::string& dir, std::vector<LibraryPicture>& pictures);

}  // namespace hostsim
