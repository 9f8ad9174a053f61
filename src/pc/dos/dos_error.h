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

// What DOS says for an error code, as its shell shows it ("Access
// denied"); "DOS error 50" for a code it has no words for.
inline std::string DosErrorMessage(DosError error) {
  switch (error) {
    case kDosFileNotFound:
    case kDosNoMoreFiles: return "File not found";
    case kDosPathNotFound: return "Path not found";
    case kDosTooManyOpenFiles: return "Too many open files";
    case kDosAccessDenied: return "Access denied";
    case kDosNotEnoughMemory: return "Not enough memory";
    case kDosInvalidDrive: return "Invalid drive specification";
    case kDosNotSameDevice: return "Not same device";
    case kDosWriteFault: return "Write fault";
    case kDosReadFault: return "Read fault";
    case kDosSharingViolation: return "Sharing violation";
    case kDosDiskFull: return "Insufficient disk space";
    case kDosFileExists: return "File exists";
    default: return "DOS error " + std::to_string(error);
  }
}

// The same within a message of the program's own: "Cannot create X
// (access denied)".
inline std::string DosErrorText(DosError error) {
  std::string text = DosErrorMessage(error);
  if (!text.starts_with("DOS") && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// What a name that is not there means where it was looked for: the host
// reports file not found, which for a directory on the way (or a drive's
// root) DOS calls something else.
constexpr DosError WhenMissing(DosError err, DosError missing) {
  return err == kDosFileNotFound ? missing : err;
}

}  // namespace pc
