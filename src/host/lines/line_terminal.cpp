/*
 * Picks the TERM and TERMINFO_DIRS values for a program on a line by testing which terminfo
 * folders hold a readable description. The caller passes in the folder lists, which the last two
 * functions can supply, and the search keeps no state between calls. The result depends on whether
 * a match is in the caller's own folders, only elsewhere, or nowhere.
 */
#include "host/lines/line_terminal.h"

#include <unistd.h>

#include <climits>

namespace host {

namespace {

constexpr const char* kDescription = "v/vanto";

bool Holds(const std::string& folder) {
  return !folder.empty() && access((folder + "/" + kDescription).c_str(), R_OK) == 0;
}

// Empty parts are kept: "/b::/c" gives "/b", "" and "/c".
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  for (;;) {
    const std::size_t j = list.find(':', i);
    parts.push_back(list.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) return parts;
    i = j + 1;
  }
}

}  // namespace

LineTerminal FindLineTerminal(const std::vector<std::string>& folders,
                              const std::vector<std::string>& system_folders, const char* user_dirs) {
  std::vector<std::string> found;
  for (const std::string& folder : folders)
    if (Holds(folder)) found.push_back(folder);
  bool elsewhere = false;
  const std::vector<std::string> users = user_dirs && *user_dirs ? Split(user_dirs) : std::vector<std::string>{};
  for (const std::string& folder : users) elsewhere |= Holds(folder);
  for (const std::string& folder : system_folders) elsewhere |= Holds(folder);
  if (found.empty() && !elsewhere) return {"vt100", ""};
  // Found only where the user's or system's search already reaches, so TERMINFO_DIRS needs no
  // change.
  if (found.empty()) return {"vanto", ""};
  // Ours first, then the user's own, then (the empty entry) the system's,
  // for the other terminal types a program on the line may use.
  std::string dirs;
  for (const std::string& folder : found) dirs += folder + ":";
  // An empty entry here would put the system's library ahead of the user's later folders; "/a"
  // with "/b::/c" gives "/a:/b:/c:".
  for (const std::string& folder : users)
    if (!folder.empty()) dirs += folder + ":";
  return {"vanto", dirs};
}

std::vector<std::string> OwnTerminfoFolders() {
  std::vector<std::string> folders;
  char exe[PATH_MAX];
  // readlink() adds no terminating null, so the length it returns bounds the string.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    const std::string path(exe, static_cast<std::size_t>(n));
    folders.push_back(path.substr(0, path.find_last_of('/')) + "/../share/terminfo");
  }
#ifdef VANTO_BUILD_TERMINFO
  folders.emplace_back(VANTO_BUILD_TERMINFO);
#endif
  return folders;
}

std::vector<std::string> SystemTerminfoFolders() {
  return {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
}

}  // namespace host
