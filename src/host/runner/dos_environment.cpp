/*
 * Builds the list in order: the fixed entries are appended directly, as their names cannot clash,
 * and the user's entries follow through Put, which overwrites a match in place. Host values come
 * only through `host`.
 */
#include "host/runner/dos_environment.h"

#include "pc/command/command_main.h"

namespace host {

namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void Put(DosVariables& environment, const std::string& name, const std::string& value) {
  for (auto& [n, v] : environment)
    if (n == name) {
      v = value;
      return;
    }
  environment.emplace_back(name, value);
}

}  // namespace

DosVariables MakeDosEnvironment(const std::string& comspec_choice, const std::string& display,
                                char program_drive, const std::vector<std::string>& passed,
                                const HostVariable& host) {
  DosVariables environment;
  const std::string drive = std::string(1, program_drive) + ":\\";
  const char* own = host("COMSPEC");
  const bool machine = comspec_choice.empty() ? display == "sdl" : comspec_choice == "machine";
  const char* shell = host("SHELL");
  std::string comspec = machine ? drive + pc::command::kFileName : shell && *shell ? shell : "/bin/sh";
  // Only without a choice does a non-empty host COMSPEC win; "host" skips it and takes SHELL, or
  // /bin/sh when that is unset or empty.
  if (comspec_choice.empty() && own && *own) comspec = own;
  environment.emplace_back("COMSPEC", comspec);
  environment.emplace_back("PATH", drive);
  environment.emplace_back("PROMPT", "$P$G");
  for (const char* name : kProgramVariables)
    if (const char* value = host(name); value && *value) environment.emplace_back(name, value);
  for (const std::string& entry : passed) {
    // The first '=' splits, so "a=b=c" sets A to "b=c" and "a=" sets A to an empty value.
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) {
      Put(environment, Upper(entry.substr(0, eq)), entry.substr(eq + 1));
    } else if (const char* value = host(entry.c_str())) {
      // The host was asked for the name as typed; only the stored name is upper case.
      Put(environment, Upper(entry), value);
    }
  }
  return environment;
}

}  // namespace host
