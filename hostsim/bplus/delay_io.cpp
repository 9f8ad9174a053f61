/*
 * Delays traffic by holding bytes in two queues, each byte stamped with the time it is due. Write
 * only queues; ReadByte, Sleep and Flush run Pump, which releases due output and collects input,
 * so held bytes move only during those calls. One fixed delay keeps both queues in due order, and
 * looking at the front is enough.
 */
#include "hostsim/bplus/delay_io.h"

#include <algorithm>

namespace hostsim::bplus {

void DelayedHostIo::Write(std::string_view bytes) {
  const std::uint64_t due = inner_.NowMs() + static_cast<std::uint64_t>(delay_ms_);
  for (char c : bytes) out_.push_back({due, static_cast<std::uint8_t>(c)});
}

void DelayedHostIo::Pump(std::uint64_t until, bool stop_on_input) {
  for (;;) {
    const std::uint64_t now = inner_.NowMs();
    std::string ready;
    while (!out_.empty() && out_.front().due <= now) {
      ready.push_back(static_cast<char>(out_.front().byte));
      out_.pop_front();
    }
    // After a hang-up the due bytes are still taken off the queue, but they are thrown away.
    if (!ready.empty() && !hung_up_) inner_.Write(ready);
    if (stop_on_input && !in_.empty() && in_.front().due <= now) return;
    if (hung_up_) {
      // Nothing comes in any more; only time passes.
      if (now < until) inner_.Sleep(static_cast<int>(until - now));
      return;
    }
    if (now >= until) return;
    // The wait ends at the next moment something falls due, or a held byte would leave late.
    std::uint64_t next = until;
    if (!out_.empty()) next = std::min(next, out_.front().due);
    if (stop_on_input && !in_.empty()) next = std::min(next, in_.front().due);
    const int b = inner_.ReadByte(static_cast<int>(next - now));
    if (b >= 0)
      in_.push_back({inner_.NowMs() + static_cast<std::uint64_t>(delay_ms_),
                     static_cast<std::uint8_t>(b)});
    else if (b == kHangup)
      hung_up_ = true;
  }
}

int DelayedHostIo::ReadByte(int timeout_ms) {
  const std::uint64_t deadline = inner_.NowMs() + static_cast<std::uint64_t>(timeout_ms);
  for (;;) {
    Pump(deadline, true);
    const std::uint64_t now = inner_.NowMs();
    if (!in_.empty() && in_.front().due <= now) {
      const int b = in_.front().byte;
      in_.pop_front();
      return b;
    }
    // Bytes received before the hang-up are handed out first, each at its due time.
    if (hung_up_ && in_.empty()) return kHangup;
    if (now >= deadline) return kTimeout;
  }
}

void DelayedHostIo::Sleep(int ms) {
  Pump(inner_.NowMs() + static_cast<std::uint64_t>(ms), false);
}

void DelayedHostIo::Flush() {
  // The last byte queued has the latest due time, so pumping until then empties the queue.
  if (!out_.empty()) Pump(out_.back().due, false);
}

}  // namespace hostsim::bplus
