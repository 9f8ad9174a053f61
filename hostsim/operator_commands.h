// The operator's commands: vanto-hostsim run with a command word instead
// of the service's options, on the store of a service that may be running.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

struct OperatorIo {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // A new password, asked for with `prompt`; nullopt when none came.
  std::function<std::optional<std::string>(const char* prompt)> read_password;
};

// True when `word` names one of the commands.
bool IsOperatorCommand(const std::string& word);
// Runs the command `args[0]` with the rest of `args`; the exit code.
// `default_data` is the service's folder when no --data names one.
int RunOperatorCommand(const std::vector<std::string>& args, const std::string& default_data,
                       const OperatorIo& io);
std::string OperatorUsageText();

// A password from the terminal without showing it (asked twice), or one
// line of standard input when that is no terminal.
std::optional<std::string> ReadPasswordFromTerminal(const char* prompt);

}  // namespace hostsim
