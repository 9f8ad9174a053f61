// The machine's DOS file services: drives A: to Z: mounted on host folders,
// DOS paths and 8.3 names over them, file handles, directory search,
// attributes and date/time stamps, with DOS error codes.
//
// Nothing outside the mounted folders can be reached: ".." stops at a
// drive's root and a symbolic link that leads out of its drive's folder is
// neither listed nor followed.  Every operation returns its DOS error code
// and also leaves it in last_error().
#pragma once

#include <array>
#include <map>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_error.h"
#include "pc/dos/dos_time.h"
#include "pc/dos/file_port.h"

namespace pc {

struct DosPath;

using DosHandle = std::uint16_t;

enum class DosAccess : std::uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class DosSeek : std::uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

namespace dos_attr {
constexpr std::uint8_t kReadOnly = 0x01;
constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kVolume = 0x08;
constexpr std::uint8_t kDirectory = 0x10;
constexpr std::uint8_t kArchive = 0x20;
constexpr std::uint8_t kAll = 0x3F;
}  // namespace dos_attr

struct DosDirEntry {
  std::string name;  // 8.3, upper case
  // The entry's name on its drive when `name` is an alias for it; empty
  // when the name is the entry's own.
  std::string long_name;
  std::uint8_t attributes = 0;
  DosStamp stamp;
  std::uint32_t size = 0;
};

// What find first fills in and find next carries on from.  It holds the
// whole search, so it may be copied or dropped at any time.
struct DosFindRecord : DosDirEntry {
 private:
  friend class DosFileSystem;
  std::vector<DosDirEntry> found_;
  std::size_t next_ = 0;
};

// "C:PATH" from the host's drive option: the letter (either case, returned
// upper-cased) and a non-empty host folder.  On failure `error` says why.
bool ParseDriveOption(std::string_view option, char& drive, std::string& host_dir,
                      std::string& error);

class DosFileSystem {
 public:
  // Handles 0 to 4 belong to the standard devices; files get 5 and up.
  static constexpr DosHandle kFirstFileHandle = 5;
  static constexpr DosHandle kHandleCount = 20;

  explicit DosFileSystem(FilePort& host);
  ~DosFileSystem();  // closes every handle still open, writing out what it holds
  DosFileSystem(const DosFileSystem&) = delete;
  DosFileSystem& operator=(const DosFileSystem&) = delete;

  // --- Drives and current directories ---
  // Mounts (or re-mounts) a drive on a host folder, its current directory
  // at the root.  Invalid drive for a letter outside A-Z, path not found
  // when the folder is not a directory.
  DosError Mount(char drive, const std::string& host_dir);
  // The same on a file system of its own (such as the machine's built-in
  // drive) instead of the host's, which the mount keeps alive.
  DosError Mount(char drive, std::shared_ptr<FilePort> files, const std::string& root);
  // Closes the handles still open on the drive.
  void Unmount(char drive);
  bool IsMounted(char drive) const;
  // The current drive is C: until changed.
  DosError SetCurrentDrive(char drive);
  char current_drive() const { return current_; }
  // "C:\" or "C:\DIR\SUB"; drive 0 means the current drive.
  DosError GetCurrentDir(char drive, std::string& dir);
  // Changes the current directory of the drive the path names (or of the
  // current drive), not the current drive itself.
  DosError ChangeDir(std::string_view path);

  // --- Names ---
  // The canonical form "C:\DIR\FILE.TXT": drive, every directory from the
  // root, names as DOS shows them; parts that do not exist are upper-cased.
  DosError FullPath(std::string_view path, std::string& full);
  // The host path of an existing file or directory.
  DosError HostPath(std::string_view path, std::string& host_path);
  // Whether a drive lies on a file system of its own rather than the
  // host's (a host path of it means nothing to the host).
  bool IsOwnFileSystem(char drive) const;

  // --- Files by handle ---
  DosError Open(std::string_view path, DosAccess access, DosHandle& handle);
  // Creates the file, or empties an existing one; the handle reads and
  // writes.  A new file gets the name exactly as spelled.  The read-only
  // attribute bit makes the file read-only (the handle still writes).
  DosError Create(std::string_view path, std::uint8_t attributes, DosHandle& handle);
  // As Create, but file exists when the name is taken.
  DosError CreateNew(std::string_view path, std::uint8_t attributes, DosHandle& handle);
  // Creates a file of a name no file there has, in the directory `dir`
  // (empty, or ending in '\' or ':'), as DOS's create-temporary call does;
  // `path` is `dir` and the name.
  DosError CreateTemp(std::string_view dir, std::uint8_t attributes, DosHandle& handle,
                      std::string& path);
  // `done` may fall short of `count` at the end of the file (read) or on a
  // full disk (write); neither is an error.  Writing nothing changes nothing.
  DosError Read(DosHandle handle, void* data, std::size_t count, std::size_t& done);
  DosError Write(DosHandle handle, const void* data, std::size_t count, std::size_t& done);
  // Moves the file position and returns it.  Seek error for a position
  // before the start or beyond 4 GB.
  DosError Seek(DosHandle handle, std::int64_t offset, DosSeek origin, std::uint32_t& position);
  DosError Size(DosHandle handle, std::uint32_t& size);
  // Cuts the file at the current position.
  DosError Truncate(DosHandle handle);
  // Commit (int 21h 68h): what the handle wrote goes to the host and to the
  // disk.
  DosError Flush(DosHandle handle);
  // What every handle has written and holds back goes to the host now; the
  // handles stay open.  The machine calls it whenever it waits and before it
  // stops, so that a picture's capture is on the disk however the machine
  // ends.
  void FlushAll();
  // Reads and writes of fewer than kSmallAccess bytes go through a buffer of
  // kBufferSize per handle, as DOS keeps the sectors a program reads and
  // writes in part in its buffers: writes that add to the end of a file
  // (a capture, a byte at a time) and reads that go on from the last one
  // (a text file read a line at a time).  Writes into a file's middle (a
  // patch), large ones and those of a file open twice go to the host at
  // once, with their failures.
  static constexpr std::size_t kBufferSize = 16384;
  static constexpr std::size_t kSmallAccess = 512;
  DosError Close(DosHandle handle);
  DosError GetFileStamp(DosHandle handle, DosStamp& stamp);
  // The stamp stays, whatever is written before the handle is closed.
  DosError SetFileStamp(DosHandle handle, DosStamp stamp);

  // --- Directory entries ---
  DosError Delete(std::string_view path);
  // Both names on one drive; the new name must not exist.  Moves between
  // directories of the drive.
  DosError Rename(std::string_view from, std::string_view to);
  // As Rename for a file, but a file already named `to` is replaced, in
  // one step where the host allows it, and keeps its name on the host (a
  // long name behind an alias stays).  (Not a DOS call: it lets a file be
  // written whole under a name of its own before it takes its place.)
  DosError Replace(std::string_view from, std::string_view to);
  DosError MakeDir(std::string_view path);
  DosError RemoveDir(std::string_view path);
  DosError GetAttributes(std::string_view path, std::uint8_t& attributes);
  // Read-only is kept in the host's write permission; hidden follows the
  // host name (a leading '.') and archive is always set on files, so
  // those bits are accepted and ignored.
  DosError SetAttributes(std::string_view path, std::uint8_t attributes);

  // Entries matching a name or wildcard pattern.  Ordinary files are always
  // found; hidden, system and directory entries only when their bit is in
  // `mask`.  Results come in host-name order, "." and ".." first in a
  // subdirectory.  No more files when nothing (more) matches; path not
  // found for a bad directory.
  DosError FindFirst(std::string_view pattern, std::uint8_t mask, DosFindRecord& record);
  DosError FindNext(DosFindRecord& record);
  // A search with every attribute finds the name.
  bool Exists(std::string_view path);

  // Bytes free on a drive (0 for the current drive).
  DosError FreeSpace(char drive, std::uint64_t& bytes);

  // Holds the folder that `path` names a file in for this program until
  // the file services end with it: another program on this computer that
  // asks for the same folder gets sharing violation (32).  Asking again
  // for a folder already held is no error.  (Not a DOS call: two programs
  // on this computer can share a folder, as two PCs never did.)
  DosError LockFolderOf(std::string_view path);

  DosError last_error() const { return last_error_; }

 private:
  struct Drive {
    FilePort* files = nullptr;
    std::shared_ptr<FilePort> owned;  // a file system of the drive's own
    std::string root;               // resolved host folder
    std::vector<std::string> cwd;   // host names below the root
  };
  struct Entry {
    std::string host_name;
    std::string dos_name;
    HostStat stat;
    bool hidden = false;
    bool blocked = false;  // a link that leads outside the drive, or nowhere
  };
  // Where a path leads: the directory holding its last name, and that name.
  struct Location {
    char letter = 0;
    FilePort* files = nullptr;     // the drive's file system
    std::vector<std::string> dir;  // host names below the root
    std::string dir_path;          // host path of `dir`
    std::string name;              // last name as given; empty: the path names `dir` itself
    bool found = false;
    Entry entry;
  };
  // What a handle holds back: bytes written that are not on the host yet,
  // buffer[0, end), or bytes read ahead from the host that the program has
  // not taken yet, buffer[begin, end).
  enum class Buffered : std::uint8_t { kNothing, kWriting, kReading };
  struct OpenFile {
    OpenFile();  // out of line: the members' defaults are not known here yet
    FilePort* files = nullptr;
    char letter = 0;
    FilePort::Handle host = -1;
    DosAccess access = DosAccess::kRead;
    std::optional<DosStamp> stamp;  // set by the program, put back at close
    std::string path;               // the host file, to tell handles of one file
    bool shared = false;            // another handle has the same file open
    Buffered buffered = Buffered::kNothing;
    std::unique_ptr<std::uint8_t[]> buffer;  // kBufferSize bytes, made when first needed
    std::size_t begin = 0, end = 0;
    // Where the program is in the file and how long the file is, buffered
    // bytes counted; a read that follows the last one in the file.
    std::uint64_t position = 0, size = 0;
    bool reading_on = false;
    // Bytes held back that the host refused (a full disk) while nobody of
    // the program was asking: the handle's next write comes out short and
    // its commit or close fails, so that the loss is told.
    bool loss_untold = false;
  };

  DosError Set(DosError e) { return last_error_ = e; }
  Drive* DriveOf(char letter);
  std::string PathOf(const Drive& drive, const std::vector<std::string>& dir) const;
  // The DOS names of the directories `dir` leads through.
  std::vector<std::string> ShownNames(const Drive& drive, const std::vector<std::string>& dir);
  static std::string Spell(char letter, const std::vector<std::string>& shown);
  DosError ListEntries(const Drive& drive, const std::string& dir_path, std::vector<Entry>& out);
  // The entry a DOS name stands for: its DOS name, its host name without
  // regard to case, or (with `exe_fallback`) NAME for NAME.EXE.
  bool FindEntry(const std::vector<Entry>& entries, const std::string& name, bool exe_fallback,
                 Entry& out) const;
  template <class Up, class Name>
  DosError WalkParts(const Drive& drive, const DosPath& parsed, const std::vector<std::string>& dir,
                     Up up, Name name);
  DosError Locate(std::string_view path, bool exe_fallback, Location& out);
  std::uint8_t AttributesOf(const Entry& entry) const;
  DosDirEntry DirEntryOf(const Entry& entry) const;
  DosError OpenHost(const Location& loc, const std::string& path, HostAccess access,
                    HostCreate create, std::uint32_t mode, DosAccess dos_access,
                    DosHandle& handle);
  DosError MountOn(char drive, FilePort& files, std::shared_ptr<FilePort> owned,
                   const std::string& root);
  DosError CreateFile(std::string_view path, std::uint8_t attributes, bool must_be_new,
                      DosHandle& handle);
  OpenFile* FileOf(DosHandle handle);
  // The host file where the program has it: what the handle wrote is
  // written out, what it read ahead is given back (the host's position
  // steps back).  An error when not all of it could be written.
  DosError Drain(OpenFile& f);
  // Before a handle reads or writes: every other handle of the same file
  // drained, so that each sees what the others did, in order.
  void DrainOthers(const OpenFile& f);
  // Drain where no call of the program hears the outcome.
  void DrainUnasked(OpenFile& f);
  DosError BufferedRead(OpenFile& f, std::uint8_t* data, std::size_t count, std::size_t& done);
  DosError BufferedWrite(OpenFile& f, const std::uint8_t* data, std::size_t count, std::size_t& done);

  FilePort& host_;
  struct HeldFolder {
    FilePort* files = nullptr;
    FilePort::Handle lock = -1;
  };
  std::map<std::string, HeldFolder> held_folders_;  // by resolved host path
  std::array<std::optional<Drive>, 26> drives_;
  char current_ = 'C';
  std::array<std::optional<OpenFile>, kHandleCount> files_;
  DosError last_error_ = kDosOk;
  std::uint32_t next_temp_ = 0;  // the number the next temporary name tries
};

}  // namespace pc
