#include "hostsim/folder_listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

bool AddFileToFolder(const std::string& path, std::string_view data) {
  const std::filesystem::path target(path);
  std::string hidden = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(hidden.data());
  if (fd < 0) return false;
  bool ok = true;
  for (std::string_view rest = data; ok && !rest.empty();) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // On the disk before it has its name: the store's record of it may
  // follow at once, and that lasts.
  ok = ok && fsync(fd) == 0;
  // Readable as a file the library's own would be (mkstemp makes it private).
  ok = ok && fchmod(fd, 0644) == 0;
  ok = close(fd) == 0 && ok;
  // link() never replaces a file that is there.
  ok = ok && link(hidden.c_str(), path.c_str()) == 0;
  unlink(hidden.c_str());
  return ok;
}

}  // namespace hostsim
