// A scripted caller for the host simulator's session: the session runs
// in-process as a peer on a simulated world, the test plays the terminal
// on the other end of the loopback line, on simulated time.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>

#include "hostsim/call.h"
#include "hostsim/service.h"
#include "hostsim/session.h"
#include "hostsim/sim_host_io.h"
#include "pc/sim/loopback_line.h"
#include "pc/sim/sim_world.h"

namespace hostsim::test {

inline constexpr pc::Nanos kPatience = 60 * pc::kSecond;
inline constexpr pc::Nanos kMinute = 60 * pc::kSecond;

// The session (or one of its pages) on a simulated world and the caller's
// end of the line; a test may make several of these in a row.
class SessionRig {
 public:
  virtual ~SessionRig() { world_.Shutdown(); }

  void Start() {
    world_.AddPeer("host", [this](pc::SimPeer& peer) {
      SimHostIo io(peer, line_);
      ServiceSettings settings;
      settings.log = [this](const std::string& line) {
        std::lock_guard lock(log_mu_);
        log_ += line + "\n";
      };
      Service service(settings);
      const auto caller = service.Admit("this line");
      RunSession(io, options_, *caller);
      ended_ = true;
    });
  }
  // The service's log of the call so far, a line each.
  std::string log() const {
    std::lock_guard lock(log_mu_);
    return log_;
  }
  // One page on its own, as if chosen from the menu.
  void StartPage(void (*page)(Call&, const SessionOptions&)) {
    world_.AddPeer("host", [this, page](pc::SimPeer& peer) {
      SimHostIo io(peer, line_);
      Call call(io, options_.idle_timeout_ms);
      page(call, options_);
      ended_ = true;
    });
  }

  // The caller types.
  void Send(std::string_view bytes) {
    for (char c : bytes) line_.Write(static_cast<std::uint8_t>(c));
  }

  // Everything the host has sent so far.
  const std::string& Output() {
    while (line_.Readable()) output_.push_back(static_cast<char>(line_.Read()));
    return output_;
  }

  // Runs until `text` arrives after what earlier Expects matched; returns
  // what came from there up to and including it.
  ::testing::AssertionResult Expect(std::string_view text, pc::Nanos limit = kPatience) {
    std::size_t at = std::string::npos;
    world_.RunUntil([&] { return (at = Output().find(text, mark_)) != std::string::npos; }, limit);
    if (at == std::string::npos)
      return ::testing::AssertionFailure()
             << "never came: \"" << text << "\"; after the mark came: \"" << Output().substr(mark_)
             << "\"";
    last_ = Output().substr(mark_, at + text.size() - mark_);
    mark_ = at + text.size();
    return ::testing::AssertionSuccess();
  }
  // What the last successful Expect covered.
  const std::string& last() const { return last_; }
  // What arrived after the last match.
  std::string Rest() { return Output().substr(mark_); }

  void RunFor(pc::Nanos d) { world_.RunFor(d); }
  bool Carrier() { return line_.Inputs().dcd; }
  bool RunUntilEnded(pc::Nanos limit = kPatience) {
    return world_.RunUntil([this] { return ended_; }, limit);
  }

  // From the first Enter to the main menu.
  void LogOn() {
    Start();
    ASSERT_TRUE(Expect("Press Enter"));
    Send("\r");
    ASSERT_TRUE(Expect("User ID: "));
    Send(options_.user_id + "\r");
    ASSERT_TRUE(Expect("Password: "));
    Send(options_.password + "\r");
    ASSERT_TRUE(Expect("Enter choice !"));
  }
  void Choose(std::string_view choice) {
    Send(choice);
    Send("\r");
  }

  SessionOptions options_;
  mutable std::mutex log_mu_;  // the service's log is written from the host's thread
  std::string log_;
  pc::LoopbackLine line_;
  pc::SimWorld world_;  // after what its peer uses: it goes first
  bool ended_ = false;

 private:
  std::string output_;
  std::size_t mark_ = 0;
  std::string last_;
};

class SessionTest : public ::testing::Test, public SessionRig {};

}  // namespace hostsim::test
