// A program that stops on an error it does not handle ends through the
// runner with the error told and an exit code of its own, not with an
// abort.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/runner/host_runner.h"
#include "pc/machine.h"

namespace host {
namespace {

TEST(Runner, AProgramThatThrowsEndsWithItsErrorTold) {
  std::vector<std::string> args = {"thrower", "--display=none"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStderr();
  const int code = RunOnHost("thrower", static_cast<int>(args.size()), argv.data(),
                             [](pc::Machine&, std::vector<std::string>) -> int {
                               throw std::runtime_error("no room for the picture");
                             });
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, kProgramFailed);
  EXPECT_NE(told.find("thrower: the program stopped on an error: no room for the picture"), std::string::npos)
      << told;
}

}  // namespace
}  // namespace host
