/*
 * Carries out DOS file calls on host folders, each bound to a drive letter and reached through a
 * FilePort. Calls by name use Locate, which writes out held-back data and then walks the path
 * through directory listings, turning DOS names into host names. Calls by handle find their slot
 * in files_ with FileOf. Small reads and writes go through one buffer per open file, holding
 * either read-ahead or unwritten bytes, so Drain must empty it before the host's position or size
 * is relied on.
 */
#include "pc/dos/dos_file_system.h"

#include <algorithm>
#include <cstring>

#include "pc/dos/dos_names.h"
#include "pc/dos/dos_path.h"

namespace pc {

namespace {

// A file counts as read-only by the owner's write bit alone, but making it read-only clears all
// three write bits: 0644 becomes 0444.
constexpr std::uint32_t kOwnerWrite = 0200;
constexpr std::uint32_t kAnyWrite = 0222;
constexpr std::uint32_t kAnyExecute = 0111;
// DOS sizes and positions have 32 bits: larger sizes are shown as this value, and Seek refuses to
// go beyond it.
constexpr std::uint64_t kMaxPosition = 0xFFFFFFFFu;

// Gives 0 for anything but a letter; callers test for that before they index drives_ with letter -
// 'A'.
char DriveLetter(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? c : 0;
}

bool IsFile(const HostStat& s) { return s.type == HostEntryType::kFile; }
bool IsDir(const HostStat& s) { return s.type == HostEntryType::kDirectory; }
bool IsReadOnly(const HostStat& s) { return (s.mode & kOwnerWrite) == 0; }

// Whether an entry with these attributes shows up in a search with `mask`:
// every special bit it has must have been asked for.
bool MaskAllows(std::uint8_t attributes, std::uint8_t mask) {
  constexpr std::uint8_t kSpecial = dos_attr::kHidden | dos_attr::kSystem | dos_attr::kDirectory;
  // A hidden directory needs both bits in the mask, while a read-only or archive file is found
  // even with a mask of 0.
  return (attributes & kSpecial & ~mask) == 0;
}

}  // namespace

// Splits at fixed places, so "c:/games" gives 'C' and "/games". On failure only `error` is
// written. Whether the folder exists is left to Mount.
bool ParseDriveOption(std::string_view option, char& drive, std::string& host_dir,
                      std::string& error) {
  if (option.size() < 2 || option[1] != ':') {
    error = "drive option must look like C:PATH";
    return false;
  }
  char letter = DriveLetter(option[0]);
  if (!letter) {
    error = "drive letter must be A to Z";
    return false;
  }
  if (option.size() == 2) {
    error = "drive option names no folder";
    return false;
  }
  drive = letter;
  host_dir = std::string(option.substr(2));
  return true;
}

DosFileSystem::OpenFile::OpenFile() = default;

DosFileSystem::DosFileSystem(FilePort& host) : host_(host) {}

// Runs while drives_ still exists, so the file systems that drives own are there for the closing
// and unlocking. Each file is drained before its host handle goes, or held-back writes would be
// lost.
DosFileSystem::~DosFileSystem() {
  for (auto& f : files_) {
    if (!f) continue;
    Drain(*f);
    f->files->Close(f->host);
  }
  for (const auto& [dir, held] : held_folders_) held.files->UnlockFolder(held.lock);
}

// --- Drives ---

DosError DosFileSystem::Mount(char drive, const std::string& host_dir) {
  return MountOn(drive, host_, nullptr, host_dir);
}

DosError DosFileSystem::Mount(char drive, std::shared_ptr<FilePort> files,
                              const std::string& root) {
  if (!files) return Set(kDosInvalidDrive);
  // Taken before the pointer is moved: arguments of one call have no fixed order, so *files there
  // could be read after files was emptied.
  FilePort& f = *files;
  return MountOn(drive, f, std::move(files), root);
}

DosError DosFileSystem::MountOn(char drive, FilePort& files, std::shared_ptr<FilePort> owned,
                                const std::string& host_dir) {
  char letter = DriveLetter(drive);
  if (!letter) return Set(kDosInvalidDrive);
  HostStat st;
  std::string root;
  // All checks come before the old mount is touched, so a failed mount leaves the drive as it was.
  // The root is kept in resolved form because ListEntries tests resolved link targets against it.
  if (files.Stat(host_dir, st) != kDosOk || !IsDir(st) || files.RealPath(host_dir, root) != kDosOk) {
    return Set(kDosPathNotFound);
  }
  // Handles stay valid over a re-mount on the same file system only.
  if (drives_[letter - 'A'] && drives_[letter - 'A']->files != &files) Unmount(letter);
  // The empty list is the current directory: a fresh mount starts at its root.
  drives_[letter - 'A'] = Drive{&files, std::move(owned), root, {}};
  return Set(kDosOk);
}

// Files are drained and closed first, because resetting the drive at the end may destroy the file
// system they use. current_ is not changed; if it names this letter, lookups on it give
// kDosInvalidDrive until another drive is chosen or this one is mounted again.
void DosFileSystem::Unmount(char drive) {
  char letter = DriveLetter(drive);
  if (!letter) return;
  for (auto& f : files_) {
    if (f && f->letter == letter) {
      Drain(*f);
      f->files->Close(f->host);
      f.reset();
    }
  }
  // A file system of the drive's own goes with it, and so do its holds.
  if (drives_[letter - 'A'] && drives_[letter - 'A']->owned) {
    const FilePort* own = drives_[letter - 'A']->owned.get();
    for (auto it = held_folders_.begin(); it != held_folders_.end();) {
      if (it->second.files != own) {
        ++it;
        continue;
      }
      it->second.files->UnlockFolder(it->second.lock);
      it = held_folders_.erase(it);
    }
  }
  drives_[letter - 'A'].reset();
}

// True for a mounted drive that does not use the file system given to the constructor.
bool DosFileSystem::IsOwnFileSystem(char drive) const {
  char letter = DriveLetter(drive);
  return letter && drives_[letter - 'A'] && drives_[letter - 'A']->files != &host_;
}

DosError DosFileSystem::FreeSpace(char drive, std::uint64_t& bytes) {
  bytes = 0;
  // Drive 0 means the current drive, here and in GetCurrentDir.
  Drive* d = DriveOf(drive ? drive : current_);
  if (!d) return Set(kDosInvalidDrive);
  // If the drive's root folder is gone, the drive itself is reported as invalid.
  return Set(WhenMissing(d->files->FreeSpace(d->root, bytes), kDosInvalidDrive));
}

bool DosFileSystem::IsMounted(char drive) const {
  char letter = DriveLetter(drive);
  return letter && drives_[letter - 'A'].has_value();
}

DosError DosFileSystem::SetCurrentDrive(char drive) {
  if (!IsMounted(drive)) return Set(kDosInvalidDrive);
  current_ = DriveLetter(drive);
  return Set(kDosOk);
}

// The pointer leads into drives_, so it must not be kept across a Mount or Unmount of that letter.
DosFileSystem::Drive* DosFileSystem::DriveOf(char letter) {
  letter = DriveLetter(letter);
  if (!letter || !drives_[letter - 'A']) return nullptr;
  return &*drives_[letter - 'A'];
}

// `dir` holds host names, not DOS names; an empty list gives the drive's root.
std::string DosFileSystem::PathOf(const Drive& drive, const std::vector<std::string>& dir) const {
  std::string path = drive.root;
  for (const std::string& name : dir) path = drive.files->Join(path, name);
  return path;
}

// Turns host names into DOS names for display. A DOS name is assigned among all the names of its
// directory, so every level is listed; a name that cannot be looked up is shown upper-cased.
std::vector<std::string> DosFileSystem::ShownNames(const Drive& drive,
                                                   const std::vector<std::string>& dir) {
  std::vector<std::string> shown;
  std::vector<std::string> walked;
  std::vector<Entry> entries;
  for (const std::string& name : dir) {
    std::string dos = DosUpper(name);
    if (ListEntries(drive, PathOf(drive, walked), entries) == 0) {
      for (const Entry& e : entries) {
        if (e.host_name == name) dos = e.dos_name;
      }
    }
    shown.push_back(dos);
    walked.push_back(name);
  }
  return shown;
}

// The root keeps its backslash, "C:\", and deeper paths do not end in one: GAMES and DOOM give
// "C:\GAMES\DOOM".
std::string DosFileSystem::Spell(char letter, const std::vector<std::string>& shown) {
  std::string out = std::string(1, letter) + ":\\";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i) out += '\\';
    out += shown[i];
  }
  return out;
}

DosError DosFileSystem::GetCurrentDir(char drive, std::string& dir) {
  char letter = drive ? DriveLetter(drive) : current_;
  Drive* d = DriveOf(letter);
  if (!d) return Set(kDosInvalidDrive);
  dir = Spell(letter, ShownNames(*d, d->cwd));
  return Set(kDosOk);
}

DosError DosFileSystem::ChangeDir(std::string_view path) {
  Location loc;
  if (DosError e = Locate(path, false, loc)) return Set(e);
  // With no name left the walk has already gone into the directory, as for "\", ".." or "GAMES\".
  // Otherwise the last part is still to be checked and added.
  if (!loc.name.empty()) {
    if (!loc.found) return Set(kDosPathNotFound);
    if (loc.entry.blocked) return Set(kDosAccessDenied);
    if (!IsDir(loc.entry.stat)) return Set(kDosPathNotFound);
    loc.dir.push_back(loc.entry.host_name);
  }
  // Changes the directory of the drive in the path, which need not be the current one; the current
  // drive stays.
  DriveOf(loc.letter)->cwd = loc.dir;
  return Set(kDosOk);
}

// --- Directories and names ---

DosError DosFileSystem::ListEntries(const Drive& drive, const std::string& dir_path,
                                    std::vector<Entry>& out) {
  out.clear();
  std::vector<HostDirEntry> listed;
  if (DosError err = drive.files->List(dir_path, listed)) return err;
  // Sorting makes the assigned DOS names and the order of search results independent of the order
  // in which the host lists the folder.
  std::sort(listed.begin(), listed.end(),
            [](const HostDirEntry& a, const HostDirEntry& b) { return a.name < b.name; });
  std::vector<std::string> names;
  for (const HostDirEntry& h : listed) names.push_back(h.name);
  std::vector<std::string> dos_names = AssignDosNames(names);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    Entry e;
    e.host_name = listed[i].name;
    e.dos_name = dos_names[i];
    e.stat = listed[i].stat;
    // The host has no hidden bit here; a leading dot stands for it.
    e.hidden = e.host_name[0] == '.';
    if (listed[i].symlink) {
      std::string resolved;
      // A link is blocked when its target is missing, cannot be resolved or lies outside the
      // drive's root. It stays in the list, marked, and whoever uses the entry must test
      // `blocked`.
      e.blocked = e.stat.type == HostEntryType::kMissing ||
                  drive.files->RealPath(drive.files->Join(dir_path, e.host_name), resolved) != kDosOk ||
                  !drive.files->IsWithin(drive.root, resolved);
    }
    out.push_back(std::move(e));
  }
  return kDosOk;
}

// Tries the whole list by DOS name before host names, so an entry that was assigned the name wins
// over one whose host spelling merely equals it. Names with wildcards never match, which lets
// Locate hand a search pattern on as a name not found.
bool DosFileSystem::FindEntry(const std::vector<Entry>& entries, const std::string& name,
                              bool exe_fallback, Entry& out) const {
  if (name.empty() || HasWildcards(name)) return false;
  std::string upper = DosUpper(name);
  for (const Entry& e : entries) {
    if (e.dos_name == upper) return out = e, true;
  }
  for (const Entry& e : entries) {
    if (DosEqual(e.host_name, name)) return out = e, true;
  }
  // A program file NAME.EXE is the host executable NAME.
  constexpr std::string_view kExe = ".EXE";
  // The name must be longer than the extension: "DOOM.EXE" goes on with "DOOM", while ".EXE" alone
  // stops here.
  if (!exe_fallback || upper.size() <= kExe.size() ||
      upper.compare(upper.size() - kExe.size(), kExe.size(), kExe) != 0) {
    return false;
  }
  std::string base = name.substr(0, name.size() - kExe.size());
  for (const Entry& e : entries) {
    if ((e.dos_name == DosUpper(base) || DosEqual(e.host_name, base)) && IsFile(e.stat) &&
        (e.stat.mode & kAnyExecute) != 0) {
      out = e;
      // The entry goes by the name asked for, so a program that looks for DOOM.EXE sees DOOM.EXE
      // and not DOOM.
      out.dos_name = IsDosName(name) ? upper : e.dos_name;
      return true;
    }
  }
  return false;
}

// The walk that Locate and FullPath share, through the parts of a parsed
// path: "." stays where it is, ".." goes to `up`, and every other part goes
// to `name` with whether it is the last and a lookup of it in the host
// directory `dir` (host names from the drive's root), which `name` extends
// as it goes in.  The first error `name` returns ends the walk.
template <class Up, class Name>
DosError DosFileSystem::WalkParts(const Drive& drive, const DosPath& parsed,
                                  const std::vector<std::string>& dir, Up up, Name name) {
  // Reused by each lookup; FindEntry copies its match out, so an entry found earlier outlives the
  // next listing.
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < parsed.parts.size(); ++i) {
    const std::string& part = parsed.parts[i];
    // A final "." is skipped, so no part of "GAMES\." counts as the last and GAMES has to be a
    // directory.
    if (part == ".") continue;
    if (part == "..") {
      up();
      continue;
    }
    // Why the directory cannot be listed, or kDosOk.
    const auto lookup = [&](bool exe_fallback, Entry& entry, bool& found) {
      found = false;
      if (DosError err = ListEntries(drive, PathOf(drive, dir), entries)) return err;
      found = FindEntry(entries, part, exe_fallback, entry);
      return kDosOk;
    };
    if (DosError e = name(part, i + 1 == parsed.parts.size(), lookup)) return e;
  }
  return kDosOk;
}

// On success an empty out.name means the path is the directory out.dir_path itself; otherwise that
// directory exists and out.found tells whether the name is in it. A last entry that is blocked is
// still returned as found, so callers must check for it. Errors are returned without Set, which is
// the callers' part.
DosError DosFileSystem::Locate(std::string_view path, bool exe_fallback, Location& out) {
  // Whatever is done by name (a listing, another open, a copy, a delete)
  // sees the files as the handles have written them.
  FlushAll();
  out = Location{};
  DosPath parsed;
  if (DosError e = ParseDosPath(path, parsed)) return e;
  out.letter = parsed.drive ? parsed.drive : current_;
  Drive* drive = DriveOf(out.letter);
  if (!drive) return kDosInvalidDrive;
  out.files = drive->files;
  if (!parsed.absolute) out.dir = drive->cwd;
  const bool named = !parsed.trailing_separator;  // the last part names an entry
  const DosError e = WalkParts(
      *drive, parsed, out.dir,
      [&] {
        // Going up drops the last name without asking the host, so from a linked directory it
        // leads back to the one that holds the link. At the root it stays put.
        if (!out.dir.empty()) out.dir.pop_back();
      },
      [&](const std::string& part, bool last, const auto& lookup) -> DosError {
        Entry entry;
        bool found = false;
        // Only a last part that names an entry may fall back from NAME.EXE to NAME; directories on
        // the way must match as they are.
        if (DosError err = lookup(last && named && exe_fallback, entry, found))
          return WhenMissing(err, kDosPathNotFound);
        if (last && named) {
          // Kept even when nothing was found: creating calls use it as the new name and FindFirst
          // as the pattern.
          out.name = part;
          out.found = found;
          if (found) out.entry = std::move(entry);
          return kDosOk;
        }
        // A file in the middle of a path gives the same answer as a missing directory.
        if (!found || !IsDir(entry.stat)) return kDosPathNotFound;
        if (entry.blocked) return kDosAccessDenied;
        out.dir.push_back(entry.host_name);
        return kDosOk;
      });
  if (e) return e;
  out.dir_path = PathOf(*drive, out.dir);
  return kDosOk;
}

// Makes a full DOS path without needing it to exist. `shown` holds the DOS names for the result,
// `host_dir` the host names that were really found, and `missing` counts the names at the end of
// `shown` that have no place in `host_dir`.
DosError DosFileSystem::FullPath(std::string_view path, std::string& full) {
  DosPath parsed;
  if (DosError e = ParseDosPath(path, parsed)) return Set(e);
  char letter = parsed.drive ? parsed.drive : current_;
  Drive* drive = DriveOf(letter);
  if (!drive) return Set(kDosInvalidDrive);
  // Host names as far as the path exists; beyond that, names upper-cased.
  std::vector<std::string> host_dir = parsed.absolute ? std::vector<std::string>{} : drive->cwd;
  std::vector<std::string> shown = ShownNames(*drive, host_dir);
  std::size_t missing = 0;
  const DosError e = WalkParts(
      *drive, parsed, host_dir,
      [&] {
        if (!shown.empty()) shown.pop_back();
        // Parts that do not exist are undone first. In "NEW\SUB\..\X" from the root, with no NEW
        // there, the count goes 1, 2, 1, 2 and the result is "C:\NEW\X".
        if (missing) {
          --missing;
        } else if (!host_dir.empty()) {
          host_dir.pop_back();
        }
      },
      [&](const std::string& part, bool last, const auto& lookup) -> DosError {
        Entry entry;
        bool found = false;
        // Below a missing part nothing can exist, so no more lookups are made until ".." has
        // brought the count back to 0. A blocked entry or a directory that cannot be listed counts
        // as missing too.
        if (!missing && lookup(last, entry, found) == kDosOk && found && !entry.blocked) {
          if (!last && !IsDir(entry.stat)) return kDosPathNotFound;
          shown.push_back(entry.dos_name);
          host_dir.push_back(entry.host_name);
          return kDosOk;
        }
        ++missing;
        shown.push_back(DosUpper(part));
        return kDosOk;
      });
  if (e) return Set(e);
  full = Spell(letter, shown);
  return Set(kDosOk);
}

// Uses the .EXE fallback, so a program's DOS name leads to the host file without the extension.
DosError DosFileSystem::HostPath(std::string_view path, std::string& host_path) {
  Location loc;
  if (DosError e = Locate(path, true, loc)) return Set(e);
  if (loc.name.empty()) {
    host_path = loc.dir_path;
    return Set(kDosOk);
  }
  if (!loc.found) return Set(kDosFileNotFound);
  if (loc.entry.blocked) return Set(kDosAccessDenied);
  host_path = loc.files->Join(loc.dir_path, loc.entry.host_name);
  return Set(kDosOk);
}

// --- Files by handle ---

DosFileSystem::OpenFile* DosFileSystem::FileOf(DosHandle handle) {
  // The range is tested before files_ is indexed; a handle already closed is as invalid as one out
  // of range.
  if (handle < kFirstFileHandle || handle >= kHandleCount || !files_[handle]) return nullptr;
  return &*files_[handle];
}

DosError DosFileSystem::OpenHost(const Location& loc, const std::string& path,
                                 HostAccess access, HostCreate create, std::uint32_t mode,
                                 DosAccess dos_access, DosHandle& handle) {
  // The slot is found before the host is asked, so that a full table neither creates nor truncates
  // a file. The lowest free handle is used.
  DosHandle slot = kFirstFileHandle;
  while (slot < kHandleCount && files_[slot]) ++slot;
  if (slot == kHandleCount) return kDosTooManyOpenFiles;
  FilePort::Handle h;
  if (DosError err = loc.files->Open(path, access, create, mode, h)) {
    return err == kDosFileExists ? kDosAccessDenied : err;
  }
  OpenFile& f = files_[slot].emplace();
  f.files = loc.files;
  f.letter = loc.letter;
  f.host = h;
  f.access = dos_access;
  f.path = path;
  // Handles with the same host path mark each other as shared. From then on no new read-ahead is
  // kept and no write is held back on either, as one would not see the other's data.
  for (auto& other : files_)
    if (other && &*other != &f && other->path == path) other->shared = f.shared = true;
  HostStat st;
  // A new or truncated file is empty, so only an existing one is asked for its size.
  if (create == HostCreate::kExisting && f.files->StatHandle(h, st) == kDosOk) f.size = st.size;
  handle = slot;
  return kDosOk;
}

// --- Buffers ---

DosError DosFileSystem::Drain(OpenFile& f) {
  const Buffered was = f.buffered;
  f.buffered = Buffered::kNothing;
  if (was == Buffered::kReading) {
    // The host's position is ahead of the program's by the unread bytes, so it is moved back: with
    // 512 bytes buffered and 100 of them used, by 412.
    const std::size_t unread = f.end - f.begin;
    f.begin = f.end = 0;
    std::uint64_t at = 0;
    return unread ? f.files->Seek(f.host, -static_cast<std::int64_t>(unread), HostWhence::kCurrent, at) : kDosOk;
  }
  if (was != Buffered::kWriting) return kDosOk;
  std::size_t written = 0;
  DosError err = kDosOk;
  // The host may take less than it is given, so the rest is offered again; no progress without an
  // error also ends the loop and becomes a write fault below.
  while (written < f.end) {
    std::size_t done = 0;
    err = f.files->Write(f.host, f.buffer.get() + written, f.end - written, done);
    if (err || done == 0) break;
    written += done;
  }
  const bool whole = written == f.end;
  // The buffer is emptied even after a failure. The bytes are not kept for another try, so a
  // caller has to pass the error on or note it in loss_untold.
  f.begin = f.end = 0;
  // What other handles of the file read ahead may be old now.
  if (f.shared)
    for (auto& other : files_)
      if (other && &*other != &f && other->path == f.path && other->buffered == Buffered::kReading) Drain(*other);
  if (err) return err;
  return whole ? kDosOk : kDosWriteFault;
}

// Drains a file on behalf of some other call, which is not the place to report this file's error.
// A failed write is noted in loss_untold, and the handle's own next write, flush or close tells
// it.
void DosFileSystem::DrainUnasked(OpenFile& f) {
  if (f.buffered == Buffered::kWriting && Drain(f)) f.loss_untold = true;
  else if (f.buffered == Buffered::kReading) Drain(f);
}

// Called before f touches the host: other handles of the same file write out what they hold and
// give up what they read ahead.
void DosFileSystem::DrainOthers(const OpenFile& f) {
  if (!f.shared) return;
  for (auto& other : files_)
    if (other && &*other != &f && other->path == f.path) DrainUnasked(*other);
}

// Read-ahead is left alone, since it does not alter what the host shows of a file.
void DosFileSystem::FlushAll() {
  for (auto& f : files_)
    if (f && f->buffered == Buffered::kWriting) DrainUnasked(*f);
}

// Expects `done` to be 0 on entry, as Read sets it. Buffered bytes go out first and the host
// supplies the rest: with 30 bytes buffered and 50 wanted, 30 are copied and 20 read. A count that
// falls short without an error is the end of the file.
DosError DosFileSystem::BufferedRead(OpenFile& f, std::uint8_t* data, std::size_t count, std::size_t& done) {
  DrainOthers(f);
  if (f.buffered == Buffered::kWriting)
    if (DosError err = Drain(f)) return err;
  DosError err = kDosOk;
  if (f.buffered == Buffered::kReading) {
    const std::size_t n = std::min(count, f.end - f.begin);
    std::memcpy(data, f.buffer.get() + f.begin, n);
    f.begin += n;
    done = n;
    if (f.begin == f.end) {
      // A used-up buffer goes back to the empty state at once, so the refill below can start at
      // its beginning with no seek.
      f.buffered = Buffered::kNothing;
      f.begin = f.end = 0;
    }
  }
  if (done < count) {
    const std::size_t want = count - done;
    // Reading ahead pays only for small reads that follow one another. Seeks and writes clear
    // reading_on, so the first read after them takes just what was asked for.
    if (want < kSmallAccess && f.reading_on && !f.shared) {
      // Reading on in small steps: the next stretch of the file at once.
      if (!f.buffer) f.buffer = std::make_unique<std::uint8_t[]>(kBufferSize);
      std::size_t got = 0;
      err = f.files->Read(f.host, f.buffer.get(), kBufferSize, got);
      const std::size_t n = std::min(want, got);
      std::memcpy(data + done, f.buffer.get(), n);
      done += n;
      // Only a surplus makes the buffer count as read-ahead; if the request used up all that came,
      // the host's position is already right.
      if (got > n) {
        f.buffered = Buffered::kReading;
        f.begin = n;
        f.end = got;
      }
    } else {
      std::size_t got = 0;
      err = f.files->Read(f.host, data + done, want, got);
      done += got;
    }
  }
  // Counts the bytes handed over, not those read ahead, so it stays the program's own position.
  f.position += done;
  f.reading_on = true;
  return err;
}

DosError DosFileSystem::BufferedWrite(OpenFile& f, const std::uint8_t* data, std::size_t count,
                                      std::size_t& done) {
  DrainOthers(f);
  f.reading_on = false;
  if (f.loss_untold) {
    // What was held back is lost: this write says so, as a full disk does.
    f.loss_untold = false;
    return kDosOk;
  }
  if (f.buffered == Buffered::kReading)
    if (DosError err = Drain(f)) return err;
  // Only small writes at the end of a file with a single handle are held back. Position and size
  // below include held bytes, so appends chain: 20 bytes at position 100 of 100 make both 120, and
  // the next small write is again at the end.
  const bool held = count < kSmallAccess && !f.shared && f.position == f.size;
  // Held bytes go out before a direct write, to keep the order in the file, and also when the new
  // ones would not fit behind them.
  if (f.buffered == Buffered::kWriting && (!held || f.end + count > kBufferSize)) {
    // A disk that has filled up shows as a short write, as it would have
    // without the buffer, only later.
    if (Drain(f)) return kDosOk;
  }
  DosError err = kDosOk;
  if (held) {
    if (!f.buffer) f.buffer = std::make_unique<std::uint8_t[]>(kBufferSize);
    // f.end is 0 unless bytes are held, because whatever empties the buffer resets it; a first
    // write thus starts at the front.
    std::memcpy(f.buffer.get() + f.end, data, count);
    f.end += count;
    f.buffered = Buffered::kWriting;
    done = count;
  } else {
    err = f.files->Write(f.host, data, count, done);
  }
  f.position += done;
  // A write inside the file leaves its size alone.
  f.size = std::max(f.size, f.position);
  return err;
}

DosError DosFileSystem::Open(std::string_view path, DosAccess access, DosHandle& handle) {
  Location loc;
  if (DosError e = Locate(path, true, loc)) return Set(e);
  // A path with no last name is a directory, which cannot be opened as a file.
  if (loc.name.empty()) return Set(kDosAccessDenied);
  if (!loc.found) return Set(kDosFileNotFound);
  const Entry& e = loc.entry;
  if (e.blocked || !IsFile(e.stat)) return Set(kDosAccessDenied);
  // A read-only file can still be opened for reading.
  if (access != DosAccess::kRead && IsReadOnly(e.stat)) return Set(kDosAccessDenied);
  HostAccess host_access = access == DosAccess::kRead    ? HostAccess::kRead
                           : access == DosAccess::kWrite ? HostAccess::kWrite
                                                         : HostAccess::kReadWrite;
  return Set(OpenHost(loc, loc.files->Join(loc.dir_path, e.host_name), host_access,
                      HostCreate::kExisting, 0, access, handle));
}

DosError DosFileSystem::CreateFile(std::string_view path, std::uint8_t attributes,
                                   bool must_be_new, DosHandle& handle) {
  Location loc;
  // No .EXE fallback: creating DOOM.EXE must not truncate a host program called DOOM. The plain
  // error is returned, without Set, so that CreateTemp can look at it and go on.
  if (DosError e = Locate(path, false, loc)) return e;
  if (loc.name.empty()) return kDosAccessDenied;
  if (!IsNewNameAllowed(loc.name)) return kDosPathNotFound;
  bool read_only = attributes & dos_attr::kReadOnly;
  if (loc.found) {
    const Entry& e = loc.entry;
    // Tested before the kind of entry, so a directory or a read-only file of that name also gives
    // "file exists".
    if (must_be_new) return kDosFileExists;
    if (e.blocked || !IsFile(e.stat) || IsReadOnly(e.stat)) return kDosAccessDenied;
    std::string host_path = loc.files->Join(loc.dir_path, e.host_name);
    if (DosError err = OpenHost(loc, host_path, HostAccess::kReadWrite,
                                HostCreate::kTruncateExisting, 0, DosAccess::kReadWrite, handle)) {
      return err;
    }
    // Done after the open, which asks for write access. The handle is opened for reading and
    // writing even when the file is to be read-only.
    if (read_only) loc.files->SetMode(host_path, e.stat.mode & ~kAnyWrite);
    return kDosOk;
  }
  return OpenHost(loc, loc.files->Join(loc.dir_path, loc.name), HostAccess::kReadWrite,
                  HostCreate::kNew, read_only ? 0444 : 0666, DosAccess::kReadWrite, handle);
}

DosError DosFileSystem::Create(std::string_view path, std::uint8_t attributes,
                               DosHandle& handle) {
  return Set(CreateFile(path, attributes, false, handle));
}

DosError DosFileSystem::CreateNew(std::string_view path, std::uint8_t attributes,
                                  DosHandle& handle) {
  return Set(CreateFile(path, attributes, true, handle));
}

// The digits are put straight behind `dir`, so it must end in a separator (or be empty or just a
// drive) for the file to land inside it. `path` is set only on success.
DosError DosFileSystem::CreateTemp(std::string_view dir, std::uint8_t attributes, DosHandle& handle,
                                   std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Eight hexadecimal digits; a name that is taken (by another program's
  // file as well) moves on to the next.
  for (int tries = 0; tries < 4096; ++tries) {
    const std::uint32_t n = next_temp_++;
    std::string name(dir);
    // Takes four bits at a time from the top, so 0x1A2B becomes "00001A2B".
    for (int shift = 28; shift >= 0; shift -= 4) name += kHex[(n >> shift) & 0xF];
    const DosError e = CreateFile(name, attributes, true, handle);
    // Only a taken name is worth another number; any other error would come back each time.
    if (e == kDosFileExists) continue;
    if (e == kDosOk) path = std::move(name);
    return Set(e);
  }
  return Set(kDosFileExists);
}

DosError DosFileSystem::Read(DosHandle handle, void* data, std::size_t count,
                             std::size_t& done) {
  // BufferedRead adds to this count, so it has to start at 0.
  done = 0;
  OpenFile* f = FileOf(handle);
  if (!f) return Set(kDosInvalidHandle);
  if (f->access == DosAccess::kWrite) return Set(kDosAccessDenied);
  return Set(BufferedRead(*f, static_cast<std::uint8_t*>(data), count, done));
}

DosError DosFileSystem::Write(DosHandle handle, const void* data, std::size_t count,
                              std::size_t& done) {
  done = 0;
  OpenFile* f = FileOf(handle);
  if (!f) return Set(kDosInvalidHandle);
  if (f->access == DosAccess::kRead) return Set(kDosAccessDenied);
  // Writing nothing leaves the file's length alone; Truncate is the call that cuts it.
  if (count == 0) return Set(kDosOk);
  return Set(BufferedWrite(*f, static_cast<const std::uint8_t*>(data), count, done));
}

DosError DosFileSystem::Seek(DosHandle handle, std::int64_t offset, DosSeek origin,
                             std::uint32_t& position) {
  OpenFile* f = FileOf(handle);
  if (!f) return Set(kDosInvalidHandle);
  constexpr auto kMax = static_cast<std::int64_t>(kMaxPosition);
  if (offset > kMax || offset < -kMax) return Set(kDosSeekError);
  // Needed before the host is asked for its position, which is ahead of the program's while bytes
  // are read ahead and behind it while writes are held back.
  if (DosError err = Drain(*f)) return Set(err);
  DrainOthers(*f);
  std::uint64_t base = 0;
  if (origin == DosSeek::kCurrent) {
    if (DosError err = f->files->Seek(f->host, 0, HostWhence::kCurrent, base)) return Set(err);
  } else if (origin == DosSeek::kEnd) {
    HostStat st;
    if (DosError err = f->files->StatHandle(f->host, st)) return Set(err);
    // The fresh size is kept as well, since BufferedWrite compares the position with it to
    // recognise an append.
    base = f->size = st.size;
  }
  std::int64_t target = static_cast<std::int64_t>(base) + offset;
  // The file's end is no limit; only a target before the start or beyond 32 bits is refused. The
  // position is then still the old one, as nothing has been moved.
  if (target < 0 || static_cast<std::uint64_t>(target) > kMaxPosition) {
    return Set(kDosSeekError);
  }
  std::uint64_t now = 0;
  if (DosError err = f->files->Seek(f->host, target, HostWhence::kStart, now)) return Set(err);
  position = static_cast<std::uint32_t>(now);
  f->position = now;
  f->reading_on = false;
  return Set(kDosOk);
}

DosError DosFileSystem::Size(DosHandle handle, std::uint32_t& size) {
  OpenFile* f = FileOf(handle);
  if (!f) return Set(kDosInvalidHandle);
  // Bytes held back here or on another handle are not yet part of the host's size.
  if (DosError err = Drain(*f)) return Set(err);
  DrainOthers(*f);
  HostStat st;
  if (DosError err = f->files->StatHandle(f->host, st)) return Set(err);
  size = static_cast<std::uint32_t>(std::min(st.size, kMaxPosition));
  return Set(kDosOk);
}

DosError DosFileSystem::Truncate(DosHandle handle) {
  OpenFile* f = FileOf(handle);
  if (!f) return Set(kDosInvalidHandle);
  if (f->access == DosAccess::kRead) return Set(kDosAccessDenied);
  if (DosError err = Drain(*f)) return Set(err);
  DrainOthers(*f);
  std::uint64_t at = 0;
  // A seek by 0 only asks where the host is; after the drain that is the program's position, and
  // the file is cut there.
  if (DosError err = f->files->Seek(f->host, 0, HostWhence::kCurrent, at)) return Set(err);
  f->size = at;
  return Set(f->files->Truncate(f->host, at));
}

DosError DosFileSystem::Flush(DosHandle handle) {
  OpenFile* f = FileOf(handle);
  if (!f) return Set(kDosInvalidHandle);
  // A handle opened for reading has nothing to write out.
  if (f->access == DosAccess::kRead) return Set(kDosOk);
  if (DosError err = Drain(*f)) return Set(err);
  // A loss that happened during another call is told here once, then forgotten.
  if (f->loss_untold) {
    f->loss_untold = false;
    return Set(kDosWriteFault);
  }
  return Set(f->files->Sync(f->host));
}

// The handle is freed whatever fails on the way. Draining comes before the stamp is put back,
// because a write after it would change the file's time again.
DosError DosFileSystem::Close(DosHandle handle) {
  OpenFile* f = FileOf(handle);
  if (!f) return Set(kDosInvalidHandle);
  HostTime t;
  DosError drain_err = Drain(*f);
  if (!drain_err && f->loss_untold) drain_err = kDosWriteFault;
  // Put back a stamp the program set, over any write since.
  const DosError stamp_err = f->stamp && UnpackDosStamp(*f->stamp, t) ? f->files->SetTime(f->host, t) : kDosOk;
  const DosError err = f->files->Close(f->host);
  // Taken out before the slot is cleared, as it is needed to find the other handles of the file.
  const std::string path = std::move(f->path);
  files_[handle].reset();
  // The file may be open on one handle only now.
  OpenFile* last = nullptr;
  int others = 0;
  for (auto& other : files_)
    if (other && other->path == path) ++others, last = &*other;
  if (others == 1) {
    // A handle left alone may buffer again. Its size is read anew because the closed handle may
    // have made the file longer, and appends are recognised by that size.
    last->shared = false;
    HostStat st;
    if (last->files->StatHandle(last->host, st) == kDosOk) last->size = st.size;
  }
  // Lost data matters most, then a failed close, then a stamp that could not be set.
  return Set(drain_err ? drain_err : err ? err : stamp_err);
}

DosError DosFileSystem::GetFileStamp(DosHandle handle, DosStamp& stamp) {
  OpenFile* f = FileOf(handle);
  if (!f) return Set(kDosInvalidHandle);
  // A stamp the program set is given back as it was, even if the file has been written to since.
  if (f->stamp) {
    stamp = *f->stamp;
    return Set(kDosOk);
  }
  if (DosError err = Drain(*f)) return Set(err);
  HostStat st;
  if (DosError err = f->files->StatHandle(f->host, st)) return Set(err);
  stamp = PackDosStamp(st.mtime);
  return Set(kDosOk);
}

DosError DosFileSystem::SetFileStamp(DosHandle handle, DosStamp stamp) {
  OpenFile* f = FileOf(handle);
  if (!f) return Set(kDosInvalidHandle);
  HostTime t;
  if (!UnpackDosStamp(stamp, t)) return Set(kDosInvalidData);
  // Held bytes go out first, or writing them later would replace the new time.
  if (DosError err = Drain(*f)) return Set(err);
  if (DosError err = f->files->SetTime(f->host, t)) return Set(err);
  // Remembered only once the host has accepted it; Close then sets it again.
  f->stamp = stamp;
  return Set(kDosOk);
}

// --- Directory entries ---

std::uint8_t DosFileSystem::AttributesOf(const Entry& entry) const {
  std::uint8_t a = 0;
  if (IsDir(entry.stat)) {
    a |= dos_attr::kDirectory;
  } else {
    // Files always carry the archive bit, and only files can be read-only.
    a |= dos_attr::kArchive;
    if (IsReadOnly(entry.stat)) a |= dos_attr::kReadOnly;
  }
  if (entry.hidden) a |= dos_attr::kHidden;
  return a;
}

DosDirEntry DosFileSystem::DirEntryOf(const Entry& entry) const {
  DosDirEntry d;
  d.name = entry.dos_name;
  // The long name is filled in only when it tells more than case: "readme.txt" shown as README.TXT
  // has none.
  if (DosUpper(entry.host_name) != entry.dos_name) d.long_name = entry.host_name;
  d.attributes = AttributesOf(entry);
  d.stamp = PackDosStamp(entry.stat.mtime);
  std::uint64_t size = IsDir(entry.stat) ? 0 : std::min(entry.stat.size, kMaxPosition);
  d.size = static_cast<std::uint32_t>(size);
  return d;
}

DosError DosFileSystem::LockFolderOf(std::string_view path) {
  Location loc;
  if (DosError e = Locate(path, false, loc)) return Set(e);
  std::string dir;
  // The resolved path is the key, so a folder reached in two ways is locked once; a second call
  // for it succeeds and does nothing.
  if (DosError e = loc.files->RealPath(loc.dir_path, dir)) return Set(e);
  if (held_folders_.count(dir)) return Set(kDosOk);
  HeldFolder held{loc.files, -1};
  if (DosError e = loc.files->LockFolder(dir, held.lock)) return Set(e);
  // Recorded only when the lock was obtained. It is held until the destructor, or until Unmount
  // when the drive owns its file system.
  held_folders_.emplace(dir, held);
  return Set(kDosOk);
}

DosError DosFileSystem::Delete(std::string_view path) {
  Location loc;
  // With the .EXE fallback, deleting DOOM.EXE removes the host program DOOM.
  if (DosError e = Locate(path, true, loc)) return Set(e);
  if (loc.name.empty()) return Set(kDosAccessDenied);
  if (!loc.found) return Set(kDosFileNotFound);
  const Entry& e = loc.entry;
  if (e.blocked || !IsFile(e.stat) || IsReadOnly(e.stat)) return Set(kDosAccessDenied);
  return Set(loc.files->Unlink(loc.files->Join(loc.dir_path, e.host_name)));
}

DosError DosFileSystem::Rename(std::string_view from, std::string_view to) {
  Location src;
  if (DosError e = Locate(from, true, src)) return Set(e);
  DosPath to_parsed;
  if (DosError e = ParseDosPath(to, to_parsed)) return Set(e);
  // The target's drive is compared before anything is looked up there, so a move to another letter
  // gets this answer whether or not its path exists.
  if ((to_parsed.drive ? to_parsed.drive : current_) != src.letter) return Set(kDosNotSameDevice);
  if (src.name.empty()) return Set(kDosAccessDenied);
  if (!src.found) return Set(kDosFileNotFound);
  if (src.entry.blocked || !(IsFile(src.entry.stat) || IsDir(src.entry.stat))) {
    return Set(kDosAccessDenied);
  }
  std::string src_path = src.files->Join(src.dir_path, src.entry.host_name);
  if (IsDir(src.entry.stat)) {
    // A drive's current directory (or a directory above it) keeps its name.
    std::vector<std::string> moved = src.dir;
    moved.push_back(src.entry.host_name);
    const std::vector<std::string>& cwd = DriveOf(src.letter)->cwd;
    // Checks whether the current directory begins with the one to be renamed: in GAMES\DOOM, both
    // GAMES and GAMES\DOOM are refused, as the stored names would no longer lead anywhere.
    if (cwd.size() >= moved.size() && std::equal(moved.begin(), moved.end(), cwd.begin())) {
      return Set(kDosAccessDenied);
    }
  }
  Location dst;
  if (DosError e = Locate(to, false, dst)) return Set(e);
  if (dst.name.empty()) return Set(kDosAccessDenied);
  if (!IsNewNameAllowed(dst.name)) return Set(kDosPathNotFound);
  // Finding the source itself is allowed, so a rename may change just the case of a name.
  if (dst.found && dst.files->Join(dst.dir_path, dst.entry.host_name) != src_path) {
    return Set(kDosAccessDenied);
  }
  const DosError err = src.files->Rename(src_path, dst.files->Join(dst.dir_path, dst.name));
  return Set(err == kDosFileExists ? kDosAccessDenied : err);
}

DosError DosFileSystem::Replace(std::string_view from, std::string_view to) {
  Location dst;
  if (DosError e = Locate(to, false, dst)) return Set(e);
  // With nothing to replace, this is an ordinary rename, with all its checks.
  if (!dst.found) return Rename(from, to);
  Location src;
  if (DosError e = Locate(from, false, src)) return Set(e);
  if (src.letter != dst.letter) return Set(kDosNotSameDevice);
  if (!src.found) return Set(kDosFileNotFound);
  const Entry& s = src.entry;
  const Entry& d = dst.entry;
  // Only the target must be writable; a read-only source may take its place.
  if (s.blocked || !IsFile(s.stat) || d.blocked || !IsFile(d.stat) || IsReadOnly(d.stat))
    return Set(kDosAccessDenied);
  const std::string src_path = src.files->Join(src.dir_path, s.host_name);
  const std::string dst_path = dst.files->Join(dst.dir_path, d.host_name);
  // Replacing a file with itself succeeds with no call to the host.
  if (src_path == dst_path) return Set(kDosOk);
  return Set(src.files->Replace(src_path, dst_path));
}

DosError DosFileSystem::MakeDir(std::string_view path) {
  Location loc;
  if (DosError e = Locate(path, false, loc)) return Set(e);
  // A name in use, by a file or by a directory, gives "access denied", as does the root.
  if (loc.name.empty() || loc.found) return Set(kDosAccessDenied);
  if (!IsNewNameAllowed(loc.name)) return Set(kDosPathNotFound);
  const DosError err = loc.files->MakeDir(loc.files->Join(loc.dir_path, loc.name));
  return Set(err == kDosFileExists ? kDosAccessDenied : WhenMissing(err, kDosPathNotFound));
}

DosError DosFileSystem::RemoveDir(std::string_view path) {
  Location loc;
  if (DosError e = Locate(path, false, loc)) return Set(e);
  // "GAMES" leaves the last name to be added here, while for "GAMES\" the walk has already put it
  // into loc.dir.
  std::vector<std::string> target = loc.dir;
  if (!loc.name.empty()) {
    if (!loc.found || !IsDir(loc.entry.stat)) return Set(kDosPathNotFound);
    if (loc.entry.blocked) return Set(kDosAccessDenied);
    target.push_back(loc.entry.host_name);
  }
  Drive* drive = DriveOf(loc.letter);
  // An empty list is the drive's root, which cannot be removed; neither can the directory the
  // drive is in.
  if (target.empty() || target == drive->cwd) return Set(kDosCurrentDirectory);
  const DosError err = drive->files->RemoveDir(PathOf(*drive, target));
  // Whatever else stops the host, such as files still inside, is reported as "access denied".
  return Set(err == kDosOk ? kDosOk : err == kDosFileNotFound ? kDosPathNotFound : kDosAccessDenied);
}

DosError DosFileSystem::GetAttributes(std::string_view path, std::uint8_t& attributes) {
  Location loc;
  if (DosError e = Locate(path, true, loc)) return Set(e);
  // The root, or a path ending in "." or a separator, has no entry to inspect and is simply a
  // directory.
  if (loc.name.empty()) {
    attributes = dos_attr::kDirectory;
    return Set(kDosOk);
  }
  if (!loc.found) return Set(kDosFileNotFound);
  if (loc.entry.blocked) return Set(kDosAccessDenied);
  attributes = AttributesOf(loc.entry);
  return Set(kDosOk);
}

DosError DosFileSystem::SetAttributes(std::string_view path, std::uint8_t attributes) {
  if (attributes & (dos_attr::kVolume | dos_attr::kDirectory)) return Set(kDosAccessDenied);
  Location loc;
  if (DosError e = Locate(path, true, loc)) return Set(e);
  if (loc.name.empty()) return Set(kDosOk);
  if (!loc.found) return Set(kDosFileNotFound);
  const Entry& e = loc.entry;
  if (e.blocked || !(IsFile(e.stat) || IsDir(e.stat))) return Set(kDosAccessDenied);
  if (IsDir(e.stat)) return Set(kDosOk);  // a directory is never read-only to DOS
  // Of the bits a program may set, only read-only reaches the host; the others are accepted
  // without effect.
  bool want_read_only = attributes & dos_attr::kReadOnly;
  if (want_read_only == IsReadOnly(e.stat)) return Set(kDosOk);
  // Read-only clears every write bit, but only the owner's comes back: 0666 becomes 0444 and then
  // 0644.
  std::uint32_t mode = want_read_only ? e.stat.mode & ~kAnyWrite : e.stat.mode | kOwnerWrite;
  return Set(loc.files->SetMode(loc.files->Join(loc.dir_path, e.host_name), mode));
}

// Collects all matches at once in the record, and FindNext hands them out, so files created or
// deleted during a search do not disturb it.
DosError DosFileSystem::FindFirst(std::string_view pattern, std::uint8_t mask,
                                  DosFindRecord& record) {
  record.found_.clear();
  record.next_ = 0;
  Location loc;
  if (DosError e = Locate(pattern, true, loc)) return Set(e);
  if (loc.name.empty()) return Set(kDosPathNotFound);
  // Blocked links and entries that are neither files nor directories never appear in a search.
  auto add = [&](const Entry& e) {
    if (e.blocked || !(IsFile(e.stat) || IsDir(e.stat))) return;
    DosDirEntry d = DirEntryOf(e);
    if (MaskAllows(d.attributes, mask)) record.found_.push_back(std::move(d));
  };
  if (!HasWildcards(loc.name)) {
    // Locate has done the lookup, with the .EXE fallback, so a plain name needs no second listing.
    if (loc.found) add(loc.entry);
  } else {
    Drive* drive = DriveOf(loc.letter);
    std::vector<Entry> entries;
    if (DosError err = ListEntries(*drive, loc.dir_path, entries)) return Set(WhenMissing(err, kDosPathNotFound));
    // The root has neither "." nor "..", and a search that does not ask for directories skips
    // them.
    if (!loc.dir.empty() && (mask & dos_attr::kDirectory)) {
      // A subdirectory begins with entries for itself and its parent.
      std::vector<std::string> parent(loc.dir.begin(), loc.dir.end() - 1);
      const std::pair<const char*, std::string> dots[] = {{".", loc.dir_path},
                                                          {"..", PathOf(*drive, parent)}};
      for (const auto& [name, path] : dots) {
        Entry dot;
        if (!MatchesDosPattern(loc.name, name) || drive->files->Stat(path, dot.stat) != kDosOk) continue;
        dot.host_name = dot.dos_name = name;
        add(dot);
      }
    }
    for (const Entry& e : entries) {
      // Patterns are compared with DOS names only, not with the longer host names.
      if (MatchesDosPattern(loc.name, e.dos_name)) add(e);
    }
  }
  if (record.found_.empty()) return Set(kDosNoMoreFiles);
  return FindNext(record);
}

DosError DosFileSystem::FindNext(DosFindRecord& record) {
  if (record.next_ >= record.found_.size()) return Set(kDosNoMoreFiles);
  // Assigns just the entry part of the record; the list and the place in it stay as they are.
  static_cast<DosDirEntry&>(record) = record.found_[record.next_++];
  return Set(kDosOk);
}

// Hidden entries and directories count, and a pattern is true if anything matches it. A path
// without a last name, such as "C:\", gives false, because FindFirst has no name to look for.
bool DosFileSystem::Exists(std::string_view path) {
  DosFindRecord record;
  return FindFirst(path, dos_attr::kAll, record) == kDosOk;
}

}  // namespace pc
