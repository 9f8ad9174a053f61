/*
 * Makes displays by name with MakeFrontend and checks what can be seen without a real terminal or
 * window: the factory's answers and error texts, the display that shows nothing, and the terminal
 * display's refusal to open. A display is made first and opened separately, so a known name gives
 * an object even where Open would fail.
 */
#include "host/frontend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace host {
namespace {

TEST(MakeFrontend, KnowsTheDisplaysByName) {
  struct Case {
    const char* name;
    bool made;
    const char* error;
  } cases[] = {
      {"tty", true, ""},
      {"none", true, ""},
      {"sdl", true, ""},
      {"x11", false, "unknown display 'x11' (tty, sdl, none)"},
      {"", false, "unknown display '' (tty, sdl, none)"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto frontend = MakeFrontend(c.name, error);
    EXPECT_EQ(frontend != nullptr, c.made) << c.name;
    // On success the error text stays empty, as it was passed in.
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(MakeFrontend, NoneShowsNothingAndHasNoKeys) {
  std::string error;
  const auto none = MakeFrontend("none", error);
  ASSERT_TRUE(none->Open(error));
  none->Present(pc::Frame{});
  std::vector<std::uint16_t> keys;
  none->PollKeys(keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(none->input_fd(), -1);
  EXPECT_EQ(none->pending_input_ms(), 0);
  none->Close();
}

// Standard input is swapped for /dev/null while `body` runs.
template <typename Body>
void WithoutTerminalInput(Body body) {
  const int saved = dup(STDIN_FILENO);
  const int null_fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(saved, 0);
  ASSERT_GE(null_fd, 0);
  dup2(null_fd, STDIN_FILENO);
  close(null_fd);
  // A failed ASSERT inside the body returns only from the body, so standard input is still put
  // back afterwards for the tests that follow.
  body();
  dup2(saved, STDIN_FILENO);
  close(saved);
}

TEST(MakeFrontend, TerminalDisplayRefusesToOpenWithoutATerminal) {
  WithoutTerminalInput([] {
    std::string error;
    const auto tty = MakeFrontend("tty", error);
    ASSERT_NE(tty, nullptr);
    EXPECT_FALSE(tty->Open(error));
    EXPECT_NE(error.find("needs a terminal"), std::string::npos) << error;
    EXPECT_EQ(tty->input_fd(), -1);
    tty->Close();  // harmless after a failed Open
  });
}

}  // namespace
}  // namespace host
