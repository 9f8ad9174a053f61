#include "faulty_disk.h"

#include <algorithm>
#include <cerrno>

namespace vanto::test {

bool FaultyDisk::IsTarget(const std::string& path) const {
  return !target.empty() && path.size() >= target.size() + 1 &&
         path.compare(path.size() - target.size(), target.size(), target) == 0 &&
         path[path.size() - target.size() - 1] == '/';
}

int FaultyDisk::Open(const std::string& path, pc::HostAccess access, pc::HostCreate create,
                     std::uint32_t mode, Handle& handle) {
  const bool target_file = IsTarget(path);
  if (target_file && refuse_create && create != pc::HostCreate::kExisting) return EACCES;
  if (target_file && refuse_read_write_open && access == pc::HostAccess::kReadWrite &&
      create == pc::HostCreate::kExisting)
    return EACCES;
  const int e = inner_.Open(path, access, create, mode, handle);
  if (e == 0 && target_file) open_.insert(handle);
  return e;
}

int FaultyDisk::Read(Handle handle, void* data, std::size_t count, std::size_t& done) {
  if (fail_reads && open_.count(handle)) {
    done = 0;
    return EIO;
  }
  return inner_.Read(handle, data, count, done);
}

int FaultyDisk::Write(Handle handle, const void* data, std::size_t count, std::size_t& done) {
  if (!open_.count(handle)) return inner_.Write(handle, data, count, done);
  const std::size_t fits = std::min(count, room);
  const int e = inner_.Write(handle, data, fits, done);
  room -= done;
  return e;
}

int FaultyDisk::Close(Handle handle) {
  const bool target_file = open_.erase(handle) > 0;
  const int e = inner_.Close(handle);
  return target_file && fail_close ? EIO : e;
}

}  // namespace vanto::test
