// What the on-line picture fuzz targets (GIF and RLE) share: the trap that
// reports a failed check, the scratch folder that is drive C:, reading a
// host file back, and the adapter an input's first byte chooses.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/video/video_config.h"

namespace picture_fuzz_support {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A folder of its own for the process (`stem` names the target), made once
// and taken away with what is in it when the process ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* stem) {
    std::string templ = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    Check(mkdtemp(templ.data()) != nullptr);
    path_ = templ;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Adapter {
  pc::VideoConfig video;
  std::uint8_t chipset = 0;  // the SVGA block's chipset number
};

// Bits 0-2 of the input's first byte: VGA, EGA, CGA, Hercules, VGA with a
// Tseng Labs chipset, MCGA, EGA64, EGA on a monochrome display.
inline Adapter AdapterFromByte(std::uint8_t a) {
  static constexpr pc::VideoCard kCards[8] = {pc::VideoCard::kVga,  pc::VideoCard::kEga,  pc::VideoCard::kCga,
                                              pc::VideoCard::kHercules, pc::VideoCard::kVga, pc::VideoCard::kMcga,
                                              pc::VideoCard::kEga64, pc::VideoCard::kEgaMono};
  Adapter adapter;
  adapter.video.card = kCards[a & 7];
  if ((a & 7) == 4) {
    adapter.video.svga = pc::SvgaChipset::kTseng;
    adapter.chipset = 1;
  }
  return adapter;
}

}  // namespace picture_fuzz_support
