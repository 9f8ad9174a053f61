// A DOS path taken apart: drive, root, the names in between.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_error.h"

namespace pc {

struct DosPath {
  char drive = 0;         // 'A'-'Z', or 0 when the path names none
  bool absolute = false;  // starts at the drive's root
  std::vector<std::string> parts;  // as written, "." and ".." included
  bool trailing_separator = false;
};

// Splits a path at '\' or '/'.  A name's trailing dots are dropped
// ("FILE." is FILE), as DOS does.  Errors: invalid drive for a drive
// field that is not a letter, path not found for an empty path, an empty
// name between separators, or a name made only of three or more dots.
DosError ParseDosPath(std::string_view text, DosPath& out);

}  // namespace pc
