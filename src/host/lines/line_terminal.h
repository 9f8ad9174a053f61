// The terminal a program on an exec: line is told it has: the description
// of VANTO's emulation (TERM=vanto), found beside the installed program
// (../share/terminfo), in the build tree, or in the system's terminfo
// library where the package puts it.
#pragma once

#include <string>
#include <vector>

namespace host {

struct LineTerminal {
  std::string term;           // TERM
  std::string terminfo_dirs;  // TERMINFO_DIRS; empty: leave it as it is
};

// `folders`: where to look for v/vanto, in order, before the system's
// library (`system_folders`); `user_dirs`: the user's own TERMINFO_DIRS,
// kept after ours.  Without a description anywhere the program is told
// it has a VT100.
LineTerminal FindLineTerminal(const std::vector<std::string>& folders,
                              const std::vector<std::string>& system_folders, const char* user_dirs);

// The folders this program looks in: ../share/terminfo from its own
// folder, then the build tree's.
std::vector<std::string> OwnTerminfoFolders();
// Where the system's terminfo library is.
std::vector<std::string> SystemTerminfoFolders();

}  // namespace host
