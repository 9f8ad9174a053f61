// Reading vanto-hostsim's "--name=value" options.
#pragma once

#include <string>

namespace hostsim {

// True when `arg` is `name` followed by '=', with what follows in `value`.
inline bool TakeValue(const std::string& arg, const char* name, std::string& value) {
  const std::string prefix = std::string(name) + "=";
  if (arg.rfind(prefix, 0) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

}  // namespace hostsim
