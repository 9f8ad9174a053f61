// The service every call shares, on its own: admission, names on line,
// notices and the call log.
#include "hostsim/service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/call.h"
#include "hostsim/host_io.h"

namespace hostsim {
namespace {

// A line that only counts how often it was woken.
class WakeCounter final : public HostIo {
 public:
  int ReadByte(int) override { return kTimeout; }
  void Notify() override { ++wakes; }
  void Write(std::string_view) override {}
  void Sleep(int) override {}
  std::uint64_t NowMs() override { return 0; }
  bool Connected() override { return true; }
  void Hangup() override {}
  int wakes = 0;
};

// A line that types `input`, then hangs up, and keeps what the host wrote.
class TypedLine final : public HostIo {
 public:
  explicit TypedLine(std::string input) : input_(std::move(input)) {}
  int ReadByte(int) override {
    return next_ < input_.size() ? static_cast<unsigned char>(input_[next_++]) : kHangup;
  }
  int ReadByteOrNotice(int timeout_ms) override {
    if (notified_) {
      notified_ = false;
      return kNotice;
    }
    return ReadByte(timeout_ms);
  }
  void Notify() override { notified_ = true; }
  void Write(std::string_view bytes) override { output.append(bytes); }
  void Sleep(int) override {}
  std::uint64_t NowMs() override { return 0; }
  bool Connected() override { return true; }
  void Hangup() override {}
  std::string output;

 private:
  std::string input_;
  std::size_t next_ = 0;
  bool notified_ = false;
};

TEST(ServiceTest, AdmitsUpToTheLimitAndAFreedPlaceTakesTheNextCall) {
  std::vector<std::string> log;
  Service service({2, [&](const std::string& line) { log.push_back(line); }});
  auto first = service.Admit("a");
  auto second = service.Admit("b");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(service.Admit("c"), nullptr);
  EXPECT_EQ(service.callers(), 2);

  second->NoteEnd("call 2 ended");
  second.reset();
  EXPECT_EQ(log, std::vector<std::string>{"call 2 ended"});
  auto third = service.Admit("d");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->number(), 3) << "numbers go on from the last call served";
  EXPECT_EQ(third->from(), "d");
}

TEST(ServiceTest, TheSameNameTwiceOnLineGetsANumber) {
  Service service;
  auto a = service.Admit("a"), b = service.Admit("b"), c = service.Admit("c");
  EXPECT_EQ(service.SignOn(*a, "GUEST"), "GUEST");
  EXPECT_EQ(service.SignOn(*b, "GUEST"), "GUEST (2)");
  EXPECT_EQ(service.SignOn(*c, "ADA"), "ADA");
  EXPECT_EQ(b->name(), "GUEST (2)");
  a.reset();
  auto d = service.Admit("d");
  EXPECT_EQ(service.SignOn(*d, "GUEST"), "GUEST") << "the name is free again";
}

TEST(ServiceTest, ToldLinesWakeTheCallAndAFullOneKeepsTheNewest) {
  Service service;
  auto caller = service.Admit("a");
  caller->Tell("before the line is attached");
  WakeCounter line;
  caller->Attach(&line);
  EXPECT_EQ(line.wakes, 1) << "what waits already wakes the line";
  caller->Tell("one");
  EXPECT_EQ(line.wakes, 2);
  EXPECT_EQ(caller->TakeNotices(), (std::vector<std::string>{"before the line is attached", "one"}));
  EXPECT_TRUE(caller->TakeNotices().empty());

  for (std::size_t i = 0; i < Caller::kMaxNotices + 3; ++i) caller->Tell(std::to_string(i));
  const auto kept = caller->TakeNotices();
  ASSERT_EQ(kept.size(), Caller::kMaxNotices + 1);
  EXPECT_EQ(kept.front(), "(3 lines lost while your line was full)");
  EXPECT_EQ(kept[1], "3");
  EXPECT_EQ(kept.back(), std::to_string(Caller::kMaxNotices + 2));

  caller->Attach(nullptr);
  caller->Tell("after");
  EXPECT_EQ(line.wakes, 2 + static_cast<int>(Caller::kMaxNotices) + 3) << "a detached line is left alone";
}

// A prompt shows what the call was told on lines above it, again with the
// prompt; a wake for lines taken meanwhile (leaving the conference drops
// what was said as the caller left) shows nothing.
TEST(ServiceTest, APromptShowsWhatWasToldAndNothingForLinesTakenMeanwhile) {
  struct Case {
    bool taken;
    const char* shown;
  };
  for (const Case& c : {Case{false, "Enter choice !\r\n<ADA> hello\r\nEnter choice !6\r\n"},
                        Case{true, "Enter choice !6\r\n"}}) {
    TypedLine line("6\r");
    Call call(line, 60 * 1000);
    call.caller().Tell("<ADA> hello");
    if (c.taken) call.caller().TakeNotices();
    call.Print("Enter choice !");
    EXPECT_EQ(call.ReadLine(), "6");
    EXPECT_EQ(line.output, c.shown) << "taken: " << c.taken;
  }
}

}  // namespace
}  // namespace hostsim
