/*
 * Finds the default place for the service's folder, creates a folder with its libraries, opens the
 * store in it, and fills a store that is not yet seeded. OpenDataFolder makes the folders first,
 * because the database and the sample copies go into them, and returns null at the first step that
 * reports a failure.
 */
#include "hostsim/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "hostsim/folder_listing.h"

namespace hostsim {

namespace fs = std::filesystem;

std::string DefaultDataFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // Only an absolute path counts; an unset, empty or relative value falls through to HOME.
  if (data_home && data_home[0] == '/') return (fs::path(data_home) / "vanto-hostsim").string();
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/')
    return (fs::path(home) / ".local" / "share" / "vanto-hostsim").string();
  return "";
}

namespace {

bool MakeFolder(const std::string& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories returns false for a folder that is already there, so `ec` and is_directory
  // decide, not its result.
  if (ec || !fs::is_directory(dir, ec)) {
    error = "cannot make the folder " + dir + (ec ? ": " + ec.message() : "");
    return false;
  }
  return true;
}

// The samples' files that are not in `to` yet.
void CopySamples(const std::string& from, const std::string& to) {
  std::vector<FolderFile> files;
  if (from.empty() || !ListFolder(from, files)) return;
  for (const FolderFile& f : files) {
    std::error_code ec;
    // The error is dropped file by file, so one that cannot be copied stops neither the others nor
    // the start.
    fs::copy_file(f.path, fs::path(to) / f.name, fs::copy_options::skip_existing, ec);
  }
}

}  // namespace

std::unique_ptr<store::Store> OpenDataFolder(const DataFolder& folder, const Samples& samples,
                                             store::Store::Options options, std::string& error) {
  if (!MakeFolder(folder.dir, error) || !MakeFolder(folder.library(), error) ||
      !MakeFolder(folder.pictures(), error))
    return nullptr;
  auto store = store::Store::Open(folder.database(), std::move(options), error);
  if (!store) {
    error = folder.database() + ": " + error;
    return nullptr;
  }
  if (!store->Seeded()) {
    // Copied before the store says it was planted: a start cut short copies
    // the rest next time.
    CopySamples(samples.library, folder.library());
    CopySamples(samples.pictures, folder.pictures());
    if (!store->Plant(FirstStart())) {
      error = folder.database() + ": the first boards could not be stored";
      return nullptr;
    }
  }
  return store;
}

}  // namespace hostsim
