// The service's text session: what a caller meets after connecting.
#pragma once

#include <string>

#include "hostsim/host_io.h"

namespace hostsim {

struct SessionOptions {
  // The folder the file library offers for downloads and takes uploads in.
  std::string library_dir = ".";
};

// Runs one call from its welcome screen to the caller's hang-up or "bye".
void RunSession(HostIo& io, const SessionOptions& options);

}  // namespace hostsim
