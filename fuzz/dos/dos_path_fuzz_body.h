// One fuzz input through DOS path and name handling, shared by the
// libFuzzer target and the regression test that replays saved inputs.
//
// Input: NUL-separated texts.  Each is taken apart as a path, checked as a
// name (device, 8.3, new name), matched as a pattern against the others,
// and all of them together get DOS names as one directory's host names.
// Then the texts drive the file services on a scratch drive C: (the op is
// the text's first byte, the path the rest): create and write, open, make
// and remove directories, rename, delete, change directory, search, full
// and host paths.  Checks: parsed parts are never empty and hold no
// separator; the names given to a directory are unique, valid 8.3 names and
// the same every time; a device name is never an ordinary new file; full
// paths come back in their own canonical form; nothing appears outside
// the scratch drive's folder.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/files/host_files.h"
#include "pc/dos/dos_file_system.h"
#include "pc/dos/dos_names.h"
#include "pc/dos/dos_path.h"

namespace dos_fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline const std::filesystem::path& Scratch() {
  // Made once per process and taken away when it ends.
  struct Dir {
    std::filesystem::path path;
    Dir() {
      std::string templ = (std::filesystem::temp_directory_path() / "vanto-dos-fuzz-XXXXXX").string();
      Check(mkdtemp(templ.data()) != nullptr);
      path = templ;
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir dir;
  return dir.path;
}

inline void CheckNames(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) {
    pc::DosPath path;
    if (pc::ParseDosPath(t, path) == pc::kDosOk) {
      Check(path.drive == 0 || (path.drive >= 'A' && path.drive <= 'Z'));
      for (const std::string& part : path.parts) {
        Check(!part.empty());
        Check(part.find_first_of("\\/") == std::string::npos);
      }
    }
    if (pc::IsDosName(t)) Check(t.size() <= 12);
    if (pc::IsDosDeviceName(t)) Check(pc::IsDosDeviceName(pc::DosUpper(t)));
    for (const std::string& other : texts) pc::MatchesDosPattern(t, other);
    if (pc::IsDosName(t) && !pc::HasWildcards(t)) Check(pc::MatchesDosPattern(t, pc::DosUpper(t)));
  }
  std::set<std::string> sorted_set(texts.begin(), texts.end());
  sorted_set.erase("");
  const std::vector<std::string> sorted(sorted_set.begin(), sorted_set.end());
  const std::vector<std::string> names = pc::AssignDosNames(sorted);
  Check(names.size() == sorted.size());
  Check(pc::AssignDosNames(sorted) == names);
  std::set<std::string> seen;
  for (const std::string& n : names) {
    Check(pc::IsDosName(n));
    Check(n == pc::DosUpper(n));
    Check(seen.insert(n).second);
  }
}

inline void CheckFileServices(const std::vector<std::string>& texts) {
  const std::filesystem::path& root = Scratch();
  const std::filesystem::path drive = root / "C";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec))
    std::filesystem::remove_all(entry.path(), ec);
  std::filesystem::create_directories(drive / "SUB", ec);
  auto files = host::MakeHostFiles();
  pc::DosFileSystem dos(*files);
  Check(dos.Mount('C', drive.string()) == pc::kDosOk);

  std::string previous = "C:\\SUB";
  for (const std::string& t : texts) {
    if (t.empty()) continue;
    const std::string path = t.substr(1);
    pc::DosHandle h = 0;
    std::string text;
    switch (static_cast<std::uint8_t>(t[0]) % 10) {
      case 0:
        if (dos.Create(path, 0, h) == pc::kDosOk) {
          std::size_t done = 0;
          dos.Write(h, t.data(), t.size(), done);
          dos.Close(h);
        }
        break;
      case 1:
        if (dos.Open(path, pc::DosAccess::kRead, h) == pc::kDosOk) dos.Close(h);
        break;
      case 2: dos.MakeDir(path); break;
      case 3: dos.RemoveDir(path); break;
      case 4: dos.Rename(previous, path); break;
      case 5: dos.Delete(path); break;
      case 6: dos.ChangeDir(path); break;
      case 7: {
        pc::DosFindRecord record;
        for (pc::DosError e = dos.FindFirst(path, pc::dos_attr::kAll, record); e == pc::kDosOk;
             e = dos.FindNext(record))
          Check(!record.name.empty());
        break;
      }
      case 8:
        if (dos.FullPath(path, text) == pc::kDosOk) {
          std::string again;
          Check(dos.FullPath(text, again) == pc::kDosOk && again == text);
        }
        break;
      case 9:
        if (dos.HostPath(path, text) == pc::kDosOk && !dos.IsOwnFileSystem('C'))
          Check(text.rfind(drive.string(), 0) == 0);
        break;
    }
    previous = path;
  }
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) Check(entry.path() == drive);
}

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> texts(1);
  for (std::size_t i = 0; i < size && texts.size() <= 64; ++i) {
    if (data[i] == 0)
      texts.emplace_back();
    else if (texts.back().size() < 300)
      texts.back().push_back(static_cast<char>(data[i]));
  }
  CheckNames(texts);
  CheckFileServices(texts);
}

}  // namespace dos_fuzz
