// A new user's log-on: one function key from the macros file logs on to
// the host simulator, and the service's menu appears on the terminal.
#include <gtest/gtest.h>

#include <memory>

#include "core/app.h"
#include "hostsim/session.h"
#include "hostsim/sim_host_io.h"
#include "pc/keyboard.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

// VANTO started with `args` and `macros` on C:, the host simulator on its
// line.
std::unique_ptr<VantoHarness> StartWithHost(std::vector<std::string> args,
                                            const std::string& macrosFile,
                                            const std::string& macros,
                                            const hostsim::SessionOptions& host) {
  HarnessOptions o;
  o.args = std::move(args);
  auto h = std::make_unique<VantoHarness>(o);
  h->WriteFile(macrosFile, macros);
  h->Start();
  VantoHarness* raw = h.get();
  h->world.AddPeer("host", [raw, host](pc::SimPeer& peer) {
    hostsim::SimHostIo io(peer, raw->line);
    hostsim::RunSession(io, host);
  });
  return h;
}

TEST(LoginMacro, OneKeyLogsOn) {
  auto h = StartWithHost({}, "VANTO.FKS", "|@W\"User ID:\"guest|@W\"Password:\"demo|\r\n", {});
  ASSERT_TRUE(h->RunUntilScreenShows("Press Enter to log on."));
  h->Key(pc::key::F(1));
  ASSERT_TRUE(h->RunUntilScreenShows("Enter choice !", 120 * pc::kSecond)) << h->ScreenDump();
  EXPECT_TRUE(h->ScreenContains("Main menu"));
  EXPECT_FALSE(h->ScreenContains("Invalid user ID"));
  EXPECT_FALSE(h->ScreenContains("demo"));  // the host does not echo the password

  // The menu, dumped to the file.
  h->Keys({pc::key::Alt('u'), pc::key::Char('s')});
  ASSERT_TRUE(h->RunUntilIdle());
  EXPECT_NE(h->ReadFile("VANTO.SCD").find("Main menu\r\n"), std::string::npos);
}

TEST(LoginMacro, AnAccountOfOnesOwnFromAMacrosFileNamedOnTheCommandLine) {
  hostsim::SessionOptions host;
  host.user_id = "70000,1";
  host.password = "Secret";
  auto h = StartWithHost({"/LME.FKS"}, "ME.FKS",
                         "\r\n|@W\"ID:\"70000,1|@W\"word:\"Secret|\r\n", host);
  ASSERT_TRUE(h->RunUntilScreenShows("Press Enter to log on."));
  h->Key(pc::key::F(2));
  ASSERT_TRUE(h->RunUntilScreenShows("logged on as", 120 * pc::kSecond)) << h->ScreenDump();
  EXPECT_TRUE(h->ScreenContains("70000,1"));
}

}  // namespace
}  // namespace vanto::test
