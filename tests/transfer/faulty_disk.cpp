/*
 * Hands file calls on to the wrapped files and adds the faults a test has switched on, for the
 * target file alone. Open records the target's handles in open_, and Read, Write and Close look
 * there, since a handle carries no name. Close removes the entry, so a handle value used again for
 * another file brings no faults with it.
 */
#include "faulty_disk.h"

#include <algorithm>

namespace vanto::test {

bool FaultyDisk::IsTarget(const std::string& path) const {
  // The slash must stand right before the name: "/d/NEW.BIN" matches NEW.BIN, "/d/ANEW.BIN" does
  // not.
  return !target.empty() && path.size() >= target.size() + 1 &&
         path.compare(path.size() - target.size(), target.size(), target) == 0 &&
         path[path.size() - target.size() - 1] == '/';
}

pc::DosError FaultyDisk::Open(const std::string& path, pc::HostAccess access, pc::HostCreate create,
                     std::uint32_t mode, Handle& handle) {
  const bool target_file = IsTarget(path);
  if (target_file && refuse_create && create != pc::HostCreate::kExisting) return pc::kDosAccessDenied;
  if (target_file && refuse_read_write_open && access == pc::HostAccess::kReadWrite &&
      create == pc::HostCreate::kExisting)
    return pc::kDosAccessDenied;
  const pc::DosError e = inner_.Open(path, access, create, mode, handle);
  if (e == pc::kDosOk && target_file) open_.insert(handle);
  return e;
}

pc::DosError FaultyDisk::Read(Handle handle, void* data, std::size_t count, std::size_t& done) {
  if (fail_reads && open_.count(handle)) {
    done = 0;
    return pc::kDosReadFault;
  }
  return inner_.Read(handle, data, count, done);
}

pc::DosError FaultyDisk::Write(Handle handle, const void* data, std::size_t count, std::size_t& done) {
  if (!open_.count(handle)) return inner_.Write(handle, data, count, done);
  const std::size_t fits = std::min(count, room);
  const pc::DosError e = inner_.Write(handle, data, fits, done);
  // Only bytes really written use up room.
  room -= done;
  return e;
}

pc::DosError FaultyDisk::Close(Handle handle) {
  const bool target_file = open_.erase(handle) > 0;
  const pc::DosError e = inner_.Close(handle);
  return target_file && fail_close ? pc::kDosWriteFault : e;
}

}  // namespace vanto::test
