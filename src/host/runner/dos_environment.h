// The machine's DOS environment.  It is the machine's own, not the host's:
// what SET lists at its prompt shows on the machine's screen, in
// screenshots and in screen dumps, so the host's variables (its PATH, its
// secrets) stay out unless the user passes them in by name.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host {

using DosVariables = std::vector<std::pair<std::string, std::string>>;

// The host's value of a variable, or null when it is not set.
using HostVariable = std::function<const char*(const char*)>;

// The variables VANTO reads, taken from the host when set there.
inline constexpr const char* kProgramVariables[] = {"KTOPT",  "KTMAC",   "KTGIF",  "KTPATH",
                                                    "KTPORT", "DSZPORT", "KTBASE", "KTIRQ"};

// COMSPEC, PATH, PROMPT and VANTO's own variables, then those the --env
// options name.  COMSPEC is the command interpreter `comspec_choice`
// (--comspec: "machine" or "host") asks for; without it the host's
// COMSPEC, else the machine's own in a window (`display` "sdl") and the
// host's shell elsewhere.  PATH is the machine's program drive, PROMPT
// $P$G.  Each of `passed` is NAME (the host's variable, when it is set)
// or NAME=VALUE, and replaces a variable of the same name.  Names are
// upper case, as DOS keeps them.
DosVariables MakeDosEnvironment(const std::string& comspec_choice, const std::string& display,
                                char program_drive, const std::vector<std::string>& passed,
                                const HostVariable& host);

}  // namespace host
