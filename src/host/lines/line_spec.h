// The text that names a host line (`tcp:bbs.example:23`, `listen:2323`,
// `exec:sz file`, `modem:listen=2323`, `/dev/ttyS0`), taken apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct LineSpec {
  enum class Kind { kTcp, kTelnet, kListen, kExec, kExecRaw, kDevice, kModem };

  // Where a listening line or a modem answers unless told otherwise: only
  // this computer can reach it.
  static constexpr const char* kDefaultListenAddress = "127.0.0.1";

  Kind kind = Kind::kTcp;
  std::string host;     // tcp/telnet: whom to call; listen, modem: the address
  std::uint16_t port = 0;  // modem: 0 when it answers no calls
  std::string command;  // exec: the shell command
  std::string path;     // device: the device's path

  bool operator==(const LineSpec&) const = default;
};

// Returns the parts, or nothing with a message for the user in `error`.
std::optional<LineSpec> ParseLineSpec(const std::string& spec, std::string& error);

}  // namespace host
