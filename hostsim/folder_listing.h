// The files a library folder offers: its regular files, by name without
// regard to case; hidden ones (a leading dot) and folders are not offered.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

struct FolderFile {
  std::string name;
  std::filesystem::path path;
  std::uintmax_t size = 0;
};

// False when the folder cannot be read.
bool ListFolder(const std::string& dir, std::vector<FolderFile>& files);

// Puts a new file with `data` at `path`, whole or not at all: it is written
// under a hidden name beside it and given its own name only once complete,
// so a caller listing the folder meanwhile never sees half of it.  False
// (and nothing left behind) when it cannot be written or a file of that
// name is there.
bool AddFileToFolder(const std::string& path, std::string_view data);

}  // namespace hostsim
