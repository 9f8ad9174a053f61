// The modem as the UART sees it, on a simulated clock with an in-process
// network: commands and result codes, dialling and answering, the escape
// with its guard times, the modem lines, DTR.
#include "host/lines/modem.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sim_modem_network.h"

namespace host {
namespace {

using vanto::test::SimModemNetwork;
using Answer = SimModemNetwork::Host::Answer;
constexpr pc::Nanos kMs = pc::kMillisecond;

class ModemRig {
 public:
  ModemRig() {
    std::string error;
    EXPECT_TRUE(book.Parse("demo 10.0.0.1:2323\n5551234 10.0.0.1:2323\n", error)) << error;
    net.AddHost("10.0.0.1:2323", {});
    net.AddHost("10.0.0.2:23", {Answer::kBusy});
    net.AddHost("10.0.0.3:23", {Answer::kNever});
    net.AddHost("bbs.example.org:23", {});
    modem.SetOutputs(true, true);  // a terminal has opened the port
  }

  // Typed as a person types: a character every 50 ms.
  void Type(std::string_view text, pc::Nanos gap = 50 * kMs) {
    for (char c : text) {
      Wait(gap);
      modem.Write(static_cast<std::uint8_t>(c));
    }
  }
  // Sent in one go, as a program sends.
  void Send(std::string_view text) {
    for (char c : text) modem.Write(static_cast<std::uint8_t>(c));
  }
  // Lets time pass in small steps, the modem looked at after each.
  void Wait(pc::Nanos d) {
    const pc::Nanos end = clock.Now() + d;
    while (clock.Now() < end) {
      clock.Spend(std::min<pc::Nanos>(10 * kMs, end - clock.Now()));
      modem.Advance();
    }
  }
  // Everything the modem has for the terminal.
  std::string Out() {
    std::string s;
    while (modem.Readable()) s.push_back(static_cast<char>(modem.Read()));
    return s;
  }
  // Types a command (echo off makes the answers easy to read) and waits a
  // moment for the outcome.
  std::string Command(std::string_view line, pc::Nanos wait = 10 * kMs) {
    Out();
    Send(line);
    Send("\r");
    Wait(wait);
    return Out();
  }
  // Dials and waits until the call is up.
  void Connect(std::string_view address = "10.0.0.1:2323") {
    const std::string got = Command("ATDT" + std::string(address), 300 * kMs);
    ASSERT_NE(got.find("CONNECT"), std::string::npos) << got;
    ASSERT_EQ(modem.state(), Modem::State::kOnline);
  }
  SimModemNetwork::Link& far() { return *net.links().back(); }

  pc::SimClock clock;
  SimModemNetwork net{clock};
  PhoneBook book;
  Modem modem{clock, net, &book};
};

TEST(Modem, CommandsAndTheirResults) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  // Each row runs on a fresh modem with its echo on (E1) and words (V1).
  const Case cases[] = {
      {"AT\r", "AT\r\r\nOK\r\n"},
      {"at\r", "at\r\r\nOK\r\n"},
      {"ATE0\rAT\r", "ATE0\r\r\nOK\r\n\r\nOK\r\n"},
      {"ATV0\r", "ATV0\r0\r"},
      {"ATV0Q1\rAT\r", "ATV0Q1\rAT\r"},
      {"ATQ1\rATQ0\r", "ATQ1\rATQ0\r\r\nOK\r\n"},
      {"AT E1 V1 X4 L2 M0 B0 &C1 &D2 &S0 &K0 H\r", "AT E1 V1 X4 L2 M0 B0 &C1 &D2 &S0 &K0 H\r\r\nOK\r\n"},
      {"ATY\r", "ATY\r\r\nERROR\r\n"},
      {"ATE2\r", "ATE2\r\r\nERROR\r\n"},
      {"AT&D4\r", "AT&D4\r\r\nERROR\r\n"},
      {"ATX5\r", "ATX5\r\r\nERROR\r\n"},
      {"ATI4\r", "ATI4\r\r\nERROR\r\n"},
      {"ATS\r", "ATS\r\r\nERROR\r\n"},
      {"ATS7=256\r", "ATS7=256\r\r\nERROR\r\n"},
      {"ATS7=30S7?\r", "ATS7=30S7?\r\r\n030\r\n\r\nOK\r\n"},
      {"ATS12?\r", "ATS12?\r\r\n050\r\n\r\nOK\r\n"},
      {"ATS2?S0?\r", "ATS2?S0?\r\r\n043\r\n\r\n000\r\n\r\nOK\r\n"},
      {"ATI0\r", "ATI0\r\r\nVANTO TCP modem\r\n\r\nOK\r\n"},
      {"ATI2\r", "ATI2\r\r\nno call yet\r\n\r\nOK\r\n"},
      {"ATI3\r", "ATI3\r\r\ndemo 10.0.0.1:2323\r\n\r\n5551234 10.0.0.1:2323\r\n\r\nOK\r\n"},
      // Anything before "AT" is passed over; a line without it does nothing.
      {"hello\r", "hello\r"},
      {"xxAT\r", "xxAT\r\r\nOK\r\n"},
      // Back space edits the line; A/ repeats the last one at once.
      {"ATY\bE0\r", "ATY\bE0\r\r\nOK\r\n"},
      {"ATS7?\rA/", "ATS7?\r\r\n050\r\n\r\nOK\r\nA/\r\n050\r\n\r\nOK\r\n"},
      // The result of a hang-up or an ATO without a call.
      {"ATO\r", "ATO\r\r\nNO CARRIER\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ModemRig rig;
    rig.Type(c.typed);
    rig.Wait(10 * kMs);
    EXPECT_EQ(rig.Out(), c.shown);
  }
}

TEST(Modem, ALineTooLongIsRefused) {
  ModemRig rig;
  rig.Command("ATE0");
  EXPECT_EQ(rig.Command("AT" + std::string(300, 'E')), "\r\nERROR\r\n");
  EXPECT_EQ(rig.Command("AT"), "\r\nOK\r\n");  // and the next one is fine
}

TEST(Modem, ProfilesResetStoreAndFactory) {
  ModemRig rig;
  rig.Command("ATE0");
  rig.Command("ATV0S7=20&W");
  rig.Command("ATV1S7=40");
  EXPECT_EQ(rig.Command("ATZ"), "0\r");  // the stored profile is back
  EXPECT_EQ(rig.modem.Register(7), 20);
  EXPECT_EQ(rig.Command("AT&F"), "\r\nOK\r\n");  // the factory's, echo included
  EXPECT_TRUE(rig.modem.profile().echo);
  EXPECT_EQ(rig.modem.Register(7), 50);
  EXPECT_EQ(rig.Command("AT&V"),
            "AT&V\r\r\nE1 Q0 V1 X4 &C1 &D2 &S0\r\n\r\nS00:000 S01:000 S02:043 S03:013 S04:010 "
            "S05:008 S06:002 S07:050 S08:002 S09:006 S10:014 S11:095 S12:050\r\n\r\nOK\r\n");
}

TEST(Modem, DialResults) {
  struct Case {
    const char* command;
    const char* result;
    const char* dialled;  // the call's address; "" when nothing was dialled
  };
  const Case cases[] = {
      {"ATDT10.0.0.1:2323", "CONNECT 9600", "10.0.0.1:2323"},
      {"ATD 10.0.0.1:2323", "CONNECT 9600", "10.0.0.1:2323"},
      {"ATDP 10.0.0.1 : 2323", "CONNECT 9600", "10.0.0.1:2323"},
      {"ATDT bbs.example.org", "CONNECT 9600", "bbs.example.org:23"},
      {"ATDTdemo", "CONNECT 9600", "10.0.0.1:2323"},
      {"ATDS=DEMO", "CONNECT 9600", "10.0.0.1:2323"},
      {"ATDT 555 1234", "CONNECT 9600", "10.0.0.1:2323"},
      {"ATDT (555) 12-34", "CONNECT 9600", "10.0.0.1:2323"},
      {"ATDT10.0.0.2", "BUSY", "10.0.0.2:23"},
      {"ATDT10.0.0.9:23", "NO CARRIER", "10.0.0.9:23"},
      {"ATDT 555-9999", "NO CARRIER", ""},
      {"ATDS=nobody", "ERROR", ""},
      {"ATDL", "ERROR", ""},
      {"ATD", "ERROR", ""},
      {"ATDT host:99999", "ERROR", ""},
      {"ATDT ho/st", "ERROR", ""},
      {"ATX0DT10.0.0.1:2323", "CONNECT", "10.0.0.1:2323"},
      {"ATX0DT10.0.0.2", "NO CARRIER", "10.0.0.2:23"},
      {"ATX3DT10.0.0.2", "BUSY", "10.0.0.2:23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ModemRig rig;
    rig.Command("ATE0");
    EXPECT_EQ(rig.Command(c.command, 500 * kMs), "\r\n" + std::string(c.result) + "\r\n");
    EXPECT_EQ(rig.net.links().empty() ? "" : rig.net.links().back()->address, c.dialled);
  }
}

TEST(Modem, NumericResultsAndTheSpeedOfTheTerminal) {
  struct Case {
    std::uint16_t divisor;
    const char* verbose;
    const char* numeric;
  };
  const Case cases[] = {
      {12, "CONNECT 9600", "12"}, {48, "CONNECT 2400", "10"},   {96, "CONNECT 1200", "5"},
      {384, "CONNECT", "1"},      {2, "CONNECT 57600", "18"},   {1, "CONNECT 115200", "19"},
      {3, "CONNECT 38400", "17"}, {1047, "CONNECT 110", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verbose);
    for (const bool words : {true, false}) {
      ModemRig rig;
      pc::LineSettings settings;
      settings.divisor = c.divisor;
      rig.modem.Configure(settings);
      rig.Command(words ? "ATE0" : "ATE0V0");
      EXPECT_EQ(rig.Command("ATDT10.0.0.1:2323", 300 * kMs),
                words ? "\r\n" + std::string(c.verbose) + "\r\n" : std::string(c.numeric) + "\r");
    }
  }
  ModemRig rig;
  rig.Command("ATE0V0");
  EXPECT_EQ(rig.Command("ATDT10.0.0.2", 300 * kMs), "7\r");      // BUSY
  EXPECT_EQ(rig.Command("ATDT10.0.0.9:1", 300 * kMs), "3\r");    // NO CARRIER
}

TEST(Modem, NoAnswerAfterS7SecondsAndAKeyGivesUp) {
  ModemRig rig;
  rig.Command("ATE0S7=5");
  rig.Command("ATDT10.0.0.3");
  rig.Wait(4900 * kMs);
  EXPECT_EQ(rig.Out(), "");
  EXPECT_EQ(rig.modem.state(), Modem::State::kDialing);
  rig.Wait(200 * kMs);
  EXPECT_EQ(rig.Out(), "\r\nNO ANSWER\r\n");
  EXPECT_EQ(rig.modem.state(), Modem::State::kCommand);
  // X3 does not tell NO ANSWER from NO CARRIER.
  rig.Command("ATX3DT10.0.0.3");
  rig.Wait(6 * pc::kSecond);
  EXPECT_EQ(rig.Out(), "\r\nNO CARRIER\r\n");

  // A key while the modem waits for the answer gives the call up.
  rig.Command("ATDT10.0.0.3");
  rig.Wait(pc::kSecond);
  rig.Send(" ");
  EXPECT_EQ(rig.Out(), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(rig.modem.state(), Modem::State::kCommand);
  EXPECT_TRUE(rig.far().line.sent_log().empty());
}

TEST(Modem, CommasPauseS8SecondsEachBeforeTheCall) {
  ModemRig rig;
  rig.Command("ATE0S8=3");
  rig.Command("ATDT,,10.0.0.1:2323");
  rig.Wait(5900 * kMs);
  EXPECT_TRUE(rig.net.links().empty());
  rig.Wait(400 * kMs);
  EXPECT_EQ(rig.net.links().size(), 1u);
  EXPECT_EQ(rig.Out(), "\r\nCONNECT 9600\r\n");
}

TEST(Modem, FailedCallsAreToldToTheHostWithTheReason) {
  ModemRig rig;
  rig.Command("ATE0");
  rig.Command("ATDT10.0.0.2", 300 * kMs);
  rig.Command("ATDT10.0.0.9:23", 300 * kMs);
  rig.Command("ATDS=nobody");
  std::vector<std::string> notices;
  rig.modem.TakeNotices(notices);
  EXPECT_EQ(notices, (std::vector<std::string>{
                         "modem: 10.0.0.2:23: BUSY (Connection refused)",
                         "modem: 10.0.0.9:23: NO CARRIER (No route to host)",
                         "modem: no entry 'nobody' in the phone book",
                     }));
  EXPECT_EQ(rig.Command("ATI2"), "\r\nno entry 'nobody' in the phone book\r\n\r\nOK\r\n");
}

TEST(Modem, DataPassesBothWaysOnLine) {
  ModemRig rig;
  rig.Connect();
  rig.Send("ATH\r");  // on line this is data, not a command
  rig.far().line.PeerWrite("Hello\r\n");
  EXPECT_EQ(rig.Out(), "Hello\r\n");
  EXPECT_EQ(rig.far().line.PeerReadAll(), "ATH\r");
  EXPECT_EQ(rig.modem.state(), Modem::State::kOnline);
}

// The escape: one second of quiet, +++ with less than a second between
// the characters, one second of quiet.
TEST(Modem, EscapeNeedsItsGuardTimes) {
  struct Case {
    const char* what;
    pc::Nanos before;  // quiet after the last data
    pc::Nanos gap;     // between the escape characters
    const char* escape;
    bool escapes;
  };
  const Case cases[] = {
      {"guard times kept", 1100 * kMs, 100 * kMs, "+++", true},
      {"too soon after data", 500 * kMs, 100 * kMs, "+++", false},
      {"characters too far apart", 1100 * kMs, 1100 * kMs, "+++", false},
      {"data after the escape", 1100 * kMs, 100 * kMs, "+++a", false},
      {"four of them", 1100 * kMs, 100 * kMs, "++++", false},
      {"two of them", 1100 * kMs, 100 * kMs, "++", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModemRig rig;
    rig.Connect();
    rig.Send("data");
    rig.Wait(c.before);
    rig.Type(c.escape, c.gap);
    rig.Wait(900 * kMs);
    EXPECT_EQ(rig.modem.state(), Modem::State::kOnline);  // not before the closing quiet
    rig.Wait(200 * kMs);
    EXPECT_EQ(rig.modem.state(),
              c.escapes ? Modem::State::kOnlineCommand : Modem::State::kOnline);
    EXPECT_EQ(rig.Out(), c.escapes ? "\r\nOK\r\n" : "");
    // The escape characters go to the far end like any data.
    EXPECT_EQ(rig.far().line.PeerReadAll(), "data" + std::string(c.escape));
  }
}

TEST(Modem, EscapeCharacterAndGuardTimeAreRegisters) {
  {
    ModemRig rig;
    rig.Command("ATS12=10S2=64");  // 200 ms guard time, '@'
    rig.Connect();
    rig.Wait(250 * kMs);
    rig.Type("@@@", 50 * kMs);
    rig.Wait(150 * kMs);
    EXPECT_EQ(rig.modem.state(), Modem::State::kOnline);
    rig.Wait(100 * kMs);
    EXPECT_EQ(rig.modem.state(), Modem::State::kOnlineCommand);
  }
  {
    ModemRig rig;
    rig.Command("ATS2=200");  // above 127: no escape at all
    rig.Connect();
    rig.Wait(1100 * kMs);
    rig.Type("\xC8\xC8\xC8", 50 * kMs);
    rig.Wait(2 * pc::kSecond);
    EXPECT_EQ(rig.modem.state(), Modem::State::kOnline);
  }
}

TEST(Modem, OnLineCommandStateKeepsTheCall) {
  ModemRig rig;
  rig.Command("ATE0");
  rig.Connect();
  rig.Wait(1100 * kMs);
  rig.Type("+++");
  rig.Wait(1100 * kMs);
  EXPECT_EQ(rig.Out(), "\r\nOK\r\n");
  // What the far end sends meanwhile waits for the return on line.
  rig.far().line.PeerWrite("held");
  EXPECT_EQ(rig.Command("ATS0?"), "\r\n000\r\n\r\nOK\r\n");
  EXPECT_EQ(rig.Command("ATD10.0.0.2"), "\r\nERROR\r\n");  // one call at a time
  EXPECT_EQ(rig.Command("ATO"), "\r\nCONNECT 9600\r\nheld");
  rig.Send("more");
  EXPECT_EQ(rig.far().line.PeerReadAll(), "+++more");

  // ATH hangs up: the far end sees DTR drop, the carrier goes.
  rig.Wait(1100 * kMs);
  rig.Type("+++");
  rig.Wait(1100 * kMs);
  rig.Out();
  EXPECT_TRUE(rig.modem.Inputs().dcd);
  EXPECT_EQ(rig.Command("ATH"), "\r\nOK\r\n");
  EXPECT_FALSE(rig.far().line.dtr());
  EXPECT_TRUE(rig.far().ended);
  EXPECT_FALSE(rig.modem.Inputs().dcd);
  EXPECT_EQ(rig.modem.state(), Modem::State::kCommand);
}

TEST(Modem, TheFarEndHangingUpGivesNoCarrierAfterItsLastWords) {
  ModemRig rig;
  rig.Command("ATE0");
  rig.Connect();
  rig.Out();
  rig.far().line.PeerWrite("Goodbye.\r\n");
  rig.far().line.SetCarrier(false);
  rig.Wait(10 * kMs);
  // The carrier stays until the terminal has read what came before it.
  EXPECT_TRUE(rig.modem.Inputs().dcd);
  std::string got;
  while (rig.modem.Readable() && got.size() < 10) got.push_back(static_cast<char>(rig.modem.Read()));
  EXPECT_EQ(got, "Goodbye.\r\n");
  EXPECT_FALSE(rig.modem.Inputs().dcd);
  EXPECT_EQ(rig.Out(), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(rig.modem.state(), Modem::State::kCommand);

  // Dialling again reaches the same host once more.
  EXPECT_EQ(rig.Command("ATDL", 300 * kMs), "\r\nCONNECT 9600\r\n");
  EXPECT_EQ(rig.net.links().size(), 2u);
  EXPECT_EQ(rig.far().address, "10.0.0.1:2323");
}

TEST(Modem, TheModemLines) {
  // &C1: DCD only with a carrier; &C0: always.  &S0: DSR always; &S1:
  // only with a carrier.  CTS always: the modem never holds the
  // terminal back.
  for (const bool follows : {true, false}) {
    ModemRig rig;
    rig.Command(follows ? "AT&C1&S1" : "AT&C0&S0");
    pc::ModemInputs in = rig.modem.Inputs();
    EXPECT_EQ(in.dcd, !follows);
    EXPECT_EQ(in.dsr, !follows);
    EXPECT_TRUE(in.cts);
    EXPECT_FALSE(in.ri);
    rig.Connect();
    in = rig.modem.Inputs();
    EXPECT_TRUE(in.dcd && in.dsr && in.cts);
    rig.far().line.SetCarrier(false);
    rig.Wait(10 * kMs);
    rig.Out();
    in = rig.modem.Inputs();
    EXPECT_EQ(in.dcd, !follows);
    EXPECT_EQ(in.dsr, !follows);
  }
}

TEST(Modem, DroppingDtr) {
  struct Case {
    const char* setting;
    Modem::State after;
    bool call_kept;
    const char* shown;
  };
  const Case cases[] = {
      {"AT&D0", Modem::State::kOnline, true, ""},
      {"AT&D1", Modem::State::kOnlineCommand, true, "\r\nOK\r\n"},
      {"AT&D2", Modem::State::kCommand, false, ""},
      {"AT&D3", Modem::State::kCommand, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ModemRig rig;
    rig.Command("ATE0");
    rig.Command(std::string(c.setting) + "S7=9");
    rig.Connect();
    rig.Out();
    rig.modem.SetOutputs(false, true);
    rig.Wait(10 * kMs);
    EXPECT_EQ(rig.modem.state(), c.after);
    EXPECT_EQ(rig.far().ended, !c.call_kept);
    EXPECT_EQ(rig.Out(), c.shown);
    // &D3 resets the modem as ATZ does; the others keep its settings.
    EXPECT_EQ(rig.modem.Register(7), std::string(c.setting) == "AT&D3" ? 50 : 9);
  }
}

TEST(Modem, RingsAndAnswers) {
  ModemRig rig;
  rig.Command("ATE0");
  auto caller = rig.net.Ring("a caller");
  rig.Wait(10 * kMs);
  EXPECT_EQ(rig.Out(), "\r\nRING\r\n");
  EXPECT_TRUE(rig.modem.Inputs().ri);
  EXPECT_EQ(rig.modem.Register(1), 1);
  rig.Wait(2 * pc::kSecond);
  EXPECT_FALSE(rig.modem.Inputs().ri);  // RI is up two seconds of each six
  rig.Wait(4 * pc::kSecond);
  EXPECT_EQ(rig.Out(), "\r\nRING\r\n");
  EXPECT_EQ(rig.modem.Register(1), 2);
  EXPECT_FALSE(rig.modem.Inputs().dcd);

  EXPECT_EQ(rig.Command("ATA"), "\r\nCONNECT 9600\r\n");
  EXPECT_TRUE(caller->connected);
  caller->line.PeerWrite("hi");
  EXPECT_EQ(rig.Out(), "hi");
  EXPECT_TRUE(rig.modem.Inputs().dcd);
  EXPECT_FALSE(rig.modem.Inputs().ri);

  // Someone else calling now finds the line busy.
  auto second = rig.net.Ring("another caller");
  rig.Wait(10 * kMs);
  EXPECT_TRUE(second->ended);
  EXPECT_EQ(rig.net.turned_away(), 1);
  EXPECT_EQ(rig.Out(), "");
}

TEST(Modem, AnswersByItselfAfterS0Rings) {
  ModemRig rig;
  rig.Command("ATE0S0=2");
  rig.net.Ring("a caller");
  rig.Wait(5900 * kMs);
  EXPECT_EQ(rig.Out(), "\r\nRING\r\n");
  rig.Wait(200 * kMs);
  EXPECT_EQ(rig.Out(), "\r\nRING\r\n\r\nCONNECT 9600\r\n");
  EXPECT_EQ(rig.modem.state(), Modem::State::kOnline);

  // Without a terminal (DTR down) it lets the phone ring.
  ModemRig idle;
  idle.Command("ATE0S0=1");
  idle.modem.SetOutputs(false, false);
  idle.net.Ring("a caller");
  idle.Wait(13 * pc::kSecond);
  EXPECT_EQ(idle.modem.state(), Modem::State::kCommand);
  EXPECT_EQ(idle.modem.Register(1), 3);
}

TEST(Modem, ACallerWhoGivesUpStopsTheRinging) {
  ModemRig rig;
  rig.Command("ATE0");
  auto caller = rig.net.Ring("a caller");
  rig.Wait(10 * kMs);
  EXPECT_EQ(rig.Out(), "\r\nRING\r\n");
  caller->caller_gone = true;
  rig.Wait(7 * pc::kSecond);
  EXPECT_EQ(rig.Out(), "");
  EXPECT_EQ(rig.modem.Register(1), 0);
  EXPECT_FALSE(rig.modem.Inputs().ri);
}

TEST(Modem, AnswerWaitsS7SecondsForACaller) {
  ModemRig rig;
  rig.Command("ATE0S7=10");
  rig.Send("ATA\r");
  rig.Wait(3 * pc::kSecond);
  EXPECT_EQ(rig.modem.state(), Modem::State::kAnswering);
  rig.net.Ring("a caller");
  rig.Wait(10 * kMs);
  EXPECT_EQ(rig.Out(), "\r\nCONNECT 9600\r\n");

  ModemRig lonely;
  lonely.Command("ATE0S7=10");
  lonely.Send("ATA\r");
  lonely.Wait(9900 * kMs);
  EXPECT_EQ(lonely.Out(), "");
  lonely.Wait(200 * kMs);
  EXPECT_EQ(lonely.Out(), "\r\nNO CARRIER\r\n");
}

}  // namespace
}  // namespace host
