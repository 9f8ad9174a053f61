/*
 * Makes a terminal's replies readable and takes them apart. The two parsers drop one closing CR
 * and pass the text through Visible, so what they return is printable ASCII; the check sum is
 * taken over the raw bytes.
 */
#include "hostsim/query_reply.h"

#include <cstdint>
#include <cstdio>

namespace hostsim {

std::string Visible(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == '\r') {
      out += "<CR>";
    } else if (b == '\n') {
      out += "<LF>";
    } else if (b == 27) {
      out += "<ESC>";
    } else if (b < 32) {
      out += "<^";
      // Byte 7 becomes 'G' and shows as <^G>.
      out.push_back(static_cast<char>(b + 64));
      out += ">";
    } else if (b >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      out += hex;
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

IdReply ParseIdReply(const std::string& reply) {
  std::string text = reply;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::size_t digits = text.size();
  while (digits > 0 && IsDigit(text[digits - 1])) --digits;
  IdReply result;
  result.id = Visible(text);
  // Try the longest sum first: "...AB12" + "3190" before "...AB123" + "190".
  for (std::size_t split = digits; split < text.size(); ++split) {
    const std::string sum = text.substr(split);
    // A 16-bit sum is at most 65535, five digits; the limit also keeps std::stoul from
    // overflowing.
    if (sum.size() > 5) continue;
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < split; ++i) total += static_cast<std::uint8_t>(text[i]);
    // "AB131" splits into "AB" and "131", and 65 + 66 = 131 matches.
    if (std::stoul(sum) == (total & 0xFFFF)) {
      result.id = Visible(text.substr(0, split));
      result.sum = sum;
      result.sum_matches = true;
      return result;
    }
  }
  return result;
}

std::vector<std::string> SplitFields(const std::string& reply) {
  std::string text = reply;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // Starting with one field keeps empty ones: "1;;3" gives "1", "" and "3".
  std::vector<std::string> fields(1);
  for (const char c : text) {
    if (c == ';')
      fields.emplace_back();
    else
      fields.back() += Visible(std::string(1, c));
  }
  return fields;
}

}  // namespace hostsim
