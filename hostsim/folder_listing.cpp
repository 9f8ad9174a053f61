#include "hostsim/folder_listing.h"

#include <algorithm>
#include <system_error>

#include "hostsim/call.h"

namespace hostsim {

bool ListFolder(const std::string& dir, std::vector<FolderFile>& files) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !it->is_regular_file(entry_ec)) continue;
    const std::uintmax_t size = it->file_size(entry_ec);
    files.push_back({name, it->path(), entry_ec ? 0 : size});
  }
  if (ec) return false;
  std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) {
    return UpperCase(a.name) < UpperCase(b.name);
  });
  return true;
}

}  // namespace hostsim
