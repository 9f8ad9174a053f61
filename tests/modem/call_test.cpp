// Whole calls: VANTO on a simulated machine with the modem on COM1 and the
// host simulator answering at the other end of the modem's network.  The
// user dials, sees CONNECT, logs on, the host hangs up, the user dials
// again; a carrier lost in the middle of a download; a call answered.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hostsim/bplus/fault_io.h"
#include "hostsim/bplus/host.h"
#include "hostsim/session.h"
#include "hostsim/sim_host_io.h"
#include "host/lines/modem.h"
#include "pc/keyboard.h"
#include "sim_modem_network.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

constexpr const char* kHost = "10.0.0.1:2323";

class ModemCallTest : public ::testing::Test {
 protected:
  ModemCallTest() : h(Options()) {}

  HarnessOptions Options() {
    std::string error;
    EXPECT_TRUE(book.Parse(std::string("demo ") + kHost + "\n", error)) << error;
    HarnessOptions o;
    o.com1_line = [this](pc::SimWorld& world) {
      net = std::make_unique<SimModemNetwork>(world.clock());
      net->AddHost(kHost, {});
      net->AddHost("10.0.0.2:23", {SimModemNetwork::Host::Answer::kBusy});
      modem = std::make_unique<host::Modem>(world.clock(), *net, &book);
      return modem.get();
    };
    return o;
  }

  // `serve` plays the host for every call that reaches `address`, one after
  // the other.
  void Serve(const std::string& address, std::function<void(hostsim::HostIo&)> serve) {
    h.world.AddPeer("host", [this, address, serve](pc::SimPeer& peer) {
      for (;;) {
        if (!peer.WaitFor([&] { return net->NextConnected(address) != nullptr; },
                          24 * 3600 * pc::kSecond))
          return;
        const auto link = net->NextConnected(address);
        net->Take(link);
        hostsim::SimHostIo io(peer, link->line);
        serve(io);
        ++calls_served;
      }
    });
  }
  void ServeSession() {
    Serve(kHost, [](hostsim::HostIo& io) { hostsim::RunSession(io, hostsim::SessionOptions{}); });
  }

  bool Shows(std::string_view text, pc::Nanos limit = 120 * pc::kSecond) {
    return h.RunUntilScreenShows(text, limit);
  }
  // Columns 64 to 71 of the status line: the on-line timer.
  std::string Timer() { return h.Row(25).substr(63, 8); }
  void Type(std::string_view text) { h.TypeText(text); }

  host::PhoneBook book;
  std::unique_ptr<SimModemNetwork> net;
  std::unique_ptr<host::Modem> modem;
  int calls_served = 0;
  VantoHarness h;  // last: it goes first, with the program and the peers
};

TEST_F(ModemCallTest, DialLogOnHangUpAndDialAgain) {
  ServeSession();
  h.Start();
  EXPECT_EQ(Timer(), "        ");  // no carrier, no timer

  Type("AT\r");
  ASSERT_TRUE(Shows("OK"));
  Type("ATDT 10.0.0.1:2323\r");
  ASSERT_TRUE(Shows("CONNECT 9600"));
  ASSERT_TRUE(Shows("Press Enter to log on."));
  EXPECT_EQ(Timer().substr(0, 6), "00:00:");
  Type("\r");
  ASSERT_TRUE(Shows("User ID:"));
  Type("guest\r");
  ASSERT_TRUE(Shows("Password:"));
  Type("demo\r");
  ASSERT_TRUE(Shows("Enter choice !"));

  // The host says goodbye and hangs up: NO CARRIER, and the timer goes.
  Type("B\r");
  ASSERT_TRUE(Shows("NO CARRIER"));
  h.RunUntilIdle();
  EXPECT_EQ(Timer(), "        ");
  EXPECT_TRUE(h.ScreenContains("Thank you for calling"));
  EXPECT_EQ(calls_served, 1);

  // And again, by the phone book this time.
  h.Key(pc::key::Alt('z'));
  h.RunUntilIdle();
  ASSERT_FALSE(h.ScreenContains("CONNECT"));
  Type("ATDS=demo\r");
  ASSERT_TRUE(Shows("CONNECT 9600"));
  ASSERT_TRUE(Shows("Press Enter to log on."));
  EXPECT_EQ(Timer().substr(0, 6), "00:00:");
  EXPECT_EQ(net->links().size(), 2u);
}

TEST_F(ModemCallTest, AMacroDialsAndLogsOn) {
  ServeSession();
  h.WriteFile("VANTO.FKS",
              "ATDS=demo|@W\"CONNECT\"@W\"log on.\"|@W\"User ID:\"GUEST|@W\"Password:\"demo|\r\n");
  h.Start();
  h.Key(pc::key::F(1));
  ASSERT_TRUE(Shows("Main menu"));
  ASSERT_TRUE(Shows("Enter choice !"));
}

TEST_F(ModemCallTest, BusyAndUnknownNumbersShowOnTheScreen) {
  h.Start();
  Type("ATDT 10.0.0.2\r");
  ASSERT_TRUE(Shows("BUSY"));
  Type("ATDT 555-1212\r");
  ASSERT_TRUE(Shows("NO CARRIER"));
  Type("ATI2\r");
  ASSERT_TRUE(Shows("no phone book entry"));
  h.RunUntilIdle();
  EXPECT_EQ(Timer(), "        ");
}

TEST_F(ModemCallTest, EscapeAndHangUpFromTheKeyboard) {
  ServeSession();
  h.Start();
  Type("ATDT demo\r");
  ASSERT_TRUE(Shows("Press Enter to log on."));
  h.RunForMs(1100);
  Type("+++");
  h.RunForMs(1100);
  h.RunUntilIdle();
  EXPECT_EQ(h.RowText(h.CursorRow() - 1), "OK");
  EXPECT_EQ(modem->state(), host::Modem::State::kOnlineCommand);
  EXPECT_EQ(Timer().substr(0, 6), "00:00:");  // the call is still there
  Type("ATH\r");
  h.RunForMs(500);
  h.RunUntilIdle();
  EXPECT_EQ(modem->state(), host::Modem::State::kCommand);
  EXPECT_EQ(Timer(), "        ");
  ASSERT_TRUE(h.RunUntil([&] { return calls_served == 1; }));  // the host saw it
}

TEST_F(ModemCallTest, CarrierLostInTheMiddleOfADownload) {
  const std::string file(40000, 'x');
  Serve(kHost, [&](hostsim::HostIo& io) {
    hostsim::bplus::FaultPlan plan;
    plan.drop_after = 15000;
    hostsim::bplus::FaultyHostIo faulty(io, plan);
    hostsim::bplus::BPlusHost(faulty, {}).Download("BIG.BIN", file);
  });
  h.Start();
  Type("ATDT demo\r");
  ASSERT_TRUE(Shows("Carrier dropped - performing EOA", 600 * pc::kSecond));
  ASSERT_TRUE(Shows("Retain partial file? (Y/N)"));
  Type("n");
  ASSERT_TRUE(Shows("Press any key:"));
  h.Key(pc::key::kEnter);
  // The modem's NO CARRIER came while the transfer was giving up, and went
  // with the rest of what it read off the line.
  h.RunUntilIdle();
  EXPECT_EQ(modem->state(), host::Modem::State::kCommand);
  EXPECT_EQ(Timer(), "        ");
  EXPECT_FALSE(h.FileExists("BIG.BIN"));


  // After the NO CARRIER the modem takes commands again: redial.
  h.Key(pc::key::Alt('z'));
  h.RunUntilIdle();
  ASSERT_FALSE(h.ScreenContains("CONNECT"));
  Type("ATDL\r");
  ASSERT_TRUE(Shows("CONNECT 9600"));
  EXPECT_EQ(net->links().size(), 2u);
}

TEST_F(ModemCallTest, AnswersACallerAfterOneRing) {
  h.Start();
  Type("ATS0=1\r");
  ASSERT_TRUE(Shows("OK"));
  auto caller = net->Ring("a caller");
  h.world.AddPeer("caller", [&](pc::SimPeer& peer) {
    if (peer.WaitFor([&] { return caller->connected; }, 60 * pc::kSecond))
      caller->line.PeerWrite("Hello from the caller\r\n");
  });
  ASSERT_TRUE(Shows("RING"));
  ASSERT_TRUE(Shows("CONNECT 9600"));
  ASSERT_TRUE(Shows("Hello from the caller"));
  EXPECT_EQ(Timer().substr(0, 6), "00:00:");
}

}  // namespace
}  // namespace vanto::test
