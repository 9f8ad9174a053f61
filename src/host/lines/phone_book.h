// The modem's phone book: names the user dials (`ATDS=name`, or the name
// alone after ATD) and where each one goes.  A text file, one entry a line:
//
//   # comment lines and blank lines are skipped
//   demo      127.0.0.1:2323
//   bbs       bbs.example.org       port 23 when none is given
//   5551234   [::1]:2323            names may be numbers too
//
// A name has no blanks; names are matched without regard to case.  A `#`
// after the address starts a comment too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct DialAddress {
  std::string host;
  std::uint16_t port = 23;

  bool operator==(const DialAddress&) const = default;
};

// "host", "host:port", "[v6]" or "[v6]:port"; the port is 23 unless given.
// Nothing, with the reason in `error`, for anything else.
std::optional<DialAddress> ParseDialAddress(std::string_view text, std::string& error);

// "host:port", an IPv6 address in brackets.
std::string FormatDialAddress(const DialAddress& address);

class PhoneBook {
 public:
  struct Entry {
    std::string name;
    DialAddress address;
  };

  // Reads the book's text; false with "line N: ..." in `error` at the
  // first line it cannot take (the book is then left empty).
  bool Parse(std::string_view text, std::string& error);
  // Reads the file; false with the reason when it cannot be read or parsed.
  bool Load(const std::string& path, std::string& error);

  const Entry* Find(std::string_view name) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace host
