/*
 * Turns the files of a folder into pictures ready to send, judging each by its bytes and, for RLE,
 * also by its name. ListPictures reads each file that is small enough and hands its bytes to
 * ReadPicture, which tries the GIF walk first and the RLE reading second, and keeps only the part
 * of the stream to be sent. The WhyNoPicture functions go through the same checks to put a refusal
 * into words, so what they accept and what the listing accepts stay in step. Nothing is cached:
 * each call reads the files afresh.
 */
#include "hostsim/picture_library.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "hostsim/call.h"
#include "hostsim/folder_listing.h"

namespace hostsim {

namespace fs = std::filesystem;

namespace {

constexpr char kEsc = 27;
constexpr char kBel = 7;

// Reads forward through a byte string; every read is checked.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  bool Byte(unsigned& b) {
    if (at_ >= bytes_.size()) return false;
    b = static_cast<unsigned char>(bytes_[at_++]);
    return true;
  }
  bool Word(unsigned& w) {
    unsigned lo = 0, hi = 0;
    if (!Byte(lo) || !Byte(hi)) return false;
    // Low byte first, as GIF stores its numbers: 80 02 (hex) gives 0x80 + 0x200 = 640.
    w = lo | hi << 8;
    return true;
  }
  bool Skip(std::size_t n) {
    // at_ never passes the end, so this subtraction cannot wrap, whereas at_ + n could for a huge
    // n.
    if (bytes_.size() - at_ < n) return false;
    at_ += n;
    return true;
  }
  // A run of sub-blocks up to and including the empty one.
  bool SkipSubBlocks() {
    for (;;) {
      unsigned n = 0;
      if (!Byte(n)) return false;
      if (n == 0) return true;
      if (!Skip(n)) return false;
    }
  }
  std::size_t at() const { return at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

bool HasExtension(const std::string& name, const char* ext) {
  const std::string upper = UpperCase(name);
  const std::string e = ext;
  // `ext` has to be given in capitals, since only the name is folded. The strict > means a file
  // called just ".RLE" has no extension.
  return upper.size() > e.size() && upper.compare(upper.size() - e.size(), e.size(), e) == 0;
}

// An RLE picture is told by its name or by the sequence it starts with.
bool LooksLikeRle(const std::string& name, const std::string& bytes) {
  return HasExtension(name, ".RLE") || HasExtension(name, ".RLM") || bytes.rfind("\x1bGH", 0) == 0 ||
         bytes.rfind("\x1bGM", 0) == 0;
}

bool ReadWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  out = s.str();
  return true;
}

}  // namespace

std::optional<GifFacts> ReadGifFacts(std::string_view bytes) {
  // After this check the Skip(6) below cannot fail, so its result is not looked at.
  if (bytes.size() < 6 || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a"))
    return std::nullopt;
  GifFacts f;
  f.version = std::string(bytes.substr(3, 3));
  Cursor c(bytes);
  c.Skip(6);
  unsigned w = 0, h = 0, packed = 0, ignored = 0;
  if (!c.Word(w) || !c.Word(h) || !c.Byte(packed) || !c.Byte(ignored) || !c.Byte(ignored))
    return std::nullopt;
  if (w == 0 || h == 0) return std::nullopt;
  f.width = static_cast<int>(w);
  f.height = static_cast<int>(h);
  if (packed & 0x80) {
    // The low three bits give the table size: packed F7 (hex) has 7 there, so 2 << 7 = 256
    // colours, and 3 * 256 = 768 bytes are skipped.
    f.global_colours = 2 << (packed & 7);
    if (!c.Skip(3u * static_cast<unsigned>(f.global_colours))) return std::nullopt;
  }
  for (;;) {
    unsigned block = 0;
    if (!c.Byte(block)) return std::nullopt;
    if (block == ';') break;
    if (block == '!') {
      // An extension is one label byte and then sub-blocks, so even an unfamiliar label can be
      // stepped over.
      if (!c.Skip(1) || !c.SkipSubBlocks()) return std::nullopt;
      continue;
    }
    if (block != ',') return std::nullopt;
    unsigned left = 0, top = 0, iw = 0, ih = 0, flags = 0, code_size = 0;
    if (!c.Word(left) || !c.Word(top) || !c.Word(iw) || !c.Word(ih) || !c.Byte(flags))
      return std::nullopt;
    if (iw == 0 || ih == 0) return std::nullopt;
    if (flags & 0x80) {
      ++f.local_tables;
      if (!c.Skip(3u * (2u << (flags & 7)))) return std::nullopt;
    }
    if (flags & 0x40) ++f.interlaced;
    if (!c.Byte(code_size) || code_size < 2 || code_size > 8) return std::nullopt;
    if (!c.SkipSubBlocks()) return std::nullopt;
    ++f.images;
  }
  if (f.images == 0) return std::nullopt;
  // The cursor stands just past the trailer, so anything after it in the file is not counted.
  f.length = c.at();
  return f;
}

std::optional<RlePicture> ReadRlePicture(std::string_view bytes, bool high_by_name) {
  RlePicture p;
  p.high = high_by_name;
  if (bytes.size() >= 3 && bytes[0] == kEsc && bytes[1] == 'G' && (bytes[2] == 'H' || bytes[2] == 'M')) {
    p.high = bytes[2] == 'H';
    bytes.remove_prefix(3);
  }
  // The cut at BEL comes first: in runs, ESC G N, BEL, the closing sequence is at the end only
  // once BEL is gone.
  if (const auto bel = bytes.find(kBel); bel != std::string_view::npos) bytes = bytes.substr(0, bel);
  if (bytes.size() >= 3 && bytes.substr(bytes.size() - 3) == "\x1bGN") bytes.remove_suffix(3);
  if (bytes.empty()) return std::nullopt;
  for (char ch : bytes) {
    // Where char is signed, bytes from 128 up would be negative and pass for control bytes without
    // this cast.
    const auto b = static_cast<unsigned char>(ch);
    if (b < 32 && b != kEsc) return std::nullopt;
  }
  p.runs = std::string(bytes);
  return p;
}

std::string LibraryPicture::Description() const {
  // This must return early: an RLE picture's gif counts are all 0, and the interlaced test below
  // would hold as 0 == 0.
  if (kind == Kind::kRle)
    return rle_high ? "RLE, high resolution (256x192)" : "RLE, medium resolution (128x96)";
  std::string d = std::to_string(gif.width) + "x" + std::to_string(gif.height);
  if (gif.global_colours) d += ", " + std::to_string(gif.global_colours) + " colours";
  if (gif.images > 1) d += ", " + std::to_string(gif.images) + " images";
  if (gif.local_tables)
    d += ", " + std::to_string(gif.local_tables) + (gif.local_tables > 1 ? " local tables" : " local table");
  // With three images, three interlaced give ", interlaced", one gives ", 1 interlaced", and none
  // adds nothing.
  if (gif.interlaced == gif.images)
    d += ", interlaced";
  else if (gif.interlaced)
    d += ", " + std::to_string(gif.interlaced) + " interlaced";
  return d;
}

std::optional<LibraryPicture> ReadPicture(const std::string& name, const std::string& bytes) {
  if (bytes.size() > kMaxPictureBytes) return std::nullopt;
  LibraryPicture p;
  p.name = name;
  // Contents go before the name: a whole GIF stream in a file named .RLE is still taken as a GIF.
  if (const auto gif = ReadGifFacts(bytes)) {
    p.kind = LibraryPicture::Kind::kGif;
    p.gif = *gif;
    p.stream = bytes.substr(0, gif->length);
    return p;
  }
  if (!LooksLikeRle(name, bytes)) return std::nullopt;
  // High resolution is the default for any name but .RLM; a leading ESC G H or ESC G M in the
  // bytes overrides it.
  const auto rle = ReadRlePicture(bytes, !HasExtension(name, ".RLM"));
  if (!rle) return std::nullopt;
  p.kind = LibraryPicture::Kind::kRle;
  p.rle_high = rle->high;
  p.stream = rle->runs;
  return p;
}

std::string WhyNoPicture(const std::string& name, const std::string& bytes) {
  if (bytes.size() > kMaxPictureBytes) return "it is larger than 4 MB.";
  if (ReadPicture(name, bytes)) return "";
  // Four characters are enough here, so a file that breaks off inside the signature, such as
  // "GIF89", is also reported as cut short.
  if (bytes.rfind("GIF8", 0) == 0)
    return "the GIF picture is cut short, or has a block no GIF has.";
  if (LooksLikeRle(name, bytes))
    return "the RLE picture has no runs, or a control byte among them.";
  return "it is neither a GIF nor an RLE picture.";
}

std::string WhyNoPictureFile(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return "it cannot be read.";
  // Asked before reading, so that an oversized file is never loaded into memory.
  if (size > kMaxPictureBytes) return "it is larger than 4 MB.";
  std::string bytes;
  if (!ReadWhole(path, bytes)) return "it cannot be read.";
  return WhyNoPicture(fs::path(path).filename().string(), bytes);
}

bool ListPictures(const std::string& dir, std::vector<LibraryPicture>& pictures) {
  std::vector<FolderFile> files;
  if (!ListFolder(dir, files)) return false;
  for (const FolderFile& file : files) {
    if (file.size > kMaxPictureBytes) continue;
    std::string bytes;
    // One unreadable file is passed over and does not fail the listing. Pictures are appended;
    // what the vector already held stays.
    if (!ReadWhole(file.path, bytes)) continue;
    if (auto p = ReadPicture(file.name, bytes)) pictures.push_back(std::move(*p));
  }
  return true;
}

}  // namespace hostsim
