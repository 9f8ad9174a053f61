// Reading the terminal's answers to the host's queries.
#pragma once

#include <string>
#include <vector>

namespace hostsim {

// The bytes as a caller can read them: printable characters as they are,
// CR, LF and ESC by name, other control bytes as <^X>, bytes from 127 up
// in hexadecimal, <7F>.
std::string Visible(const std::string& bytes);

// The identification answer: the identification text, then the decimal
// sum of its byte values (16 bits), then CR.
struct IdReply {
  std::string id;
  std::string sum;
  bool sum_matches = false;
};
// The text may itself end in digits: every split of the final run of
// digits is tried, and the one whose sum matches is taken.
IdReply ParseIdReply(const std::string& reply);

// The picture-capability answer split at ';' (without its CR), printable.
std::vector<std::string> SplitFields(const std::string& reply);

}  // namespace hostsim
