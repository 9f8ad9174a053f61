/*
 * Checks how a list of option strings becomes a ListenOptions, through the parser's return value,
 * the fields it fills and the exact error text it gives. What concerns listening sits in
 * ListenOptions itself, and what a call needs sits in its session member. Good options are read
 * back field by field, bad ones run through a table of arguments and expected errors, and the help
 * text is searched for option names. Each parse that is checked for its fields starts from a fresh
 * ListenOptions, because values left by an earlier one would hide a default.
 */
#include "hostsim/command_line.h"

#include <gtest/gtest.h>

namespace hostsim {
namespace {

TEST(CommandLineTest, ReadsEveryOption) {
  ListenOptions o;
  std::string error;
  // The library folder has to exist, or the parser refuses it as the table of bad values shows, so
  // the test names the temporary folder.
  const std::string library = ::testing::TempDir();
  ASSERT_TRUE(ParseCommandLine({"--port=0", "--bind=127.0.0.2", "--library=" + library, "--user=ME",
                                "--password=pw", "--idle=90", "--seed=42", "--once",
                                "--pictures=/tmp/pics", "--picture-speed=9600", "--max-callers=300",
                                "--telnet-port=2424"},
                               o, error))
      << error;
  // A second, nearly empty command line shows the defaults that the full one above has
  // overwritten.
  ListenOptions d;
  ASSERT_TRUE(ParseCommandLine({"--data=/srv/club"}, d, error));
  EXPECT_EQ(d.data_dir, "/srv/club");
  EXPECT_EQ(d.telnet_port, -1) << "no telnet port unless asked";
  EXPECT_TRUE(d.session.guest);
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.bind_address, "127.0.0.2");
  EXPECT_EQ(o.session.library_dir, library);
  EXPECT_TRUE(o.library_given);
  EXPECT_EQ(o.session.user_id, "ME");
  EXPECT_EQ(o.session.password, "pw");
  // The option is given in seconds and kept in milliseconds: 90 becomes 90000.
  EXPECT_EQ(o.session.idle_timeout_ms, 90000);
  EXPECT_EQ(o.session.conference_seed, 42u);
  EXPECT_TRUE(o.once);
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.session.picture_dir, "/tmp/pics");
  EXPECT_TRUE(o.pictures_given);
  EXPECT_EQ(o.session.picture_bps, 9600);
  EXPECT_EQ(o.max_callers, 300);
  EXPECT_EQ(o.telnet_port, 2424);
}

TEST(CommandLineTest, RefusesBadValues) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Most rows break one option by itself. The last two are about a pair: --telnet-port=2323 alone
  // already clashes, because 2323 is the port in force when --port is not given.
  const Case cases[] = {
      {{"--port=65536"}, "bad port '65536'"},
      {{"--port=12x"}, "bad port '12x'"},
      {{"--port="}, "bad port ''"},
      {{"--bind=localhost"}, "bad address 'localhost'"},
      {{"--idle=0"}, "bad idle time '0'"},
      {{"--user="}, "the user ID must not be empty"},
      {{"--password="}, "the password must not be empty"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--pictures="}, "the picture folder must not be empty"},
      {{"--library="}, "the library folder must not be empty"},
      {{"--library=/nonexistent"}, "the library folder '/nonexistent' does not exist"},
      {{"--library=/dev/null"}, "the library folder '/dev/null' is not a folder"},
      {{"--picture-speed=299"}, "bad picture speed '299'"},
      {{"--picture-speed=fast"}, "bad picture speed 'fast'"},
      {{"--max-callers=0"}, "bad number of callers '0' (1 to 10000)"},
      // The default password is public: beyond this machine it must be set.
      {{"--bind=0.0.0.0"}, "listening on 0.0.0.0 needs a --password of its own for the guest (or --no-guest)"},
      {{"--bind=192.0.2.2", "--password=demo"},
       "listening on 192.0.2.2 needs a --password of its own for the guest, not the one --help "
       "shows (or --no-guest)"},
      {{"--data="}, "the data folder must not be empty"},
      {{"--telnet-port=65536"}, "bad telnet port '65536'"},
      {{"--telnet-port=2323"}, "the telnet port must differ from --port (2323)"},
      {{"--port=23", "--telnet-port=23"}, "the telnet port must differ from --port (23)"},
  };
  for (const Case& c : cases) {
    ListenOptions o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, o, error)) << c.args[0];
    // The whole text is compared, so a change of wording in the parser has to be made here too.
    EXPECT_EQ(error, c.error);
  }
  ListenOptions o;
  std::string error;
  // The same address was refused in the table without a password and is accepted with one that
  // differs from the password --help shows.
  EXPECT_TRUE(ParseCommandLine({"--bind=0.0.0.0", "--password=long-and-private"}, o, error));
  // Without a guest, only members log on: their passwords are their own.
  ListenOptions members_only;
  EXPECT_TRUE(ParseCommandLine({"--bind=0.0.0.0", "--no-guest"}, members_only, error)) << error;
  EXPECT_FALSE(members_only.session.guest);
}

TEST(CommandLineTest, HelpListsTheOptions) {
  ListenOptions o;
  std::string error;
  // Asking for help counts as a successful parse: the result is true and the help flag tells it
  // apart from an ordinary start.
  ASSERT_TRUE(ParseCommandLine({"--help"}, o, error));
  EXPECT_TRUE(o.help);
  for (const char* option : {"--port=", "--bind=", "--library=", "--user=", "--password=",
                             "--idle=", "--seed=", "--once", "--help", "--pictures=",
                             "--picture-speed=", "--data=", "--no-guest", "--max-callers="})
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace hostsim
