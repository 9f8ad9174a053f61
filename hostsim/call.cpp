#include "hostsim/call.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>
#include <vector>

namespace hostsim {

bool LineCollector::Take(std::uint8_t b, Echo mode, std::string& echo) {
  const bool after_cr = after_cr_;
  after_cr_ = false;
  if (b == '\r' || (b == '\n' && !after_cr)) {
    after_cr_ = b == '\r';
    if (mode == Echo::kOn || mode == Echo::kHidden) echo += "\r\n";
    return true;
  }
  if (b == '\n' || (b == 0 && after_cr)) return false;  // the rest of CR LF or CR NUL
  if (b == 8 || b == 127) {
    if (!line_.empty()) {
      line_.pop_back();
      if (mode == Echo::kOn) echo += "\b \b";
    }
    return false;
  }
  if (b < 32 || b > 126 || line_.size() >= max_) return false;
  line_.push_back(static_cast<char>(b));
  if (mode == Echo::kOn) echo.push_back(static_cast<char>(b));
  return false;
}

std::string LineCollector::TakeLine() {
  std::string line = std::move(line_);
  line_.clear();
  return line;
}

Call::Call(HostIo& io, int idle_timeout_ms, Caller& caller)
    : io_(io),
      caller_(&caller),
      idle_timeout_ms_(std::max(idle_timeout_ms, 1)),
      started_ms_(io.NowMs()),
      last_input_ms_(started_ms_) {
  caller_->Attach(&io_);
}

Call::Call(HostIo& io, int idle_timeout_ms)
    : io_(io),
      own_service_(std::make_unique<Service>()),
      own_caller_(own_service_->Admit("this line")),
      caller_(own_caller_.get()),
      idle_timeout_ms_(std::max(idle_timeout_ms, 1)),
      started_ms_(io.NowMs()),
      last_input_ms_(started_ms_) {
  caller_->Attach(&io_);
}

Call::~Call() { caller_->Attach(nullptr); }

Call::Input Call::ReadLineFor(int wait_ms, Echo echo, std::string& line, std::size_t max_length,
                              Wake wake) {
  if (ended_) return Input::kEnded;
  collector_.set_max_length(max_length);
  io_.SetTyping(echo == Echo::kByCaller ? HostIo::Typing::kCallerEdits
                                        : HostIo::Typing::kHostEchoes);
  const std::uint64_t deadline = io_.NowMs() + static_cast<std::uint64_t>(std::max(wait_ms, 0));
  for (;;) {
    const std::uint64_t now = io_.NowMs();
    const std::uint64_t idle_at = last_input_ms_ + static_cast<std::uint64_t>(idle_timeout_ms_);
    if (now >= idle_at) {
      HangUp("\r\nNo input for a long time: the call is ended.\r\n", "idle too long");
      return Input::kEnded;
    }
    if (now >= deadline) return Input::kTimeout;
    const int left = static_cast<int>(std::min(deadline, idle_at) - now);
    const int b = wake == Wake::kInputOrNotice ? io_.ReadByteOrNotice(left) : io_.ReadByte(left);
    if (b == kTimeout) continue;
    if (b == kNotice) return Input::kNotice;
    if (b == kHangup) {
      CallerGone();
      return Input::kEnded;
    }
    last_input_ms_ = io_.NowMs();
    std::string back;
    // A terminal that shows the caller's typing itself gets none of it back
    // (a telnet client may say so at any byte).
    const bool done = collector_.Take(static_cast<std::uint8_t>(b),
                                      io_.HostEchoes() ? echo : Echo::kSilent, back);
    if (!back.empty()) io_.Write(back);
    if (done) {
      // The line's end has moved the caller's cursor on.
      prompt_.clear();
      line = collector_.TakeLine();
      return Input::kLine;
    }
  }
}

void Call::Print(std::string_view text) {
  io_.Write(text);
  const auto end = text.find_last_of('\n');
  if (end != std::string_view::npos) {
    prompt_.assign(text.substr(end + 1));
  } else {
    prompt_.append(text);
  }
  // A screen's worth of text without a line end is no prompt to repeat.
  if (prompt_.size() > kMaxPrompt) prompt_.clear();
}

std::optional<std::string> Call::ReadLine(Echo echo, std::size_t max_length) {
  const Wake wake = echo == Echo::kOn || echo == Echo::kHidden ? Wake::kInputOrNotice : Wake::kInput;
  std::string line;
  for (;;) {
    switch (ReadLineFor(idle_timeout_ms_, echo, line, max_length, wake)) {
      case Input::kLine:
        return line;
      case Input::kEnded:
        return std::nullopt;
      case Input::kNotice:
        ShowNotices(echo);
        break;
      case Input::kTimeout:
        break;
    }
  }
}

void Call::ShowNotices(Echo echo) {
  // A wake may come for lines already taken (what was said as the caller
  // left the conference is dropped there): then there is nothing to show,
  // and the prompt stays as it is.
  const std::vector<std::string> notices = caller_->TakeNotices();
  if (notices.empty()) return;
  std::string text = "\r\n";
  for (const std::string& n : notices) text += n + "\r\n";
  const std::string prompt = prompt_;
  Print(text);
  io_.Write(prompt + (echo == Echo::kOn && io_.HostEchoes() ? collector_.line() : ""));
  prompt_ = prompt;
}

bool Call::Pause() {
  Print("Press Enter for the menu !");
  return ReadLine(Echo::kHidden).has_value();
}

void Call::DiscardInput() {
  while (!ended_) {
    const int b = io_.ReadByte(0);
    if (b == kTimeout) return;
    if (b == kHangup) CallerGone();
  }
}

void Call::CallerGone() {
  if (!ended_) how_ended_ = service().closing() ? "the service closed" : "the caller hung up";
  ended_ = true;
}

void Call::HangUp(std::string_view farewell, std::string_view why) {
  if (ended_) return;
  how_ended_ = why;
  // The farewell is the last the caller gets: what others say from now on
  // waits, and goes with the call.
  caller_->LetToldLinesThrough(false);
  io_.Write(farewell);
  // Let the last words leave before the carrier drops.
  io_.Sleep(200);
  io_.Hangup();
  ended_ = true;
}

// Hours are neither padded nor wrapped: 3725999 ms is cut to 3725 s and gives 1:02:05.
std::string FormatDuration(std::uint64_t ms) {
  const std::uint64_t s = ms / 1000;
  auto two = [](std::uint64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return std::to_string(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60);
}

std::string FormatTime(std::int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%d-%b-%Y %H:%M", &tm);
  return text;
}

std::string FormatDate(std::int64_t unix_seconds) { return FormatTime(unix_seconds).substr(0, 11); }

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace hostsim
