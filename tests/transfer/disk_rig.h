// A whole VANTO as the scenario harness runs it, with its C: drive on a
// FaultyDisk, for the disk errors of a transfer.
#pragma once

#include "faulty_disk.h"
#include "host/files/host_files.h"
#include "vanto_harness.h"

namespace vanto::test {

// The files the disk stands on; a base so that they exist before the
// harness that mounts them.
struct FaultyDiskFiles {
  host::PosixHostFiles posix;
  FaultyDisk disk{posix};
};

class DiskRig : private FaultyDiskFiles, public VantoHarness {
 public:
  DiskRig() : VantoHarness(Options(disk)) {}
  using FaultyDiskFiles::disk;

 private:
  static HarnessOptions Options(FaultyDisk& disk) {
    HarnessOptions o;
    o.files = &disk;
    return o;
  }
};

}  // namespace vanto::test
