/*
 * Lists one folder to the caller and runs a short menu over it. The folder and the store's upload
 * records are read again on each round, so a file that has just arrived is in the next listing. A
 * download matches the typed name against that listing, while an upload is handed on to
 * UploadToLibrary with the same folder. The two name checks stand apart from the menu; the upload
 * code applies them before it builds a path from what was typed.
 */
#include "hostsim/file_library.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "hostsim/call.h"
#include "hostsim/folder_listing.h"
#include "hostsim/library_uploads.h"
#include "hostsim/session.h"

namespace hostsim {

namespace fs = std::filesystem;

namespace {

using LibraryFile = FolderFile;

bool SameName(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

// Each file with its size, and under it who sent it, when, and what it is,
// when the store knows.
void ShowFiles(Call& call, const std::vector<LibraryFile>& files,
               const std::map<std::string, store::Upload>& records) {
  if (files.empty()) call.Print("  The library is empty.\r\n");
  for (const LibraryFile& f : files) {
    std::string name = f.name;
    // Pads only: a full DOS name of 12 characters gets two blanks, and a name of 14 or more is
    // shown whole and pushes its size to the right.
    if (name.size() < 14) name.resize(14, ' ');
    const std::string size = std::to_string(f.size);
    // Sizes end in the same column: "30000" gets five blanks before it. The test matters because
    // 10 - size.size() is unsigned and would wrap to a huge count for a longer number.
    call.Print("  " + name + std::string(size.size() < 10 ? 10 - size.size() : 0, ' ') + size +
               "\r\n");
    // UploadRecords keys its map by the upper-cased name, so the lookup has to do the same.
    if (const auto r = records.find(UpperCase(f.name)); r != records.end())
      call.Print("      " + RecordLine(r->second, 73) + "\r\n");
  }
}

// The pointer leads into `files`, so it holds only while that vector lives unchanged. If two names
// differ only in case, the first listed wins.
const LibraryFile* Find(const std::vector<LibraryFile>& files, const std::string& name) {
  for (const LibraryFile& f : files)
    if (SameName(f.name, name)) return &f;
  return nullptr;
}

// What is left of the protocol on the line is no answer to the next prompt;
// and a long transfer is no idle caller.
void AfterTransfer(Call& call) {
  call.DiscardInput();
  call.NoteActivity();
}

void Outcome(Call& call, bool ok, const char* what) {
  call.Print(std::string("\r\n") + what + (ok ? " complete.\r\n" : " failed.\r\n"));
}

// Needs options.transfers to be set; FileLibrary returns before its menu when it is not.
void Download(Call& call, const SessionOptions& options, const std::vector<LibraryFile>& files) {
  call.Print("File to download: ");
  const auto answer = call.ReadLine();
  if (!answer) return;
  const std::string name = Trimmed(*answer);
  if (name.empty()) return;
  const LibraryFile* file = Find(files, name);
  if (!file) {
    call.Print("There is no file " + name + " in the library.\r\n");
    return;
  }
  call.Print("Sending " + file->name + " (" + std::to_string(file->size) + " bytes).\r\n");
  // Built from the listed name, not the typed one: "readme.txt" opens README.TXT even where the
  // file system minds case, and a typed path matches no entry.
  const fs::path path = fs::path(options.library_dir) / file->name;
  const bool ok = options.transfers->Download(call.io(), path.string(), call.LogName());
  AfterTransfer(call);
  Outcome(call, ok, "Download");
}

}  // namespace

bool IsDosDeviceName(const std::string& name) {
  // Cuts at the first dot, or takes the whole name when there is none. The whole base is compared,
  // so "COM1.A.B" is a device but "COM10" is not.
  const std::string base = UpperCase(name.substr(0, name.find('.')));
  for (const char* device :
       {"CON", "PRN", "AUX", "NUL", "CLOCK$", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"})
    if (base == device) return true;
  return false;
}

bool IsDosFileName(const std::string& name) {
  // The characters DOS allows in a name, less the ones a shell or a path
  // would give a meaning to.
  auto allowed = [](char c) {
    // The cast is needed because isalnum is undefined for a negative char, which a byte above 127
    // may be.
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("_-!#$%&@^{}~").find(c) != std::string_view::npos;
  };
  const auto dot = name.find('.');
  const std::string base = name.substr(0, dot);
  // A second dot stays in the extension: "A.B.C" gives "B.C", which passes the length test and
  // fails below because a dot is not an allowed character.
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  if (IsDosDeviceName(name)) return false;
  return std::all_of(base.begin(), base.end(), allowed) &&
         std::all_of(ext.begin(), ext.end(), allowed);
}

void FileLibrary(Call& call, const SessionOptions& options) {
  for (;;) {
    call.ClearScreen();
    call.Print("\x1b[1;37mFile library\x1b[0m\r\n\r\n");
    std::vector<LibraryFile> files;
    if (!ListFolder(options.library_dir, files)) {
      call.Print("The file library is not available just now.\r\n\r\n");
      call.Pause();
      return;
    }
    ShowFiles(call, files, UploadRecords(options, store::Shelf::kFiles));
    call.Print("\r\n");
    // Tested after the listing, so a host without transfers still shows its files.
    if (!options.transfers) {
      call.Print("File transfers are not available on this host.\r\n\r\n");
      call.Pause();
      return;
    }
    call.Print(" D  Download a file\r\n U  Upload a file\r\n M  Main menu\r\n\r\nEnter choice !");
    const auto line = call.ReadLine();
    if (!line) return;
    const std::string choice = UpperCase(Trimmed(*line));
    if (choice == "D")
      Download(call, options, files);
    else if (choice == "U")
      UploadToLibrary(call, options, {options.library_dir, store::Shelf::kFiles, "file", nullptr});
    else if (choice == "M" || choice.empty())
      return;
    else
      call.Print("No such choice: " + choice + "\r\n");
    // The pause lets the caller read the outcome before the next round clears the screen.
    if (call.ended() || !call.Pause()) return;
  }
}

}  // namespace hostsim
