/*
 * Helpers the pages share for taking in and showing text on a call. EnterText collects lines and
 * joins them with '\n', and Pager::Text splits at the same character to show them screen by
 * screen. The rest format list columns, authors and reply subjects, and read a number chosen from
 * a list.
 */
#include "hostsim/page_text.h"

#include <vector>

namespace hostsim {

std::optional<std::string> EnterText(Call& call) {
  call.Print(
      "Type your text line by line.  A line with only /s sends it, one with only\r\n"
      "/a abandons it.\r\n");
  std::vector<std::string> lines;
  for (;;) {
    // When the text is full no line number is shown, but lines are still read so that /s and /a
    // keep working.
    if (lines.size() < kMaxTextLines) {
      call.Print(RightAligned(std::to_string(lines.size() + 1), 3) + ": ");
    }
    const auto line = call.ReadLine();
    if (!line) return std::nullopt;
    const std::string command = Trimmed(*line);
    if (command == "/s" || command == "/S") break;
    if (command == "/a" || command == "/A") {
      call.Print("Abandoned: nothing was sent.\r\n");
      return std::nullopt;
    }
    if (lines.size() >= kMaxTextLines) {
      call.Print("That is as long as a text can be: /s sends it, /a abandons it.\r\n");
      continue;
    }
    lines.push_back(*line);
  }
  // Blank lines at the end say nothing.
  while (!lines.empty() && Trimmed(lines.back()).empty()) lines.pop_back();
  if (lines.empty()) {
    call.Print("The text is empty: nothing was sent.\r\n");
    return std::nullopt;
  }
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

bool Pager::Line(const std::string& text) {
  // Once the caller has stopped, later lines are dropped, so pages may go on calling without
  // testing the result.
  if (stopped_ || call_.ended()) return false;
  const int rows = 1 + (text.empty() ? 0 : static_cast<int>((text.size() - 1) / 80));
  if (rows_ + rows > kRows) {
    call_.Print("More: Enter goes on, S stops !");
    const auto answer = call_.ReadLine();
    if (!answer || UpperCase(Trimmed(*answer)) == "S") {
      stopped_ = true;
      return false;
    }
    rows_ = 0;
  }
  call_.Print(text + "\r\n");
  rows_ += rows;
  return true;
}

bool Pager::Text(const std::string& text) {
  std::size_t at = 0;
  for (;;) {
    const auto end = text.find('\n', at);
    if (!Line(text.substr(at, end == std::string::npos ? std::string::npos : end - at)))
      return false;
    if (end == std::string::npos) return true;
    at = end + 1;
  }
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

// Unlike Padded, this never cuts: 1234 in a width of 3 stays whole.
std::string RightAligned(std::string text, std::size_t width) {
  text.insert(0, text.size() < width ? width - text.size() : 0, ' ');
  return text;
}

std::string Byline(const store::Author& a) {
  return a.id.empty() || a.id == a.name ? a.name : a.name + " (" + a.id + ")";
}

store::Author AuthorOf(const Call& call) {
  const Account& a = call.account();
  return {a.member, a.name, a.id};
}

// A second reply adds no second "Re: ". The cut keeps the result within the length limit for
// subjects.
std::string ReplySubject(const std::string& subject) {
  std::string s = subject.rfind("Re: ", 0) == 0 ? subject : "Re: " + subject;
  if (s.size() > store::kMaxSubjectLength) s.resize(store::kMaxSubjectLength);
  return s;
}

std::size_t ListChoice(const std::string& choice, std::size_t count) {
  // At most six digits pass, so std::stoul cannot overflow. With 5 entries "05" gives 5, while "0"
  // and "6" give 0, no choice.
  if (choice.empty() || choice.size() > 6 ||
      choice.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const std::size_t n = std::stoul(choice);
  return n <= count ? n : 0;
}

}  // namespace hostsim
