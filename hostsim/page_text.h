// Text the forum, mail and library pages share: long texts entered line by
// line as the service's editors took them and shown a screenful at a time,
// bylines, and the numbered choices of a list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "hostsim/call.h"
#include "hostsim/store/store.h"

namespace hostsim {

// The most lines one text may have.
inline constexpr std::size_t kMaxTextLines = 200;

// Asks for a text line by line, each up to 78 characters, until a line that
// holds only /s (sends it) or /a (abandons it).  The lines joined with LF;
// nullopt when it was abandoned, came out empty, or the call ended (the
// caller has been told which, unless the call ended).
std::optional<std::string> EnterText(Call& call);

// Prints lines, and after each screenful asks whether to go on.
class Pager {
 public:
  explicit Pager(Call& call) : call_(call) {}
  // One line (without its CR LF).  False once the caller chose to stop, or
  // the call ended: print nothing more then.
  bool Line(const std::string& text);
  // Every line of a text whose lines end with LF.
  bool Text(const std::string& text);
  // The caller answered a prompt of the page's own: a new screenful starts.
  void Restart() { rows_ = 0; }

 private:
  static constexpr int kRows = 21;
  Call& call_;
  int rows_ = 0;
  bool stopped_ = false;
};

// `text` cut or filled with blanks to `width`.
std::string Padded(std::string text, std::size_t width);
// "3" as "  3": right-aligned in `width`.
std::string RightAligned(std::string text, std::size_t width);
// "Ada Lovelace (70001,10)"; the name alone when there is no ID.
std::string Byline(const store::Author& author);
// The caller as the author of what he writes.
store::Author AuthorOf(const Call& call);
// "Re: " and the subject, unless it has one; no longer than a subject may be.
std::string ReplySubject(const std::string& subject);
// The choice of one of `count` numbered lines ("1" to count); 0 for
// anything else.
std::size_t ListChoice(const std::string& choice, std::size_t count);

}  // namespace hostsim
