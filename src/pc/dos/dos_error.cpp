#include "pc/dos/dos_error.h"

#include <cerrno>

namespace pc {

DosError DosErrorFromHost(int err, DosError missing) {
  switch (err) {
    case 0:
      return kDosOk;
    case ENOENT:
      return missing;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EBADF:
      return kDosInvalidHandle;
    case EXDEV:
      return kDosNotSameDevice;
    case EEXIST:
      return kDosFileExists;
    case EIO:
      return kDosReadFault;
    default:
      // EACCES, EPERM, EROFS, EISDIR, ENOTEMPTY, EBUSY, ENOSPC and the rest:
      // DOS says "access denied" for all of these.
      return kDosAccessDenied;
  }
}

}  // namespace pc
