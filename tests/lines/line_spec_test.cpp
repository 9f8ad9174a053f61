/*
 * Checks the text form of a host line in both directions: what a spec is parsed into, and what the
 * line made from it calls itself. One table holds specs that must work, the other specs that must
 * fail, each with its exact message. Both tables go through ParseLineSpec and MakeHostLine, so the
 * two must agree on what they accept and on the error text. Lines are made and described here but
 * not opened.
 */
#include "host/lines/line_spec.h"

#include <gtest/gtest.h>

#include "host/host_line.h"
#include "pc/clock.h"

namespace host {
namespace {

using Kind = LineSpec::Kind;

// `want` is compared whole, so fields a kind does not use must stay empty or 0.
struct Good {
  const char* spec;
  LineSpec want;
  const char* described;  // what the made line calls itself
};

TEST(LineSpec, ParsesEveryKind) {
  // Brackets keep an IPv6 address apart from its port: [::1]:65535 is stored as ::1 and described
  // with the brackets again. An exec command keeps its later colons, as in echo:done.
  const Good cases[] = {
      {"tcp:bbs.example.net:23", {Kind::kTcp, "bbs.example.net", 23, "", ""},
       "tcp:bbs.example.net:23"},
      {"telnet:10.0.0.1:2323", {Kind::kTelnet, "10.0.0.1", 2323, "", ""}, "telnet:10.0.0.1:2323"},
      {"tcp:[::1]:65535", {Kind::kTcp, "::1", 65535, "", ""}, "tcp:[::1]:65535"},
      // Without an address a listening line is for this computer only.
      {"listen:2323", {Kind::kListen, "127.0.0.1", 2323, "", ""}, "listen:127.0.0.1:2323"},
      {"listen:0.0.0.0:2323", {Kind::kListen, "0.0.0.0", 2323, "", ""}, "listen:0.0.0.0:2323"},
      {"listen:127.0.0.1:1", {Kind::kListen, "127.0.0.1", 1, "", ""}, "listen:127.0.0.1:1"},
      {"exec:sz -b 'a file'; echo:done", {Kind::kExec, "", 0, "sz -b 'a file'; echo:done", ""},
       "exec:sz -b 'a file'; echo:done"},
      {"exec-raw:sz x", {Kind::kExecRaw, "", 0, "sz x", ""}, "exec-raw:sz x"},
      {"/dev/ttyUSB0", {Kind::kDevice, "", 0, "", "/dev/ttyUSB0"}, "/dev/ttyUSB0"},
      {"modem", {Kind::kModem, "", 0, "", ""}, "modem"},
      {"modem:listen=2323", {Kind::kModem, "127.0.0.1", 2323, "", ""}, "modem"},
      {"modem:listen=[::]:23", {Kind::kModem, "::", 23, "", ""}, "modem"},
  };
  pc::SimClock clock;
  LineContext context;
  context.clock = &clock;
  for (const Good& c : cases) {
    SCOPED_TRACE(c.spec);
    std::string error;
    const auto parsed = ParseLineSpec(c.spec, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(*parsed, c.want);
    // Takes the spec text again, not the parsed result, so this is a second full pass.
    const auto line = MakeHostLine(c.spec, error, context);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Describe(), c.described);
  }
}

TEST(LineSpec, ExplainsWhatIsWrong) {
  // A missing part gets the usage message, while a port that is there but not a number from 1 to
  // 65535 is quoted back: tcp:host: is the first case, tcp:host:0 the second.
  const std::pair<const char*, const char*> cases[] = {
      {"foo:1", "unknown line type 'foo'"},
      {"ttyS0", "unknown line type 'ttyS0'"},
      {"", "no line given"},
      {"tcp:", "tcp: needs HOST:PORT"},
      {"tcp:host", "tcp: needs HOST:PORT"},
      {"tcp::23", "tcp: needs HOST:PORT"},
      {"tcp:host:", "tcp: needs HOST:PORT"},
      {"telnet:host", "telnet: needs HOST:PORT"},
      {"tcp:host:0", "bad port number '0'"},
      {"tcp:host:65536", "bad port number '65536'"},
      {"tcp:host:23x", "bad port number '23x'"},
      {"tcp:host:-1", "bad port number '-1'"},
      {"tcp:host:1000000", "bad port number '1000000'"},
      {"listen:", "listen: needs PORT or ADDR:PORT"},
      {"listen::23", "listen: needs PORT or ADDR:PORT"},
      {"listen:http", "bad port number 'http'"},
      {"exec:", "exec: needs a COMMAND"},
      {"exec-raw:", "exec-raw: needs a COMMAND"},
      {"modem:", "modem: takes nothing or listen=PORT or listen=ADDR:PORT"},
      {"modem:2323", "modem: takes nothing or listen=PORT or listen=ADDR:PORT"},
      {"modem:listen=", "modem: takes nothing or listen=PORT or listen=ADDR:PORT"},
      {"modem:listen=x", "bad port number 'x'"},
  };
  for (const auto& [spec, message] : cases) {
    SCOPED_TRACE(spec);
    std::string error;
    EXPECT_FALSE(ParseLineSpec(spec, error));
    EXPECT_EQ(error, message);
    // Without this the message left by ParseLineSpec could satisfy the check on MakeHostLine.
    error.clear();
    EXPECT_EQ(MakeHostLine(spec, error), nullptr);
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace host
