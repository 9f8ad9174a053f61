// The files a library folder offers: its regular files, by name without
// regard to case; hidden ones (a leading dot) and folders are not offered.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hostsim {

struct FolderFile {
  std::string name;
  std::filesystem::path path;
  std::uintmax_t size = 0;
};

// False when the folder cannot be read.
bool ListFolder(const std::string& dir, std::vector<FolderFile>& files);

}  // namespace hostsim
