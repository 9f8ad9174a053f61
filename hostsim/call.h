// One caller's connection as the session's pages use it: text out, typed
// lines in (echoed, hidden or silent), the idle time-out and hanging up.
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hostsim/host_io.h"
#include "hostsim/service.h"

namespace hostsim {

// The service's own screen codes.
inline constexpr std::string_view kCsi = "\x1b[";
inline constexpr std::string_view kNormal = "\x1b[0m";
// Home first: ESC [ 2 J on this service's terminals erases from the cursor
// down only.
inline constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

// Assembles a typed line from single bytes: BS and DEL rub out, CR or LF
// ends the line (the LF of a CR LF pair, and NUL after CR, are dropped),
// other control bytes and bytes above 126 are ignored.
class LineCollector {
 public:
  enum class Echo {
    kOn,      // every accepted character goes back
    kHidden,  // only the end of the line goes back (passwords)
    kSilent,  // nothing goes back
    // Nothing goes back, and a terminal that can be asked to (a telnet
    // client) shows and edits the line itself until Enter sends it.
    kByCaller,
  };
  explicit LineCollector(std::size_t max_length = 78) : max_(max_length) {}
  // Takes one byte; appends to `echo` what the host sends back for it.
  // True when it ended the line, which is then in `line()`.
  bool Take(std::uint8_t b, Echo mode, std::string& echo);
  const std::string& line() const { return line_; }
  void set_max_length(std::size_t max) { max_ = max; }
  // The finished line, taken; the collector starts afresh.
  std::string TakeLine();

 private:
  std::string line_;
  std::size_t max_;
  bool after_cr_ = false;
};

// Who is logged on to a call: a member of the service, or the guest.
struct Account {
  std::int64_t member = 0;  // the member's number in the store; 0 for the guest
  std::string id;           // what he logged on with: "70001,10", "GUEST"
  std::string name;         // what others see of him
  bool guest() const { return member == 0; }
};

class Call {
 public:
  using Echo = LineCollector::Echo;
  enum class Input {
    kLine,
    kTimeout,
    kEnded,
    kNotice,  // the call was told something (caller().TakeNotices())
  };
  // What ends a wait for the caller's line besides the line itself.
  enum class Wake { kInput, kInputOrNotice };

  // A call admitted to a shared service.
  Call(HostIo& io, int idle_timeout_ms, Caller& caller);
  // A call on a service of its own (a page run on its own, say).
  Call(HostIo& io, int idle_timeout_ms);
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  HostIo& io() { return io_; }
  Caller& caller() { return *caller_; }
  Service& service() { return caller_->service(); }
  // The call as the service's log names it: "call 3".
  std::string LogName() const { return "call " + std::to_string(caller_->number()); }
  void Print(std::string_view text);
  void ClearScreen() {
    io_.Write(kClearScreen);
    prompt_.clear();
  }

  // Waits at most `wait_ms` for the caller to finish a line (a partial line
  // is kept for the next call).  kEnded when the call is over: the caller
  // hung up or sat idle too long (then the host has said so and hung up).
  // With Wake::kInputOrNotice, kNotice as soon as the call is told
  // something (Caller::Tell); being told is no activity of the caller's.
  Input ReadLineFor(int wait_ms, Echo echo, std::string& line, std::size_t max_length = 78,
                    Wake wake = Wake::kInput);
  // A whole line; nullopt when the call is over.  What the call is told
  // meanwhile (mail that came, say) is shown at once on lines of its own,
  // and then the prompt again with what was typed of the line so far; a
  // silent read (the caller's screen may not show text just then) shows
  // nothing and leaves it for later.
  std::optional<std::string> ReadLine(Echo echo = Echo::kOn, std::size_t max_length = 78);
  // "Press Enter" and wait for it; false when the call is over.
  bool Pause();
  // Bytes the caller sent that nobody asked for yet, dropped.
  void DiscardInput();

  // Counts as the caller's activity for the idle time-out (after a long
  // transfer, say).
  void NoteActivity() { last_input_ms_ = io_.NowMs(); }

  // Says `farewell` and drops the carrier; `why` is for the call log.
  void HangUp(std::string_view farewell, std::string_view why = "hung up on by the service");
  bool ended() const { return ended_; }
  // How the call ended, for the call log ("the caller hung up", ...).
  const std::string& how_ended() const { return how_ended_; }
  // Nobody until the log-on has succeeded.
  const Account& account() const { return account_; }
  void set_account(Account account) { account_ = std::move(account); }
  // What the guest has read in the forums, board by board, for this call
  // only (a member's marks are kept in the store).
  std::map<std::int64_t, std::int64_t>& guest_marks() { return guest_marks_; }
  // Milliseconds since the call began.
  std::uint64_t ConnectMs() { return io_.NowMs() - started_ms_; }

 private:
  void CallerGone();
  void ShowNotices(Echo echo);

  HostIo& io_;
  // A call on a service of its own owns both (the caller goes first).
  std::unique_ptr<Service> own_service_;
  std::unique_ptr<Caller> own_caller_;
  Caller* caller_;
  int idle_timeout_ms_;
  LineCollector collector_;
  static constexpr std::size_t kMaxPrompt = 160;
  // What was printed since the last line end: the prompt a read waits at.
  std::string prompt_;
  std::uint64_t started_ms_;
  std::uint64_t last_input_ms_;
  bool ended_ = false;
  std::string how_ended_;
  Account account_;
  std::map<std::int64_t, std::int64_t> guest_marks_;
};

// "h:mm:ss".
std::string FormatDuration(std::uint64_t ms);
// "12-Mar-2024 14:05", in UTC, from seconds since 1970.
std::string FormatTime(std::int64_t unix_seconds);
// "12-Mar-2024".
std::string FormatDate(std::int64_t unix_seconds);
std::string UpperCase(std::string text);
// Without the blanks at either end.
std::string Trimmed(const std::string& text);

}  // namespace hostsim
