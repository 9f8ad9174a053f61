// DOS error codes, the numbers a program shows ("DOS Error 2").
#pragma once

#include <cstdint>

namespace pc {

enum DosError : std::uint16_t {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosInvalidAccess = 12,
  kDosInvalidData = 13,
  kDosInvalidDrive = 15,
  kDosCurrentDirectory = 16,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosSeekError = 25,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosDiskFull = 39,
  kDosFileExists = 80,
};

// What a name that is not there means where it was looked for: the host
// reports file not found, which for a directory on the way (or a drive's
// root) DOS calls something else.
constexpr DosError WhenMissing(DosError err, DosError missing) {
  return err == kDosFileNotFound ? missing : err;
}

}  // namespace pc
