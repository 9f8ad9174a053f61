// The session's file library: a menu over the files of one folder from
// which a caller downloads and into which he uploads, by hand.
//
// The session only picks the file; the transfer itself is done by whatever
// the program plugs in as `FileTransfers` (the B Plus host side).  Without
// one, the library lists its files and says transfers are not available.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hostsim/host_io.h"

namespace hostsim {

class Call;
struct SessionOptions;

// What the session needs from a file-transfer protocol.  Both calls run the
// whole exchange over `io` (starting it from the host's side, as the host
// always leads) and return when it is over; true when the file arrived
// complete.  The session has printed its own line before the call and
// prints the outcome after it.  `who` names the call for the service's log
// ("call 3").
struct FileTransfers {
  virtual ~FileTransfers() = default;
  // Sends the library file at `path` (an existing regular file in the
  // library folder) to the caller.  The name the caller's terminal is given
  // is the file name part of `path`.
  virtual bool Download(HostIo& io, const std::string& path, std::string_view who) = 0;
  // Receives a file from the caller and stores it at `path`, a new file in
  // the library folder that does not exist yet.  The file name part of
  // `path` is the name the caller typed, upper-cased: the name to ask the
  // terminal for.  A failed upload should leave no partial file behind.
  virtual bool Upload(HostIo& io, const std::string& path, std::string_view who) = 0;
  // The largest file an upload may bring (a larger one fails); 0 when any
  // size is taken.
  virtual std::size_t MaxUpload() const { return 0; }
};

// True for a plain DOS file name: one to eight name characters, optionally
// a dot and one to three more.  Nothing else (no path, no second dot) can
// reach the library folder.
bool IsDosFileName(const std::string& name);
// True for a name DOS takes for one of its devices, with any extension
// ("CON", "nul.txt"): a caller's terminal could not save such a download
// as a file.
bool IsDosDeviceName(const std::string& name);

// The "File library" menu entry.
void FileLibrary(Call& call, const SessionOptions& options);

}  // namespace hostsim
