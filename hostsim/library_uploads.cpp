#include "hostsim/library_uploads.h"

#include <filesystem>
#include <system_error>

#include "hostsim/file_library.h"
#include "hostsim/folder_listing.h"
#include "hostsim/page_text.h"

namespace hostsim {

namespace fs = std::filesystem;

std::map<std::string, store::Upload> UploadRecords(const SessionOptions& options,
                                                   store::Shelf shelf) {
  std::map<std::string, store::Upload> records;
  if (!options.store) return records;
  for (store::Upload& u : options.store->Uploads(shelf)) records[UpperCase(u.name)] = std::move(u);
  return records;
}

std::string RecordLine(const store::Upload& record, std::size_t width) {
  std::string line = FormatDate(record.uploaded) + ", " + record.uploader;
  if (!record.description.empty()) line += ": " + record.description;
  if (line.size() > width) line.resize(width);
  return line;
}

namespace {

// "16 MB", "512 kB", "100 bytes".
std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " kB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

void UploadToLibrary(Call& call, const SessionOptions& options, const UploadPlan& plan) {
  // Said before the caller sends it: a larger file goes over the line in
  // vain.
  std::size_t limit = options.transfers->MaxUpload();
  if (plan.max_bytes && (!limit || plan.max_bytes < limit)) limit = plan.max_bytes;
  if (limit)
    call.Print(std::string("The library takes ") + plan.what + "s of up to " + SizeText(limit) +
               ".\r\n");
  call.Print(std::string("Name of the ") + plan.what + " to upload: ");
  const auto answer = call.ReadLine();
  if (!answer) return;
  const std::string name = UpperCase(Trimmed(*answer));
  if (name.empty()) return;
  if (IsDosDeviceName(name)) {
    call.Print(name + " is a name DOS keeps for a device; please choose another.\r\n");
    return;
  }
  if (!IsDosFileName(name)) {
    call.Print("That is not a file name: up to 8 characters, a dot and up to 3 more.\r\n");
    return;
  }
  // Nothing in the library is overwritten: the file names are the only
  // thing that tells callers' files apart.  (The transfer makes the file
  // only if it is still not there when it is complete.)
  std::vector<FolderFile> files;
  ListFolder(plan.dir, files);
  std::error_code ec;
  const fs::path path = fs::path(plan.dir) / name;
  bool taken = fs::exists(fs::symlink_status(path, ec));
  for (const FolderFile& f : files) taken = taken || UpperCase(f.name) == name;
  if (taken) {
    call.Print("A file named " + name + " is already in the library.\r\n");
    return;
  }
  call.Print("Receiving " + name + ".\r\n");
  const bool ok = options.transfers->Upload(call.io(), path.string(), call.LogName());
  // What is left of the protocol on the line is no answer to the next
  // prompt; and a long transfer is no idle caller.
  call.DiscardInput();
  call.NoteActivity();
  if (!ok) {
    call.Print("\r\nUpload failed.\r\n");
    return;
  }
  if (plan.refuse) {
    if (const std::string why = plan.refuse(path.string()); !why.empty()) {
      fs::remove(path, ec);
      call.service().Log(call.LogName() + ": " + plan.what + " " + name + " refused: " + why);
      call.Print("\r\nUpload refused: " + why + "\r\nThe file was not kept.\r\n");
      return;
    }
  }
  call.Print("\r\nUpload complete.\r\n");
  if (!options.store) return;
  const std::string uploader = Byline(AuthorOf(call));
  if (!options.store->RecordUpload(plan.shelf, name, uploader, "")) return;
  call.Print("Describe it in one line (Enter for none): ");
  const auto description = call.ReadLine(Call::Echo::kOn, store::kMaxDescriptionLength);
  if (!description || Trimmed(*description).empty()) return;
  if (options.store->Describe(plan.shelf, name, Trimmed(*description)))
    call.Print("Thank you: " + name + " is in the library for everyone.\r\n");
}

}  // namespace hostsim
