// The service's text session: what a caller meets after connecting.
#pragma once

#include <cstdint>
#include <string>

#include "hostsim/file_library.h"
#include "hostsim/host_io.h"
#include "hostsim/pictures.h"
#include "hostsim/service.h"

namespace hostsim {

namespace store {
class Store;
}

struct SessionOptions {
  // The guest account, which any number of callers may use at once.  The
  // user ID is matched without regard to case, the password exactly.
  std::string user_id = "GUEST";
  std::string password = "demo";
  // False: the guest account does not log on.
  bool guest = true;
  // The members, forums, mail and the libraries' records, shared by every
  // call; null when the service keeps nothing (then only the guest logs
  // on, and the forums and mail are closed).
  store::Store* store = nullptr;
  // The folder the file library offers for downloads and takes uploads in.
  std::string library_dir = ".";
  // Downloads and uploads; null when this host cannot transfer files.
  FileTransfers* transfers = nullptr;
  // The folder of the picture library.
  std::string picture_dir = "pictures";
  // How fast the host sends a picture, in bits per second (ten bits a byte).
  int picture_bps = 38400;
  // Pictures in B Plus packets; null when this host has no B Plus.
  PictureTransfers* picture_transfers = nullptr;
  // A caller who types nothing for this long is hung up on.
  int idle_timeout_ms = 10 * 60 * 1000;
  // Chooses who says what, and when, in the conference.
  std::uint32_t conference_seed = 1;
};

// Runs one call from the log-on to the caller's hang-up or "Bye", for a
// caller the shared service has admitted.
void RunSession(HostIo& io, const SessionOptions& options, Caller& caller);
// The same on a service of its own: the only call there is.
void RunSession(HostIo& io, const SessionOptions& options);

}  // namespace hostsim
