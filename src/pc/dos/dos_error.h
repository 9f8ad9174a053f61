// DOS error codes, the numbers a program shows ("DOS Error 2").
#pragma once

#include <cstdint>
#include <string>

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
  kDosSharingViolation = 32,
  kDosDiskFull = 39,
  kDosFileExists = 80,
};

// What went wrong, in a few words for a message ("access denied").
inline std::string DosErrorText(DosError error) {
  switch (error) {
    case kDosFileNotFound: return "file not found";
    case kDosPathNotFound: return "path not found";
    case kDosTooManyOpenFiles: return "too many open files";
    case kDosAccessDenied: return "access denied";
    case kDosNotEnoughMemory: return "not enough memory";
    case kDosInvalidDrive: return "invalid drive";
    case kDosWriteFault: return "write fault";
    case kDosReadFault: return "read fault";
    case kDosSharingViolation: return "in use by another program";
    case kDosDiskFull: return "disk full";
    case kDosFileExists: return "file exists";
    default: return "DOS error " + std::to_string(error);
  }
}

// What a name that is not there means where it was looked for: the host
// reports file not found, which for a directory on the way (or a drive's
// root) DOS calls something else.
constexpr DosError WhenMissing(DosError err, DosError missing) {
  return err == kDosFileNotFound ? missing : err;
}

}  // namespace pc
