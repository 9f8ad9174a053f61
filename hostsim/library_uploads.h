// What the file and picture libraries share about uploads: receiving a new
// file under a name the caller gives, checking it, and recording in the
// store who sent it, when, and what it is.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "hostsim/call.h"
#include "hostsim/session.h"
#include "hostsim/store/store.h"

namespace hostsim {

// The store's records of a shelf, by upper-cased file name; none without a
// store.
std::map<std::string, store::Upload> UploadRecords(const SessionOptions& options,
                                                   store::Shelf shelf);

// "12-Mar-2024, Ada Lovelace (70001,10): A rose", cut to `width`.
std::string RecordLine(const store::Upload& record, std::size_t width);

struct UploadPlan {
  std::string dir;  // the library's folder
  store::Shelf shelf;
  const char* what;  // "file", "picture"
  // Why the file received at the path given is refused ("" to keep it).
  std::function<std::string(const std::string& path)> refuse;
  // The largest file the library keeps (0: as large as the transfer takes).
  std::size_t max_bytes = 0;
};

// Asks for the name, receives the file with the session's transfers, and
// (with a store) records it and asks for a line about it.  A refused file
// is removed, and the reason told.
void UploadToLibrary(Call& call, const SessionOptions& options, const UploadPlan& plan);

}  // namespace hostsim
