// The check the patch-file fuzz target makes on each input, shared with the
// replay test.  Input: one byte of pattern length (1 to 64), two bytes of
// how much to leave out at the end (little-endian), the pattern, and then
// the program file; the file is repeated to grow it past a few blocks when
// the third header bit asks for it.  FindMark must give what a plain model
// of the backward block search gives, and only ever a real occurrence.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/files/host_files.h"
#include "patch/patch_file.h"
#include "pc/dos/dos_file_system.h"
#include "pc/machine.h"

namespace patch_fuzz {

class StillWorld final : public pc::World {
 public:
  void AtSafePoint(pc::Machine&) override {}
  void WaitUntil(pc::Machine&, pc::Nanos) override {}
};

struct Rig {
  Rig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "patch-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    dos = std::make_unique<pc::DosFileSystem>(files);
    dos->Mount('C', folder);
    pc::MachineConfig config;
    config.dos = dos.get();
    machine = std::make_unique<pc::Machine>(clock, world, config);
  }
  ~Rig() {
    machine.reset();
    dos.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  host::PosixHostFiles files;
  std::unique_ptr<pc::DosFileSystem> dos;
  pc::SimClock clock;
  StillWorld world;
  std::unique_ptr<pc::Machine> machine;
};

// The search as its description reads, on the whole file in memory: blocks
// from the end, each one step further on and overlapping the one after it
// by the pattern's length, the first occurrence in the first block that
// has one.
inline std::uint32_t Model(const std::string& file, const std::string& pattern, std::uint32_t leave) {
  const std::int64_t n = static_cast<std::int64_t>(pattern.size());
  const std::int64_t step = 4096 - n;
  const std::int64_t end = std::max<std::int64_t>(static_cast<std::int64_t>(file.size()) - leave, 0);
  std::int64_t pos = std::max<std::int64_t>(end - 4096, 0);
  std::int64_t stop = end;
  for (;;) {
    const std::string window = file.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(stop - pos));
    const std::size_t at = window.find(pattern);
    if (at != std::string::npos) return static_cast<std::uint32_t>(pos + static_cast<std::int64_t>(at));
    if (pos == 0) return 0;
    stop = pos + n;
    pos = std::max<std::int64_t>(pos - step, 0);
  }
}

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  static Rig rig;
  const std::size_t n = 1 + data[0] % 64;
  const std::uint32_t leave = static_cast<std::uint32_t>(data[1] | (data[2] & 0x3F) << 8);
  const bool grow = data[2] & 0x40;
  data += 3;
  size -= 3;
  if (size < n) return;
  const std::string pattern(reinterpret_cast<const char*>(data), n);
  std::string file(reinterpret_cast<const char*>(data + n), size - n);
  if (grow && !file.empty())
    while (file.size() < 20000) file += file;
  {
    std::ofstream out(rig.folder + "/PROG.EXE", std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  vanto::patch::PatchFiles files(*rig.machine);
  vanto::patch::PatchFile f;
  if (!files.OpenPatchFile("PROG.EXE", f)) std::abort();
  const std::uint32_t found = files.FindMark(
      f, {reinterpret_cast<const std::uint8_t*>(pattern.data()), pattern.size()}, leave);
  if (files.PatchLastError() != 0) std::abort();
  files.ClosePatchFile(f);
  if (found != Model(file, pattern, leave)) __builtin_trap();
  if (found != 0 && file.compare(found, n, pattern) != 0) __builtin_trap();
}

}  // namespace patch_fuzz
