// The machine's DOS environment is its own: COMSPEC, PATH, PROMPT and
// VANTO's variables, and only what the user passes in by name besides.
#include "host/runner/dos_environment.h"

#include <gtest/gtest.h>

#include <map>

namespace host {
namespace {

// A host environment of its own for each case.
struct Host {
  std::map<std::string, std::string> variables;
  // The returned function holds a pointer to this Host, so the Host has to outlive it. A name that
  // isn't there gives null, while one set to nothing, like KTGIF below, gives an empty string.
  HostVariable Lookup() const {
    return [this](const char* name) -> const char* {
      const auto v = variables.find(name);
      return v == variables.end() ? nullptr : v->second.c_str();
    };
  }
};

const Host kUsersHost{{{"PATH", "/usr/local/bin:/usr/bin"},
                       {"OLDPWD", "/home/me/private"},
                       {"API_TOKEN", "s3cr3t"},
                       {"SHELL", "/bin/bash"},
                       {"KTOPT", "hn"},
                       {"DSZPORT", "2"},
                       {"KTGIF", ""},
                       {"TEMP", "/tmp"}}};

TEST(DosEnvironment, HoldsItsOwnVariablesAndNoneOfTheHosts) {
  // With no choice made, the sdl display leads to the machine's own COMSPEC; the letter 'M' turns
  // up in both COMSPEC and PATH. KTGIF is set but empty, and the expected list leaves it out.
  const DosVariables env = MakeDosEnvironment("", "sdl", 'M', {}, kUsersHost.Lookup());
  EXPECT_EQ(env, (DosVariables{{"COMSPEC", "M:\\COMMAND.COM"},
                               {"PATH", "M:\\"},
                               {"PROMPT", "$P$G"},
                               {"KTOPT", "hn"},
                               {"DSZPORT", "2"}}));
}

TEST(DosEnvironment, ComspecFollowsTheOptionThenTheUsersThenTheDisplay) {
  Host with_comspec = kUsersHost;
  with_comspec.variables["COMSPEC"] = "/usr/bin/zsh";
  const struct {
    const char* choice;
    const char* display;
    // A reference, so the Host{} in the last row is a temporary; brace initialisation of the
    // aggregate keeps it alive as long as the array.
    const Host& host;
    const char* comspec;
  } cases[] = {
      {"", "sdl", kUsersHost, "M:\\COMMAND.COM"},
      {"", "tty", kUsersHost, "/bin/bash"},
      {"", "tty", with_comspec, "/usr/bin/zsh"},
      {"machine", "tty", with_comspec, "M:\\COMMAND.COM"},
      {"host", "sdl", kUsersHost, "/bin/bash"},
      {"host", "sdl", Host{}, "/bin/sh"},
  };
  for (const auto& c : cases) {
    const DosVariables env = MakeDosEnvironment(c.choice, c.display, 'M', {}, c.host.Lookup());
    // Stops the test before env[0] is read from an empty list. COMSPEC has to be the first entry.
    ASSERT_FALSE(env.empty());
    EXPECT_EQ(env[0], (std::pair<std::string, std::string>{"COMSPEC", c.comspec}))
        << c.choice << " " << c.display;
  }
}

TEST(DosEnvironment, TheEnvOptionsPassOrSetVariablesByName) {
  // TEMP takes the host's value; "path=..." is stored in capitals and replaces PATH where it
  // stands; "lang=C" is added at the end as LANG; NOT_SET, unknown to the host, adds nothing.
  const DosVariables env = MakeDosEnvironment(
      "", "sdl", 'M', {"TEMP", "path=C:\\BIN;M:\\", "lang=C", "NOT_SET"},
      kUsersHost.Lookup());
  EXPECT_EQ(env, (DosVariables{{"COMSPEC", "M:\\COMMAND.COM"},
                               {"PATH", "C:\\BIN;M:\\"},
                               {"PROMPT", "$P$G"},
                               {"KTOPT", "hn"},
                               {"DSZPORT", "2"},
                               {"TEMP", "/tmp"},
                               {"LANG", "C"}}));
}

}  // namespace
}  // namespace host
