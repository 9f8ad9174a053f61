// TYPE, COPY, DEL and REN.
#include <vector>

#include "pc/command/dos_text.h"
#include "pc/command/interpreter.h"
#include "pc/command/streams.h"

namespace pc::command {

namespace {

constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::size_t kChunk = 4096;

// The file names a search finds, in order.
std::vector<std::string> Matches(DosFileSystem& dos, const std::string& spec, DosError& error) {
  // The whole list is gathered before the caller acts on it, because copying, deleting or renaming
  // during a search would change the directory being searched.
  std::vector<std::string> names;
  DosFindRecord r;
  for (error = dos.FindFirst(spec, 0, r); error == kDosOk; error = dos.FindNext(r))
    names.push_back(r.name);
  // The loop always ends with an error code, so the result is settled here: success once there is
  // a name, "file not found" for a search that ran out empty, and otherwise the search's own
  // error.
  if (!names.empty() || error == kDosNoMoreFiles) error = names.empty() ? kDosFileNotFound : kDosOk;
  return names;
}

bool AllWild(std::string_view part, std::size_t width) {
  if (part.find_first_not_of("*?") != std::string_view::npos) return false;
  // A star covers the field at any length; question marks must fill it, eight for the name or
  // three for the extension. An empty part does not count.
  return part.find('*') != std::string_view::npos || part.size() >= width;
}

// "*.*" and the like: every file of the directory.
bool MatchesEverything(std::string_view name) {
  const std::size_t dot = name.find('.');
  // A pattern without a dot does not count as everything, so DEL does not ask its general question
  // for it.
  if (dot == std::string_view::npos) return false;
  return AllWild(name.substr(0, dot), 8) && AllWild(name.substr(dot + 1), 3);
}

// Copies one file to another (created, or appended to), with the source's
// stamp on a new copy.  A copy that the disk cannot hold is removed.
DosError CopyFile(DosFileSystem& dos, const std::string& from, const std::string& to, bool append) {
  OpenHandle src{dos};
  // The source is opened before the target is created, so a missing source neither empties an
  // existing target nor leaves a new empty one.
  if (DosError e = dos.Open(from, DosAccess::kRead, src.handle)) return e;
  src.open = true;
  DosStamp stamp;
  dos.GetFileStamp(src.handle, stamp);
  OpenHandle dst{dos};
  if (append) {
    if (DosError e = dos.Open(to, DosAccess::kWrite, dst.handle)) return e;
    dst.open = true;
    std::uint32_t end = 0;
    // A newly opened file starts at position 0, where writing would replace the earlier contents.
    if (DosError e = dos.Seek(dst.handle, 0, DosSeek::kEnd, end)) return e;
  } else {
    if (DosError e = dos.Create(to, 0, dst.handle)) return e;
    dst.open = true;
  }
  std::vector<std::uint8_t> buffer(kChunk);
  for (;;) {
    std::size_t got = 0, put = 0;
    if (DosError e = dos.Read(src.handle, buffer.data(), buffer.size(), got)) return e;
    // Only a read of no bytes ends the copy; a Ctrl-Z in the data is copied like any other byte,
    // unlike in TYPE.
    if (got == 0) break;
    DosError e = dos.Write(dst.handle, buffer.data(), got, put);
    // DOS reports a full disk as a short write without an error code.
    if (e == kDosOk && put < got) e = kDosDiskFull;
    if (e != kDosOk) {
      dst.Close();
      // An appended target stays, since it already holds the sources before this one.
      if (!append) dos.Delete(to);
      return e;
    }
  }
  // The stamp comes after the last write, as writing gives a file the current time.
  if (!append) dos.SetFileStamp(dst.handle, stamp);
  // A failure that shows only on closing still fails the copy.
  return dst.Close();
}

}  // namespace

void Interpreter::Type(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "", 1, kAnyNumber, args)) return;
  for (const std::string& spec : args.params) {
    if (HasWildcards(NamePart(spec))) {
      console_.Line("Invalid filename or file not found");
      continue;
    }
    // One handle per turn of the loop: a file that fails is reported, and the next one is still
    // typed.
    OpenHandle file{dos_};
    if (DosError e = dos_.Open(spec, DosAccess::kRead, file.handle)) {
      Error(e);
      continue;
    }
    file.open = true;
    std::string chunk(kChunk, '\0');
    for (;;) {
      std::size_t got = 0;
      if (DosError e = dos_.Read(file.handle, chunk.data(), chunk.size(), got)) {
        Error(e);
        break;
      }
      const std::string_view text(chunk.data(), got);
      const std::size_t end = text.find(static_cast<char>(kCtrlZ));
      console_.Write(text.substr(0, end));
      console_.CheckBreak();
      // Text ends at a Ctrl-Z or a short read. A file of 5000 bytes takes reads of 4096 and 904;
      // one of exactly 4096 needs a second read, which gets nothing.
      if (end != std::string_view::npos || got < chunk.size()) break;
    }
  }
}

void Interpreter::Copy(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "ABVY", 1, 2, args)) return;
  const std::string& source = args.params[0];
  if (source.find('+') != std::string::npos) {
    console_.Line("Invalid parameter - +");
    return;
  }
  const bool whole_dir = NamesDirectory(source);
  const std::string pattern = whole_dir ? AllFilesIn(source) : source;
  // The search returns bare names, so the directory as the user wrote it is put back in front of
  // each.
  const std::string from_dir(DirectoryPart(pattern));
  DosError error;
  const std::vector<std::string> names = Matches(dos_, pattern, error);
  int copied = 0;
  auto report = [&] { console_.Line(PadLeft(std::to_string(copied), 9) + " file(s) copied"); };
  if (error == kDosInvalidDrive) {
    Error(error);
    return;
  }
  if (names.empty()) {
    console_.Line("File not found - " + Upper(NamePart(source).empty() ? source : NamePart(source)));
    report();
    return;
  }
  // The names are listed whenever the source could match several files, even if it matched one.
  const bool several = whole_dir || HasWildcards(NamePart(pattern));

  // Where each file goes: into a directory under its own name, under a
  // name made by a pattern, or to one file (several sources are joined).
  const std::string target = args.params.size() > 1 ? args.params[1] : "";
  // Without a second parameter the target is empty, which counts as the current directory.
  const bool into_dir = NamesDirectory(target);
  const bool by_pattern = !into_dir && HasWildcards(NamePart(target));
  // COPY *.TXT ALL with three matches writes the first to ALL and appends the other two, provided
  // ALL is not a directory.
  const bool join = !into_dir && !by_pattern && names.size() > 1;
  // AllFilesIn puts a separator where one is needed; cutting off its "*.*" leaves the bare prefix,
  // "SUB\" for SUB and "B:" for B:.
  const std::string to_dir =
      into_dir ? (target.empty() ? "" : AllFilesIn(target).substr(0, AllFilesIn(target).size() - 3))
               : std::string(DirectoryPart(target));
  auto destination = [&](const std::string& name) {
    if (into_dir) return to_dir + name;
    if (by_pattern) return to_dir + ApplyPattern(Upper(NamePart(target)), name);
    return target;
  };

  // Every pair is checked before anything is written, so a clash at the third file leaves the
  // first two uncopied as well.
  std::vector<std::pair<std::string, std::string>> plan;
  for (const std::string& name : names) {
    const std::string from = from_dir + name, to = destination(name);
    std::string full_from, full_to;
    dos_.FullPath(from, full_from);
    if (DosError e = dos_.FullPath(to, full_to)) {
      Error(e);
      report();
      return;
    }
    // Full paths are compared because A.TXT and .\A.TXT are one file, and creating the target
    // would empty the source before it was read.
    if (full_from == full_to) {
      console_.Line("File cannot be copied onto itself");
      report();
      return;
    }
    plan.emplace_back(from, to);
  }
  for (std::size_t i = 0; i < plan.size(); ++i) {
    console_.CheckBreak();
    if (several) console_.Line(Upper(plan[i].first));
    const DosError e = CopyFile(dos_, plan[i].first, plan[i].second, join && i > 0);
    if (e != kDosOk) {
      Error(e);
      break;
    }
    // Joined sources make one file and count as one.
    if (!join || i == 0) ++copied;
  }
  report();
}

void Interpreter::Del(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "P", 1, 1, args)) return;
  // DEL SUB on a directory means the files in it, not the directory itself.
  const std::string spec = NamesDirectory(args.params[0]) ? AllFilesIn(args.params[0]) : args.params[0];
  const std::string dir(DirectoryPart(spec));
  DosError error;
  const std::vector<std::string> names = Matches(dos_, spec, error);
  if (error != kDosOk) {
    Error(error == kDosPathNotFound || error == kDosNoMoreFiles ? kDosFileNotFound : error);
    return;
  }
  const bool ask_each = args.Has("P");
  // With /P each file has its own question, so the general one is left out.
  if (!ask_each && MatchesEverything(NamePart(spec))) {
    console_.Line("All files in directory will be deleted!");
    if (!console_.AskYesNo("Are you sure (Y/N)?")) return;
  }
  for (const std::string& name : names) {
    std::string full;
    dos_.FullPath(dir + name, full);
    if (ask_each && !console_.AskYesNo(full + ",    Delete (Y/N)?")) continue;
    const DosError e = dos_.Delete(dir + name);
    // A file that cannot be deleted does not stop the others.
    if (e == kDosAccessDenied)
      console_.Line("Access denied - " + name);
    else if (e != kDosOk)
      Error(e);
  }
}

void Interpreter::Ren(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "", 2, 2, args)) return;
  const std::string& from = args.params[0];
  const std::string& to = args.params[1];
  // The new name stays in the source's directory, so a path of its own is refused, not ignored.
  if (!DirectoryPart(to).empty()) {
    console_.Line("Invalid parameter");
    return;
  }
  const std::string dir(DirectoryPart(from));
  DosError error;
  const std::vector<std::string> names = Matches(dos_, from, error);
  if (error == kDosInvalidDrive) {
    Error(error);
    return;
  }
  if (names.empty()) {
    console_.Line("Duplicate file name or file not found");
    return;
  }
  for (const std::string& name : names) {
    // REN A*.* B*.* turns A1.TXT into B1.TXT; a name without wildcards is used as typed.
    const std::string new_name = HasWildcards(to) ? ApplyPattern(Upper(to), name) : to;
    const DosError e = dos_.Rename(dir + name, dir + new_name);
    // A bad drive would fail for each name alike, so it ends the command; other failures let the
    // next name have its turn.
    if (e == kDosInvalidDrive) {
      Error(e);
      return;
    }
    if (e != kDosOk) console_.Line("Duplicate file name or file not found");
  }
}

}  // namespace pc::command
