/*
 * Carries out the program's file operations with POSIX calls and reports the results as DOS error
 * codes. Handles are plain file descriptors, and times cross the interface as local calendar
 * fields. Open and Close share the replacements_ table, guarded by a mutex: a program file that is
 * busy running is edited through a copy, which Close renames over the original. A handle from Open
 * must therefore be given back through Close, or such an edit never takes effect.
 */
#include "host/files/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace host {
namespace {

// Fractions of a second are dropped. A struct tm counts years from 1900 and months from 0, so 95
// and 0 become January 1995.
pc::HostTime ToLocal(const struct timespec& when) {
  struct tm tm{};
  time_t seconds = when.tv_sec;
  localtime_r(&seconds, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Local time back to seconds since the epoch; mktime works out whether
// daylight saving applies.
bool FromLocal(const pc::HostTime& t, struct timespec& out) {
  struct tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  // A result of -1 is also the valid time one second before the epoch, so errno is cleared first
  // and only -1 together with an error counts as failure.
  errno = 0;
  time_t seconds = mktime(&tm);
  if (seconds == static_cast<time_t>(-1) && errno != 0) return false;
  out.tv_sec = seconds;
  out.tv_nsec = 0;
  return true;
}

pc::HostStat FromStat(const struct stat& st) {
  pc::HostStat out;
  if (S_ISREG(st.st_mode)) {
    out.type = pc::HostEntryType::kFile;
  } else if (S_ISDIR(st.st_mode)) {
    out.type = pc::HostEntryType::kDirectory;
  } else {
    out.type = pc::HostEntryType::kOther;
  }
  out.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  out.mtime = ToLocal(st.st_mtim);
  // Keeps the permission, set-id and sticky bits and drops the file type, which out.type already
  // carries.
  out.mode = st.st_mode & 07777;
  return out;
}

// Sets the modification time and leaves the access time alone.
void TimesFor(const struct timespec& mtime, struct timespec times[2]) {
  times[0].tv_sec = 0;
  // UTIME_OMIT in the nanoseconds tells the system to skip this entry; the seconds beside it are
  // ignored.
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = mtime;
}

// What an errno value means to DOS.  An I/O error is a read fault, or a
// write fault where the call was writing (`io`).
pc::DosError DosErrorOf(int err, pc::DosError io = pc::kDosReadFault) {
  switch (err) {
    case 0:
      return pc::kDosOk;
    case ENOENT:
      return pc::kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return pc::kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return pc::kDosTooManyOpenFiles;
    case EBADF:
      return pc::kDosInvalidHandle;
    case EXDEV:
      return pc::kDosNotSameDevice;
    case EEXIST:
      return pc::kDosFileExists;
    case EIO:
      return io;
    default:
      // EACCES, EPERM, EROFS, EISDIR, ENOTEMPTY, EBUSY, ENOSPC and the rest:
      // DOS says "access denied" for all of these.
      return pc::kDosAccessDenied;
  }
}

// kDosOk when a call succeeded, else what its errno means.
pc::DosError Outcome(bool ok, pc::DosError io = pc::kDosReadFault) {
  // The system call has run while the argument was evaluated, so errno is still the one it left.
  // No other call may come between the two.
  return ok ? pc::kDosOk : DosErrorOf(errno, io);
}

}  // namespace

// The list is emptied first, so a folder that cannot be opened leaves no old entries behind.
// Entries are looked up relative to the open descriptor, which keeps them in the same folder even
// if its path is renamed meanwhile.
pc::DosError PosixHostFiles::List(const std::string& dir, std::vector<pc::HostDirEntry>& entries) {
  entries.clear();
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return DosErrorOf(errno);
  DIR* d = fdopendir(dfd);
  if (!d) {
    // The error is taken before close, which may change errno. The descriptor is still ours here;
    // once fdopendir succeeds, closedir closes it.
    const pc::DosError err = DosErrorOf(errno);
    close(dfd);
    return err;
  }
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    pc::HostDirEntry entry;
    entry.name = name;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    entry.symlink = S_ISLNK(st.st_mode);
    // The first look was at the link itself. This one follows it, so the entry describes the
    // target, and a link that leads nowhere is listed as kMissing.
    if (entry.symlink) {
      if (fstatat(dfd, e->d_name, &st, 0) == 0) {
        entry.stat = FromStat(st);
      } else {
        entry.stat.type = pc::HostEntryType::kMissing;
      }
    } else {
      entry.stat = FromStat(st);
    }
    entries.push_back(std::move(entry));
  }
  closedir(d);
  return pc::kDosOk;
}

// Follows symbolic links, and leaves stat untouched on failure.
pc::DosError PosixHostFiles::Stat(const std::string& path, pc::HostStat& stat) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return DosErrorOf(errno);
  stat = FromStat(st);
  return pc::kDosOk;
}

pc::DosError PosixHostFiles::RealPath(const std::string& path, std::string& resolved) {
  // Given a null buffer, realpath allocates the result itself, hence the free below.
  char* r = realpath(path.c_str(), nullptr);
  if (!r) return DosErrorOf(errno);
  resolved = r;
  free(r);
  return pc::kDosOk;
}

// Opens regular files only. The type is checked on the open descriptor and not on the path, so the
// file cannot be exchanged between the check and its use.
pc::DosError PosixHostFiles::Open(const std::string& path, pc::HostAccess access, pc::HostCreate create,
                         std::uint32_t mode, Handle& handle) {
  int flags = O_CLOEXEC;
  switch (access) {
    case pc::HostAccess::kRead: flags |= O_RDONLY; break;
    case pc::HostAccess::kWrite: flags |= O_WRONLY; break;
    case pc::HostAccess::kReadWrite: flags |= O_RDWR; break;
  }
  switch (create) {
    case pc::HostCreate::kExisting: break;
    // Without O_CREAT a missing file is an error here, not a new file.
    case pc::HostCreate::kTruncateExisting: flags |= O_TRUNC; break;
    // O_EXCL makes the call fail if the name already exists, even as a dangling link.
    case pc::HostCreate::kNew: flags |= O_CREAT | O_EXCL; break;
  }
  // Non-blocking, so that a pipe put in place of a checked file cannot
  // hang the machine; regular files ignore the flag.
  int fd = open(path.c_str(), flags | O_NONBLOCK, static_cast<mode_t>(mode & 07777));
  // The system refuses to write to a program while it runs and reports ETXTBSY. The edit then goes
  // to a copy; a new file has no original to copy.
  if (fd < 0 && errno == ETXTBSY && create != pc::HostCreate::kNew) {
    return OpenReplacement(path, flags, handle);
  }
  if (fd < 0) return DosErrorOf(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const pc::DosError err = DosErrorOf(errno);
    close(fd);
    return err;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return pc::kDosAccessDenied;  // a directory, a device, a pipe
  }
  // Later reads and writes are meant to wait in the ordinary way, so the flag is taken off again.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle = fd;
  return pc::kDosOk;
}

// Makes a copy beside the original and hands out the copy's descriptor, positioned at the start.
// The original is not changed here; the table entry tells Close what to rename.
pc::DosError PosixHostFiles::OpenReplacement(const std::string& path, int flags, Handle& handle) {
  const int original = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (original < 0) return DosErrorOf(errno);
  struct stat st;
  if (fstat(original, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(original);
    return pc::kDosAccessDenied;
  }
  // The copy lies in the same folder so that the final rename stays within one file system.
  // mkostemp replaces the six X's with a unique ending.
  std::string copy = path + ".XXXXXX";
  const int fd = mkostemp(copy.data(), O_CLOEXEC);
  if (fd < 0) {
    const pc::DosError err = DosErrorOf(errno);
    close(original);
    return err;
  }
  // mkostemp creates the file for its owner alone, so the original's mode has to be copied over.
  bool ok = fchmod(fd, st.st_mode & 07777) == 0;
  // With O_TRUNC the caller wants an empty file, so there is nothing to copy.
  if (ok && (flags & O_TRUNC) == 0) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(original, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      std::size_t done = 0;
      // A write may take only part of the data: if 40000 of 65536 bytes go out, the next turn
      // writes the remaining 25536.
      while (ok && done < static_cast<std::size_t>(n)) {
        const ssize_t w = write(fd, buffer + done, static_cast<std::size_t>(n) - done);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) done += static_cast<std::size_t>(w);
      }
      if (!ok) break;
    }
  }
  // The copy stands for the program file: it shows the file's own stamp
  // (the patch utilities keep its time of day), not the moment of copying.
  if (ok) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ok = futimens(fd, times) == 0;
  }
  // Saved now, because the close and unlink that follow can overwrite errno.
  const int err = ok ? EIO : errno;  // EIO for a failed seek below
  close(original);
  if (!ok || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    unlink(copy.c_str());
    return DosErrorOf(err, pc::kDosWriteFault);
  }
  {
    std::lock_guard<std::mutex> lock(replacements_mutex_);
    // The copy's name comes first, then the path it will take over.
    replacements_[fd] = {copy, path};
  }
  handle = fd;
  return pc::kDosOk;
}

// Repeats until count bytes have arrived or the file ends, so kDosOk with a smaller done means the
// end was reached. After an error, done still tells how much was read.
pc::DosError PosixHostFiles::Read(Handle handle, void* data, std::size_t count, std::size_t& done) {
  done = 0;
  auto* p = static_cast<char*>(data);
  while (done < count) {
    ssize_t n = read(handle, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorOf(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return pc::kDosOk;
}

// kDosOk does not mean that everything was written: on a full disk done stays below count, so
// callers have to compare the two.
pc::DosError PosixHostFiles::Write(Handle handle, const void* data, std::size_t count,
                          std::size_t& done) {
  done = 0;
  auto* p = static_cast<const char*>(data);
  while (done < count) {
    ssize_t n = write(handle, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk is a short write, as the caller expects of a disk.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return DosErrorOf(errno, pc::kDosWriteFault);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return pc::kDosOk;
}

pc::DosError PosixHostFiles::Seek(Handle handle, std::int64_t offset, pc::HostWhence whence,
                         std::uint64_t& position) {
  int w = whence == pc::HostWhence::kStart ? SEEK_SET
          : whence == pc::HostWhence::kCurrent ? SEEK_CUR
                                               : SEEK_END;
  // The offset may be negative when it counts from the current position or the end. On failure
  // position is left as it was.
  off_t r = lseek(handle, static_cast<off_t>(offset), w);
  if (r < 0) return DosErrorOf(errno);
  position = static_cast<std::uint64_t>(r);
  return pc::kDosOk;
}

// Can lengthen a file as well as shorten it; the added part reads as zeros. The file position does
// not move.
pc::DosError PosixHostFiles::Truncate(Handle handle, std::uint64_t size) {
  return Outcome(ftruncate(handle, static_cast<off_t>(size)) == 0);
}

pc::DosError PosixHostFiles::Sync(Handle handle) {
  // A file that cannot be synchronised (EINVAL) has nothing to flush.
  if (fdatasync(handle) == 0 || errno == EINVAL) return pc::kDosOk;
  return DosErrorOf(errno, pc::kDosWriteFault);
}

pc::DosError PosixHostFiles::StatHandle(Handle handle, pc::HostStat& stat) {
  struct stat st;
  if (fstat(handle, &st) != 0) return DosErrorOf(errno);
  stat = FromStat(st);
  return pc::kDosOk;
}

// A later write would stamp the file afresh, so the time should be set after the last one. A time
// that cannot be converted is reported as kDosAccessDenied, through the default case of
// DosErrorOf.
pc::DosError PosixHostFiles::SetTime(Handle handle, const pc::HostTime& mtime) {
  struct timespec when, times[2];
  if (!FromLocal(mtime, when)) return DosErrorOf(EINVAL);
  TimesFor(when, times);
  return Outcome(futimens(handle, times) == 0);
}

pc::DosError PosixHostFiles::Close(Handle handle) {
  std::pair<std::string, std::string> replacement;
  {
    // The entry is removed before the descriptor is closed. Once closed, its number can be given
    // to a file opened on another thread, whose own entry must not be taken for this one.
    std::lock_guard<std::mutex> lock(replacements_mutex_);
    auto it = replacements_.find(handle);
    if (it != replacements_.end()) {
      replacement = std::move(it->second);
      replacements_.erase(it);
    }
  }
  const bool closed = close(handle) == 0;
  // An empty name means an ordinary file, for which closing is all there is to do.
  if (replacement.first.empty()) return Outcome(closed, pc::kDosWriteFault);
  // The copy takes the original's place only when all of it reached the
  // disk; otherwise the original stays as it was.
  if (!closed || rename(replacement.first.c_str(), replacement.second.c_str()) != 0) {
    const pc::DosError err = DosErrorOf(errno, pc::kDosWriteFault);
    unlink(replacement.first.c_str());
    return err;
  }
  return pc::kDosOk;
}

pc::DosError PosixHostFiles::Unlink(const std::string& path) {
  return Outcome(unlink(path.c_str()) == 0);
}

// Never replaces an existing target when the system supports RENAME_NOREPLACE, as test and rename
// are then one step.
pc::DosError PosixHostFiles::Rename(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return pc::kDosOk;
  if (errno != EINVAL && errno != ENOSYS) return DosErrorOf(errno);
  // A file system without the no-replace flag: check, then rename.
  struct stat st;
  // lstat does not follow links, so even a dangling link counts as an existing target.
  if (lstat(to.c_str(), &st) == 0) return pc::kDosFileExists;
  return Outcome(rename(from.c_str(), to.c_str()) == 0);
}

// Unlike Rename, this takes the place of an existing target, in a single step.
pc::DosError PosixHostFiles::Replace(const std::string& from, const std::string& to) {
  return Outcome(rename(from.c_str(), to.c_str()) == 0);
}

pc::DosError PosixHostFiles::MakeDir(const std::string& path) {
  // The process's umask takes its bits away from 0777.
  return Outcome(mkdir(path.c_str(), 0777) == 0);
}

pc::DosError PosixHostFiles::RemoveDir(const std::string& path) {
  // Only an empty folder can be removed; one with entries gives kDosAccessDenied.
  return Outcome(rmdir(path.c_str()) == 0);
}

pc::DosError PosixHostFiles::SetTime(const std::string& path, const pc::HostTime& mtime) {
  struct timespec when, times[2];
  if (!FromLocal(mtime, when)) return DosErrorOf(EINVAL);
  TimesFor(when, times);
  return Outcome(utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
}

pc::DosError PosixHostFiles::SetMode(const std::string& path, std::uint32_t mode) {
  return Outcome(chmod(path.c_str(), static_cast<mode_t>(mode & 07777)) == 0);
}

pc::DosError PosixHostFiles::FreeSpace(const std::string& path, std::uint64_t& bytes) {
  struct statvfs fs {};
  bytes = 0;
  if (statvfs(path.c_str(), &fs) != 0) return DosErrorOf(errno);
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The cast comes before
  // the product because 2000000 blocks of 4096 bytes make 8192000000, more than 32 bits hold.
  bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  return pc::kDosOk;
}

// Takes an exclusive lock that lasts while the returned descriptor is open. It does not wait: a
// folder already locked gives kDosSharingViolation at once, even when the holder is this same
// process through another descriptor.
pc::DosError PosixHostFiles::LockFolder(const std::string& dir, Handle& lock) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorOf(errno);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? pc::kDosSharingViolation : DosErrorOf(err);
  }
  lock = fd;
  return pc::kDosOk;
}

void PosixHostFiles::UnlockFolder(Handle lock) {
  if (lock >= 0) close(lock);  // the lock goes with the descriptor
}

std::string PosixHostFiles::Join(const std::string& dir, const std::string& name) const {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Compares text only and resolves neither links nor "..", so both paths must already be in
// resolved form, root without a trailing slash. The slash required after the prefix keeps
// /data/pics2 from counting as inside /data/pics.
bool PosixHostFiles::IsWithin(const std::string& root, const std::string& path) const {
  if (path == root) return true;
  // The general test below would look for a second slash after "/", so the root folder needs its
  // own case.
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/';
}

std::unique_ptr<pc::FilePort> MakeHostFiles() { return std::make_unique<PosixHostFiles>(); }

std::string CurrentDirectory() {
  // With a null buffer getcwd allocates the space, which is freed below. An empty result means
  // that the directory could not be determined.
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return {};
  std::string out = cwd;
  free(cwd);
  return out;
}

}  // namespace host
