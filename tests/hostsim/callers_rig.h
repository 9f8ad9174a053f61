// Several callers on one service, in-process: each call's session is a peer
// on the same simulated world with a loopback line of its own, and the test
// plays every caller's terminal, on simulated time.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "hostsim/service.h"
#include "hostsim/session.h"
#include "hostsim/sim_host_io.h"
#include "pc/sim/loopback_line.h"
#include "pc/sim/sim_world.h"

namespace hostsim::test {

class CallersRig {
  // A simulated line that takes told lines from any teller at once, as a TCP
  // line does: the world runs one peer at a time, so the teller may write.
  class StraightOut final : public HostIo {
   public:
    explicit StraightOut(HostIo& line) : line_(line) {}
    int ReadByte(int timeout_ms) override { return line_.ReadByte(timeout_ms); }
    int ReadByteOrNotice(int timeout_ms) override { return line_.ReadByteOrNotice(timeout_ms); }
    void Notify() override { line_.Notify(); }
    void Write(std::string_view bytes) override { line_.Write(bytes); }
    bool TryWrite(std::string_view bytes) override {
      line_.Write(bytes);
      return true;
    }
    void Sleep(int ms) override { line_.Sleep(ms); }
    std::uint64_t NowMs() override { return line_.NowMs(); }
    bool Connected() override { return line_.Connected(); }
    void Hangup() override { line_.Hangup(); }

   private:
    HostIo& line_;
  };

 public:
  static constexpr pc::Nanos kPatience = 60 * pc::kSecond;

  struct Line {
    pc::LoopbackLine line;
    std::unique_ptr<Caller> caller;
    std::string output;
    std::size_t mark = 0;
    bool ended = false;
  };

  virtual ~CallersRig() { world_.Shutdown(); }

  // A new call; its session starts at once.  Returns the caller's index.
  int Dial() {
    Line& l = lines_.emplace_back();
    l.line.SetOutputs(true, true);  // the caller's terminal is on
    l.caller = service_.Admit("line " + std::to_string(lines_.size()));
    world_.AddPeer("host " + std::to_string(lines_.size()), [this, &l](pc::SimPeer& peer) {
      SimHostIo io(peer, l.line);
      StraightOut straight(io);
      RunSession(lines_go_straight_out_ ? static_cast<HostIo&>(straight) : io, options_, *l.caller);
      l.caller.reset();
      l.ended = true;
    });
    return static_cast<int>(lines_.size()) - 1;
  }

  void Send(int who, std::string_view bytes) {
    for (char c : bytes) lines_[who].line.Write(static_cast<std::uint8_t>(c));
  }
  const std::string& Output(int who) {
    Line& l = lines_[who];
    while (l.line.Readable()) l.output.push_back(static_cast<char>(l.line.Read()));
    return l.output;
  }
  // Runs until `text` reaches caller `who` after his last match.
  ::testing::AssertionResult Expect(int who, std::string_view text, pc::Nanos limit = kPatience) {
    Line& l = lines_[who];
    std::size_t at = std::string::npos;
    world_.RunUntil([&] { return (at = Output(who).find(text, l.mark)) != std::string::npos; },
                    limit);
    if (at == std::string::npos)
      return ::testing::AssertionFailure() << "caller " << who << " never got \"" << text
                                           << "\"; after the mark came: \""
                                           << Output(who).substr(l.mark) << "\"";
    l.mark = at + text.size();
    return ::testing::AssertionSuccess();
  }
  // What reached caller `who` after his last match.
  std::string Rest(int who) { return Output(who).substr(lines_[who].mark); }

  // A new caller, logged on as the guest and at the main menu.
  int DialAndLogOn() {
    const int who = Dial();
    EXPECT_TRUE(Expect(who, "Press Enter"));
    Send(who, "\r" + options_.user_id + "\r" + options_.password + "\r");
    EXPECT_TRUE(Expect(who, "Enter choice !"));
    return who;
  }
  // From the menu into the conference, past its opening lines.
  void EnterConference(int who) {
    Send(who, "6\r");
    EXPECT_TRUE(Expect(who, "/exit leaves.\r\n\r\n"));
  }
  void RunFor(pc::Nanos d) { world_.RunFor(d); }
  void HangUp(int who) { lines_[who].line.SetOutputs(false, false); }
  bool Ended(int who) const { return lines_[who].ended; }

  SessionOptions options_;
  // Lines told to a call go straight out to its caller from the teller, as
  // on a TCP line, instead of waking its session.
  bool lines_go_straight_out_ = false;
  Service service_;
  std::deque<Line> lines_;
  pc::SimWorld world_;  // after what its peers use: it goes first
};

}  // namespace hostsim::test
