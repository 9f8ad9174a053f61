/*
 * Takes a line's text apart into a LineSpec without opening or looking up anything. A leading
 * slash means a device path; otherwise the word before the first colon picks the branch, and the
 * helpers split and check what follows. The helpers return false with `error` still empty for a
 * wrong form, which the caller then words for its own line type, so `error` should be empty on
 * entry.
 */
#include "host/lines/line_spec.h"

namespace host {
namespace {

bool ParsePort(const std::string& text, std::uint16_t& port, std::string& error) {
  unsigned long value = 0;
  // Five digits at most keep the value under 100000, so it cannot overflow; "70000" gets through
  // the loop and fails the range check. Zero is refused, which leaves port 0 free to mean a modem
  // that answers no calls.
  bool ok = !text.empty() && text.size() <= 5;
  for (char c : text) {
    if (c < '0' || c > '9') ok = false;
    if (ok) value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (!ok || value == 0 || value > 65535) {
    error = "bad port number '" + text + "'";
    return false;
  }
  port = static_cast<std::uint16_t>(value);
  return true;
}

// "HOST:PORT" or "[V6ADDR]:PORT"; a bare IPv6 address is split at its last
// colon.  Returns false when there is no colon or either part is empty.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  // The brackets are dropped, so "[::1]:23" and "::1:23" both give host "::1" and port "23".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return !host.empty() && !port.empty();
}

// "PORT" or "ADDR:PORT" of a line that waits for callers; the address is
// 127.0.0.1 unless given.  False with `error` empty when the form is wrong.
bool ParseListenAt(const std::string& text, LineSpec& out, std::string& error) {
  std::string port;
  out.host = LineSpec::kDefaultListenAddress;
  if (text.empty()) return false;
  if (text.find(':') == std::string::npos) {
    port = text;
  } else if (!SplitHostPort(text, out.host, port)) {
    return false;
  }
  return ParsePort(port, out.port, error);
}

}  // namespace

std::optional<LineSpec> ParseLineSpec(const std::string& spec, std::string& error) {
  LineSpec out;
  if (spec.empty()) {
    error = "no line given";
    return std::nullopt;
  }
  // Tested before the search for a colon, so a path containing one stays whole.
  if (spec.front() == '/') {
    out.kind = LineSpec::Kind::kDevice;
    out.path = spec;
    return out;
  }
  const std::size_t colon = spec.find(':');
  const std::string type = spec.substr(0, colon);
  // Only the first colon splits: "exec:echo a:b" keeps "echo a:b" as its command.
  const std::string rest = colon == std::string::npos ? "" : spec.substr(colon + 1);
  std::string port;
  if (type == "tcp" || type == "telnet") {
    out.kind = type == "tcp" ? LineSpec::Kind::kTcp : LineSpec::Kind::kTelnet;
    if (colon == std::string::npos || !SplitHostPort(rest, out.host, port)) {
      error = type + ": needs HOST:PORT";
      return std::nullopt;
    }
    if (!ParsePort(port, out.port, error)) return std::nullopt;
    return out;
  }
  if (type == "listen") {
    out.kind = LineSpec::Kind::kListen;
    if (!ParseListenAt(rest, out, error)) {
      // A message already set by ParsePort is more exact and is kept.
      if (error.empty()) error = "listen: needs PORT or ADDR:PORT";
      return std::nullopt;
    }
    return out;
  }
  if (type == "exec" || type == "exec-raw") {
    out.kind = type == "exec" ? LineSpec::Kind::kExec : LineSpec::Kind::kExecRaw;
    out.command = rest;
    if (out.command.empty()) {
      error = type + ": needs a COMMAND";
      return std::nullopt;
    }
    return out;
  }
  if (type == "modem") {
    out.kind = LineSpec::Kind::kModem;
    // A plain "modem" ends here with port 0, while "modem:" goes on and fails for want of
    // "listen=".
    if (colon == std::string::npos) return out;
    const std::string key = "listen=";
    if (rest.rfind(key, 0) != 0 || !ParseListenAt(rest.substr(key.size()), out, error)) {
      if (error.empty()) error = "modem: takes nothing or listen=PORT or listen=ADDR:PORT";
      return std::nullopt;
    }
    return out;
  }
  error = "unknown line type '" + type + "'";
  return std::nullopt;
}

}  // namespace host
