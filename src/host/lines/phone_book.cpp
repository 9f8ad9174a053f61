/*
 * Turns phone book text into named dial addresses and looks them up by name. Load reads the whole
 * file and hands it to Parse, which cuts each line into fields and passes the second to
 * ParseDialAddress. Reasons for failure travel back up as text, gaining the line number in Parse
 * and the path in Load. Find returns a pointer into entries_, so it must not be kept across a
 * later Parse or Load.
 */
#include "host/lines/phone_book.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host {
namespace {

constexpr std::size_t kMaxName = 32;

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
  // hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ParsePortNumber(std::string_view text, std::uint16_t& port) {
  // Five digits keep the sum at 99999 or less, so it cannot overflow before the range check.
  // Leading zeros count towards the five: "00023" gives 23, "000023" is refused.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

bool HostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// Carriage return counts as blank, so files with CRLF line ends parse like the others; Load reads
// in binary and leaves those bytes in.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::optional<DialAddress> ParseDialAddress(std::string_view text, std::string& error) {
  DialAddress out;
  std::string_view host = text;
  std::string_view port;
  // In "[::1]:2323" the bracket closes at index 4, so the host is the three characters "::1" and
  // the rest is ":2323". The brackets keep the colons of the address apart from the one before the
  // port.
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      error = "'" + std::string(text) + "' has no closing ']'";
      return std::nullopt;
    }
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        error = "'" + std::string(text) + "' is not HOST:PORT";
        return std::nullopt;
      }
      port = rest.substr(1);
      if (port.empty()) {
        error = "'" + std::string(text) + "' has no port after the colon";
        return std::nullopt;
      }
    }
    for (char c : host)
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
        error = "'" + std::string(host) + "' is not an IPv6 address";
        return std::nullopt;
      }
  } else {
    // The first colon splits the text, so an IPv6 address without brackets fails: "fe80::1" gives
    // host "fe80" and port ":1", which is then refused as a port number.
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
      host = text.substr(0, colon);
      port = text.substr(colon + 1);
      if (port.empty()) {
        error = "'" + std::string(text) + "' has no port after the colon";
        return std::nullopt;
      }
    }
    for (char c : host)
      if (!HostCharacter(c)) {
        error = "'" + std::string(host) + "' is not a host name or address";
        return std::nullopt;
      }
  }
  // Catches the empty text, "[]" and ":23", which pass the character loops because there is no
  // character to refuse.
  if (host.empty()) {
    error = "no host in '" + std::string(text) + "'";
    return std::nullopt;
  }
  // With no port in the text, out.port keeps its default of 23.
  if (!port.empty() && !ParsePortNumber(port, out.port)) {
    error = "bad port number '" + std::string(port) + "'";
    return std::nullopt;
  }
  out.host = std::string(host);
  return out;
}

std::string FormatDialAddress(const DialAddress& address) {
  const bool v6 = address.host.find(':') != std::string::npos;
  return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

bool PhoneBook::Parse(std::string_view text, std::string& error) {
  // Cleared before anything is read, so that a failure on any line leaves the book empty and not
  // holding the previous entries.
  entries_.clear();
  std::vector<Entry> entries;
  int line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    const auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line_number) + ": " + why;
      return false;
    };
    // The fields: a name, an address, and perhaps a comment.
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    // A # opens a comment only where a field would begin. Inside a field it is an ordinary
    // character, so "demo host#1" yields the address "host#1", which ParseDialAddress then
    // refuses.
    while (i < line.size()) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (i >= line.size() || line[i] == '#') break;
      const std::size_t from = i;
      while (i < line.size() && !IsBlank(line[i])) ++i;
      fields.push_back(line.substr(from, i - from));
    }
    if (fields.empty()) continue;
    if (fields.size() == 1) return fail("'" + std::string(fields[0]) + "' has no address");
    if (fields.size() > 2)
      return fail("more than a name and an address (a comment starts with #)");
    if (fields[0].size() > kMaxName)
      return fail("the name '" + std::string(fields[0]) + "' is longer than " +
                  std::to_string(kMaxName) + " characters");
    std::string why;
    const auto address = ParseDialAddress(fields[1], why);
    if (!address) return fail(why);
    // Names are compared without case, as Find does. Find stops at the first match, so a second
    // "Demo" after "demo" could never be reached.
    for (const Entry& e : entries)
      if (Lower(e.name) == Lower(fields[0]))
        return fail("'" + std::string(fields[0]) + "' is in the book twice");
    entries.push_back({std::string(fields[0]), *address});
  }
  entries_ = std::move(entries);
  return true;
}

bool PhoneBook::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A file that cannot be opened returns before Parse runs, so the entries loaded earlier stay
    // in place; a file that fails to parse empties the book.
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  if (!Parse(text.str(), why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

const PhoneBook::Entry* PhoneBook::Find(std::string_view name) const {
  const std::string wanted = Lower(name);
  for (const Entry& e : entries_)
    if (Lower(e.name) == wanted) return &e;
  return nullptr;
}

}  // namespace host
