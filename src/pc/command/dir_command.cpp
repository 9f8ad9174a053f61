// DIR: a directory listing in the DOS layout.
#include <functional>

#include "pc/command/dos_text.h"
#include "pc/command/interpreter.h"

namespace pc::command {

namespace {

constexpr int kWideColumn = 16;
constexpr int kWideColumns = 5;

// "NAME.EXT" as the two fields of a listing, "NAME    " and "EXT".
void SplitName(const std::string& name, std::string& base, std::string& ext) {
  // The two dot entries have no extension; splitting them at their first dot would leave the name
  // field blank.
  const std::size_t dot = name == "." || name == ".." ? std::string::npos : name.find('.');
  base = name.substr(0, dot);
  ext = dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string EntryLine(const DosDirEntry& e) {
  std::string base, ext;
  SplitName(e.name, base, ext);
  std::string line = PadRight(base, 8) + " " + PadRight(ext, 3);
  // Both forms are 14 characters wide, which keeps the dates of files and directories in one
  // column.
  line += e.attributes & dos_attr::kDirectory ? " <DIR>        " : PadLeft(WithCommas(e.size), 14);
  line += " " + DateText(e.stamp) + "  " + TimeText(e.stamp);
  if (!e.long_name.empty()) line += " " + e.long_name;
  return line;
}

std::string WideName(const DosDirEntry& e) {
  return e.attributes & dos_attr::kDirectory ? "[" + e.name + "]" : e.name;
}

std::string TrimRight(std::string s) {
  const std::size_t end = s.find_last_not_of(' ');
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

}  // namespace

void Interpreter::Dir(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "WPAB", 0, 1, args)) return;
  std::string spec = args.params.empty() ? "" : args.params[0];
  // An empty specification counts as a directory too, so DIR alone lists "*.*" of the current one.
  if (NamesDirectory(spec))
    spec = AllFilesIn(spec);
  else if (NamePart(spec).find('.') == std::string_view::npos)
    spec += ".*";  // DIR NAME lists NAME with any extension
  std::string full;
  if (DosError e = dos_.FullPath(spec, full)) {
    Error(e);
    return;
  }
  std::string directory(DirectoryPart(full));
  if (directory.size() > 3) directory.pop_back();  // "C:\SUB\" is "C:\SUB"; "C:\" stays

  const bool bare = args.Has("B"), wide = args.Has("W"), paged = args.Has("P");
  int lines = 0;
  // Each line of the listing goes through here, so Ctrl-C works between lines even when the output
  // is redirected.
  auto emit = [&](std::string_view line) {
    console_.CheckBreak();
    // Lines are counted only for /P on the screen. With 25 rows the pause comes before the 24th
    // line; that line is not counted again, so later pages hold 24.
    if (paged && console_.output_on_screen() && ++lines >= console_.kit().rows() - 1) {
      console_.Pause();
      lines = 0;
    }
    console_.Line(line);
  };
  if (!bare) {
    emit("");
    emit(std::string(" Volume in drive ") + full[0] + " has no label");
    emit(" Directory of " + directory);
    emit("");
  }

  // Directories are asked for in each listing, hidden and system entries only with /A.
  const std::uint8_t mask =
      dos_attr::kDirectory | (args.Has("A") ? dos_attr::kHidden | dos_attr::kSystem : 0);
  DosFindRecord r;
  DosError found = dos_.FindFirst(spec, mask, r);
  if (found == kDosInvalidDrive) {
    Error(found);
    return;
  }
  // A missing directory ends here as well and reads the same as a pattern without a match.
  if (found != kDosOk) {
    emit("File not found");
    return;
  }
  std::uint64_t files = 0, dirs = 0, bytes = 0;
  std::string row;
  int column = 0;
  for (; found == kDosOk; found = dos_.FindNext(r)) {
    const bool is_dir = r.attributes & dos_attr::kDirectory;
    if (is_dir) {
      // Directories are counted apart and add nothing to the byte total.
      ++dirs;
    } else {
      ++files;
      bytes += r.size;
    }
    if (bare) {
      // The dot entries would be of no use in a plain list of names.
      if (r.name != "." && r.name != "..") emit(r.name);
    } else if (wide) {
      // Five columns of 16 fill 80. A 12-character name in brackets takes 14, so a trimmed row
      // ends by column 78 and does not wrap.
      row += PadRight(WideName(r), kWideColumn);
      if (++column == kWideColumns) {
        emit(TrimRight(row));
        row.clear();
        column = 0;
      }
    } else {
      emit(EntryLine(r));
    }
  }
  if (bare) return;
  // The last row is still waiting here unless the number of entries was a multiple of five.
  if (column) emit(TrimRight(row));
  std::uint64_t free = 0;
  dos_.FreeSpace(full[0], free);
  emit(PadLeft(std::to_string(files), 9) + " file(s)" + PadLeft(WithCommas(bytes), 15) + " bytes");
  emit(PadLeft(std::to_string(dirs), 9) + " dir(s) " + PadLeft(WithCommas(free), 15) + " bytes free");
}

}  // namespace pc::command
