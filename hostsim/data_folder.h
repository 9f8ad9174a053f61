// The service's folder: its store (host.db) and the two libraries callers
// upload into (library/, pictures/).
#pragma once

#include <memory>
#include <string>

#include "hostsim/store/store.h"

namespace hostsim {

struct DataFolder {
  std::string dir;
  std::string database() const { return dir + "/host.db"; }
  std::string library() const { return dir + "/library"; }
  std::string pictures() const { return dir + "/pictures"; }
};

// Where the service keeps its folder unless told: vanto-hostsim under
// $XDG_DATA_HOME, or under ~/.local/share; empty when neither is known.
std::string DefaultDataFolder();

// The folders whose copies a new service starts with.
struct Samples {
  std::string library;
  std::string pictures;
};

// Makes the folder and its libraries when they are not there, and opens
// the store.  The first time, the store is given a few boards with a
// welcome message, and the libraries copies of the samples.  Null with
// `error` set when the folder or the store cannot be made or opened.
std::unique_ptr<store::Store> OpenDataFolder(const DataFolder& folder, const Samples& samples,
                                             store::Store::Options options, std::string& error);

// What a new store is given.
store::Seed FirstStart();

}  // namespace hostsim
