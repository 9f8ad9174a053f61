// The rules that read environment variables and command-line options into
// the settings, on their own.
#include <gtest/gtest.h>

#include <map>

#include "core/config_options.h"

namespace vanto::options {
namespace {

// The text is read whole or refused whole. Spaces around the number are dropped, a sign comes
// first, and only a $ makes it hexadecimal, so -$10 is -16 while 2E8 has no value. A leading zero
// does not mean octal: 0400 is 400. The largest value taken is 4294967295, and one more gives no
// value instead of wrapping.
TEST(ParseNumber, ReadsTheWholeValue) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"5", 5},          {"  42  ", 42},   {"+7", 7},         {"-3", -3},
      {"$2E8", 0x2E8},   {"$2e8", 0x2E8},  {"-$10", -16},     {"0400", 400},
      {"", {}},          {" ", {}},        {"x", {}},         {"12x", {}},
      {"1 2", {}},       {"$", {}},        {"$G", {}},        {"2E8", {}},
      {"- 5", {}},       {"4294967295", 4294967295ll},        {"4294967296", {}},
      {"$FFFFFFFFF", {}}, {"99999999999999999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

// Zero also stands for text that cannot be used, so a caller cannot tell it from a written 0. The
// -1 case shows that values are refused, not cut to 16 bits: cut, it would come out as 65535.
TEST(OverrideValue, IsZeroUnlessASixteenBitNumber) {
  EXPECT_EQ(OverrideValue("$2E8"), 0x2E8);
  EXPECT_EQ(OverrideValue("65535"), 65535);
  EXPECT_EQ(OverrideValue("65536"), 0);
  EXPECT_EQ(OverrideValue("-1"), 0);
  EXPECT_EQ(OverrideValue("five"), 0);
}

TEST(DropTrailingBackslash, KeepsADriveRoot) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\DL\\", "C:\\DL"}, {"C:\\", "C:\\"}, {"PICS\\", "PICS"}, {"\\", ""},
      {"PICS", "PICS"},       {"", ""},         {"A\\\\", "A\\"},
  };
  for (const auto& [in, out] : cases) {
    std::string path = in;
    DropTrailingBackslash(path);
    EXPECT_EQ(path, out) << in;
  }
}

// The value is whatever follows the letter and may be empty, as for /B. Without a leading slash or
// dash, or without a letter after it, there is no option at all, so callers must test the result
// before using it.
TEST(OptionOf, TakesSlashOrDashAndUpperCasesTheLetter) {
  EXPECT_EQ(OptionOf("-c2")->letter, 'C');
  EXPECT_EQ(OptionOf("-c2")->value, "2");
  EXPECT_EQ(OptionOf("/B")->value, "");
  EXPECT_FALSE(OptionOf("/"));
  EXPECT_FALSE(OptionOf("C2"));
  EXPECT_FALSE(OptionOf(""));
}

struct Env {
  std::map<std::string, std::string> vars;
  // The reader keeps a pointer to this Env, which must therefore outlive it. An unset name reads
  // as an empty string, so the rules under test see no difference between unset and empty.
  EnvReader reader() const {
    return [this](std::string_view name) {
      const auto it = vars.find(std::string(name));
      return it == vars.end() ? std::string() : it->second;
    };
  }
};

// Starts from default settings, so whatever a test does not set shows the default. The result of
// ApplyEnvironment is passed on only when a caller gives somewhere to put it.
TerminalSettings FromEnvironment(const Env& env, bool* valid = nullptr) {
  TerminalSettings s;
  const bool ok = ApplyEnvironment(s, env.reader());
  if (valid) *valid = ok;
  return s;
}

TEST(Environment, OptionLettersSwitchSettings) {
  const TerminalSettings s = FromEnvironment({{{"KTOPT", "hnq"}}});
  EXPECT_FALSE(s.fullDuplex);
  EXPECT_FALSE(s.noise);
  EXPECT_TRUE(s.sendXonAtStart);
  EXPECT_FALSE(s.exitAfterTransfer);
  EXPECT_FALSE(s.dropDtrOnExit);

  // Characters such as ? and 7 have no effect on the settings checked here, and fullDuplex stays
  // on because no H is given.
  const TerminalSettings all = FromEnvironment({{{"KTOPT", "DIXZ?7"}}});
  EXPECT_TRUE(all.dropDtrOnExit);
  EXPECT_TRUE(all.bandedIL);
  EXPECT_TRUE(all.exitAfterTransfer);
  EXPECT_TRUE(all.forceMono);
  EXPECT_TRUE(all.fullDuplex);
}

TEST(Environment, PathsAndNamesFollowTheirRulesAndCapacities) {
  const std::string longName(80, 'M');
  // 304 characters in all, well over the 255 that are kept.
  const std::string longPath = "C:\\" + std::string(300, 'P') + "\\";
  const TerminalSettings s = FromEnvironment(
      {{{"KTGIF", "PICS\\"}, {"KTPATH", longPath}, {"KTMAC", longName}}});
  EXPECT_EQ(s.gifPath, "PICS");
  EXPECT_EQ(s.transferPath.size(), 255u);
  EXPECT_EQ(s.macroFileName, std::string(64, 'M'));
  EXPECT_EQ(FromEnvironment({{{"KTGIF", "C:\\"}}}).gifPath, "C:\\");
  EXPECT_EQ(FromEnvironment({}).macroFileName, "VANTO.FKS");
}

// KTPORT wins when both are set. Only the first character counts, taken as its distance from '0':
// 4x gives 4, and A gives 65 - 48 = 17. The port is stored even when it is refused, so the caller
// has to look at the returned flag, not only at the number.
TEST(Environment, PortComesFromKtportThenDszport) {
  struct Case {
    Env env;
    int port;
    bool valid;
  };
  const Case cases[] = {
      {{}, 1, true},
      {{{{"DSZPORT", "2"}}}, 2, true},
      {{{{"KTPORT", "3"}, {"DSZPORT", "2"}}}, 3, true},
      {{{{"KTPORT", "4x"}}}, 4, true},
      {{{{"KTPORT", "9"}}}, 9, false},
      {{{{"KTPORT", "0"}}}, 0, false},
      {{{{"DSZPORT", "A"}}}, 'A' - '0', false},
  };
  for (const Case& c : cases) {
    bool valid = false;
    const TerminalSettings s = FromEnvironment(c.env, &valid);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(valid, c.valid);
  }
}

TEST(Environment, AddressAndIrqOverridesAreNumbersOrZero) {
  const TerminalSettings s = FromEnvironment({{{"KTBASE", "$3E8"}, {"KTIRQ", "5"}}});
  EXPECT_EQ(s.baseOverride, 0x3E8);
  EXPECT_EQ(s.irqOverride, 5);
  // Without the $, 3E8 is not a decimal number, so it gives zero instead of a wrong address.
  const TerminalSettings bad = FromEnvironment({{{"KTBASE", "3E8"}, {"KTIRQ", "five"}}});
  EXPECT_EQ(bad.baseOverride, 0);
  EXPECT_EQ(bad.irqOverride, 0);
}

TerminalSettings WithStartOptions(std::vector<std::string> args) {
  TerminalSettings s;
  ApplyStartOptions(s, args);
  return s;
}

TEST(StartOptions, SwitchesAndValues) {
  const TerminalSettings s =
      WithStartOptions({"/D", "/h", "-q", "/X", "/z", "/N", "/C3", "/LMY.FKS", "/T400"});
  EXPECT_TRUE(s.dropDtrOnExit);
  EXPECT_FALSE(s.fullDuplex);
  EXPECT_TRUE(s.sendXonAtStart);
  EXPECT_TRUE(s.exitAfterTransfer);
  EXPECT_TRUE(s.forceMono);
  EXPECT_FALSE(s.noise);
  EXPECT_EQ(s.port, 3);
  EXPECT_EQ(s.macroFileName, "MY.FKS");
  EXPECT_EQ(s.scrollbackLines, 400);
}

TEST(StartOptions, PathsKeepADriveRootAndIgnoreAnEmptyValue) {
  EXPECT_EQ(WithStartOptions({"/FC:\\DL\\"}).transferPath, "C:\\DL");
  EXPECT_EQ(WithStartOptions({"/FC:\\"}).transferPath, "C:\\");
  // The second /G has no value and must leave the path set by the first one alone.
  EXPECT_EQ(WithStartOptions({"/GC:\\PICS", "/G"}).gifPath, "C:\\PICS");
  EXPECT_EQ(WithStartOptions({"/L"}).macroFileName, "VANTO.FKS");
  EXPECT_EQ(WithStartOptions({"/G" + std::string(70, 'g')}).gifPath.size(), 64u);
}

// Arguments are applied from left to right, each overwriting what an earlier one set.
TEST(StartOptions, LaterArgumentsWin) {
  const TerminalSettings s = WithStartOptions({"/C2", "/FA", "/C4", "/FB"});
  EXPECT_EQ(s.port, 4);
  EXPECT_EQ(s.transferPath, "B");
}

// One letter has two meanings, told apart by whether a value follows: /I switches bandedIL and
// leaves the IRQ alone, /I5 sets the IRQ and leaves bandedIL off.
TEST(StartOptions, IrqOptionWithoutValueMeansBandedInterlace) {
  const TerminalSettings alone = WithStartOptions({"/I"});
  EXPECT_TRUE(alone.bandedIL);
  EXPECT_EQ(alone.irqOverride, 0);
  const TerminalSettings five = WithStartOptions({"/I5"});
  EXPECT_FALSE(five.bandedIL);
  EXPECT_EQ(five.irqOverride, 5);
  EXPECT_EQ(WithStartOptions({"/A$2E8"}).baseOverride, 0x2E8);
  EXPECT_EQ(WithStartOptions({"/Ax"}).baseOverride, 0);
}

// A refused value leaves the default of 24 and is not moved to the nearest limit: /T401 does not
// become 400.
TEST(StartOptions, ScrollbackLinesOutsideOneTo400AreIgnored) {
  for (const char* arg : {"/T0", "/T401", "/Tx", "/T", "/T-5"})
    EXPECT_EQ(WithStartOptions({arg}).scrollbackLines, 24) << arg;
  EXPECT_EQ(WithStartOptions({"/T1"}).scrollbackLines, 1);
}

TEST(StartOptions, PortUsesOnlyTheThirdCharacter) {
  EXPECT_EQ(WithStartOptions({"/C12"}).port, 1);
  EXPECT_EQ(WithStartOptions({"/C"}).port, 0);  // refused later as an invalid port
}

// The speed, parity, data bits and stop bits are left to ApplyLineOptions, so here they keep their
// defaults. C9 has no slash or dash and is no option, so the port stays 1.
TEST(StartOptions, LineOptionsAndOtherArgumentsAreIgnored) {
  const TerminalSettings s = WithStartOptions({"/B2400", "/PE", "/W7", "/S2", "C9", "/Y", "/O"});
  EXPECT_EQ(s.baud, 0);
  EXPECT_EQ(s.parity, 'N');
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.stopBits, 1);
  EXPECT_EQ(s.port, 1);
}

TEST(Requests, FindUsageAndViewerOptionsAnywhere) {
  EXPECT_TRUE(WantsUsage({"/C9", "-?"}));
  EXPECT_FALSE(WantsUsage({"?"}));
  // The G after the letter is only its value and does not hide the request.
  EXPECT_TRUE(WantsViewerAtOnce({"/EG"}));
  EXPECT_TRUE(WantsViewerAfterOptions({"/X", "-o"}));
  EXPECT_FALSE(WantsViewerAfterOptions({"O"}));
}

TEST(LineOptions, ApplyOverThePortSettings) {
  struct Case {
    std::vector<std::string> args;
    std::uint16_t baud;
    char parity;
    int dataBits, stopBits;
  };
  // The port was left at 9600 N81.
  const Case cases[] = {
      {{"/Pe"}, 9600, 'E', 8, 1},
      {{"/PM"}, 9600, 'N', 8, 1},
      {{"/W7", "/S2"}, 9600, 'N', 7, 2},
      {{"/B2400"}, 2400, 'N', 8, 1},
      {{"/B0300"}, 9600, 'N', 8, 1},   // first character must be 1 to 9
      {{"/B24x"}, 9600, 'N', 8, 1},    // not a number: the port's speed stays
      {{"/B99999"}, 57600, 'N', 8, 1},   // beyond 16 bits: the fastest speed
      {{"/B115200"}, 57600, 'N', 8, 1},
      {{"/W9", "/W4", "/S3", "/S0"}, 9600, 'N', 8, 1},
      {{"/W5", "/S1"}, 9600, 'N', 5, 1},
      {{"/P", "/W", "/S", "/B"}, 9600, 'N', 8, 1},
      {{"/C3", "/A$2E8", "/I5"}, 9600, 'N', 8, 1},
  };
  for (const Case& c : cases) {
    TerminalSettings s;
    // Differs from the default of 0, so a refused /B shows that the speed was kept, not reset.
    s.baud = 9600;
    ApplyLineOptions(s, c.args);
    EXPECT_EQ(s.baud, c.baud) << c.args[0];
    EXPECT_EQ(s.parity, c.parity) << c.args[0];
    EXPECT_EQ(s.dataBits, c.dataBits) << c.args[0];
    EXPECT_EQ(s.stopBits, c.stopBits) << c.args[0];
    // The /C3 and /A$2E8 case relies on these two checks: options for the port itself must have no
    // effect at this stage.
    EXPECT_EQ(s.port, 1);
    EXPECT_EQ(s.baseOverride, 0);
  }
}

}  // namespace
}  // namespace vanto::options
