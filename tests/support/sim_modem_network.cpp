/*
 * Plays the telephone network for the modem without sockets or threads. Dialling or answering
 * makes a SimCall for the modem and a Link shared with the test, joined by a loopback line.
 * Nothing happens on a timer: a call moves on when its state() is asked, and waiting callers move
 * on when Poll runs. Links stay listed after their calls end, so a test can still inspect them.
 */
#include "sim_modem_network.h"

#include <algorithm>

namespace vanto::test {

namespace {

class SimCall final : public host::ModemCall {
 public:
  using Link = SimModemNetwork::Link;
  using Answer = SimModemNetwork::Host::Answer;

  SimCall(const pc::Clock& clock, std::shared_ptr<Link> link, Answer answer, pc::Nanos at)
      : clock_(clock), link_(std::move(link)), answer_(answer), at_(at) {}
  // The link is shared and outlives the call, so the test can still see the dropped lines and the
  // ended flag.
  ~SimCall() override {
    // The far end sees the hang-up as the caller's DTR dropping.
    link_->line.SetOutputs(false, false);
    link_->ended = true;
  }

  State state() override {
    // Before at_ the call stays connecting. From then on the first query settles the answer, so a
    // later query cannot raise the line's outputs or set connected a second time.
    if (state_ == State::kConnecting && clock_.Now() >= at_) {
      switch (answer_) {
        case Answer::kAnswer:
          state_ = State::kConnected;
          link_->line.SetOutputs(true, true);
          link_->connected = true;
          break;
        case Answer::kBusy:
          state_ = State::kBusy;
          reason_ = "Connection refused";
          break;
        case Answer::kUnreachable:
          state_ = State::kFailed;
          reason_ = "No route to host";
          break;
        case Answer::kNever:
          break;
      }
    }
    // Checked right after connecting, in the same query: if the far end has already dropped its
    // carrier, the call goes from connecting to ended without ever reporting connected.
    if (state_ == State::kConnected && !link_->line.Inputs().dcd) {
      state_ = State::kEnded;
      link_->ended = true;
    }
    return state_;
  }
  std::string reason() const override { return reason_; }
  std::string Describe() const override { return link_->address; }
  bool Readable() override { return link_->line.Readable(); }
  std::uint8_t Read() override { return link_->line.Read(); }
  void Write(std::uint8_t byte) override {
    // Bytes written before the connection or after its end are dropped. The test is on the state
    // found by the last state() query.
    if (state_ == State::kConnected) link_->line.Write(byte);
  }

 private:
  const pc::Clock& clock_;
  std::shared_ptr<Link> link_;
  const Answer answer_;
  const pc::Nanos at_;
  State state_ = State::kConnecting;
  std::string reason_;
};

}  // namespace

std::shared_ptr<SimModemNetwork::Link> SimModemNetwork::Ring(const std::string& caller) {
  auto link = std::make_shared<Link>();
  link->address = caller;
  callers_.push_back(link);
  return link;
}

std::shared_ptr<SimModemNetwork::Link> SimModemNetwork::NextConnected(
    const std::string& address) const {
  for (const auto& link : links_) {
    if (link->address != address || !link->connected) continue;
    // Compared by link, not by address, so a second call to the same host is still found after the
    // first is taken.
    if (std::find(taken_.begin(), taken_.end(), link) != taken_.end()) continue;
    return link;
  }
  return nullptr;
}

std::unique_ptr<host::ModemCall> SimModemNetwork::Dial(const std::string& host,
                                                       std::uint16_t port, int timeout_ms) {
  auto link = std::make_shared<Link>();
  link->address = host + ":" + std::to_string(port);
  // Listed before the outcome is known, so busy and unreachable calls appear in links() too.
  links_.push_back(link);
  const auto it = hosts_.find(link->address);
  // An unknown address gets a delay of 0, so its very first state() query reports the failure.
  const Host how = it == hosts_.end() ? Host{Host::Answer::kUnreachable, 0} : it->second;
  // A host that never answers gives up when the caller's network does.
  const pc::Nanos at = how.answer == Host::Answer::kNever
                           ? clock_.Now() + static_cast<pc::Nanos>(timeout_ms) * pc::kMillisecond +
                                 pc::kSecond
                           : clock_.Now() + how.after;
  return std::make_unique<SimCall>(clock_, link, how.answer, at);
}

// The ringing caller is settled before the queue, which frees the place for the next one. With A
// and B queued and the modem free, A rings and B is turned away. Callers who gave up themselves
// are not counted.
void SimModemNetwork::Poll(bool busy) {
  if (ringing_ && (ringing_->caller_gone || busy)) {
    if (!ringing_->caller_gone) ++turned_away_;
    ringing_->ended = true;
    ringing_ = nullptr;
  }
  while (!callers_.empty()) {
    auto caller = callers_.front();
    callers_.erase(callers_.begin());
    if (caller->caller_gone) continue;
    if (busy || ringing_) {
      caller->ended = true;
      ++turned_away_;
      continue;
    }
    ringing_ = caller;
  }
}

// The test may set caller_gone between two polls, so the flag is checked here as well.
bool SimModemNetwork::Ringing() { return ringing_ != nullptr && !ringing_->caller_gone; }

std::unique_ptr<host::ModemCall> SimModemNetwork::Answer() {
  if (!Ringing()) return nullptr;
  auto link = std::move(ringing_);
  ringing_ = nullptr;
  links_.push_back(link);
  // The time is already due, but the link's connected flag is set only at the first state() query.
  return std::make_unique<SimCall>(clock_, link, Host::Answer::kAnswer, clock_.Now());
}

}  // namespace vanto::test
