// The terminal display on a pseudo-terminal whose far end the test plays:
// a sixel picture fits the size in pixels that the window size gives, else
// the one the terminal answers when asked, else 8 x 16 pixel cells.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "ansi_screen.h"

namespace {

#ifdef FRONTEND_DEMO_PATH
constexpr const char* kDemo = FRONTEND_DEMO_PATH;
#else
constexpr const char* kDemo = nullptr;
#endif

constexpr int kRows = 30, kColumns = 100;

TEST(SixelPixels, ThePictureFitsTheSizeTheTerminalTells) {
  ASSERT_NE(kDemo, nullptr);
  struct Case {
    const char* what;
    unsigned short x_pixels, y_pixels;  // in the window size
    const char* answer;                 // to the queries; nullptr: none comes
    bool asked;
    int image_w, image_h;  // the terminal but its last row
  } cases[] = {
      {"the window size", 1000, 600, nullptr, false, 1000, 580},
      {"text area and cell", 0, 0, "\x1b[4;690;1100t\x1b[6;23;11t", true, 1100, 667},
      {"the cell alone", 0, 0, "\x1b[6;20;10t", true, 1000, 580},
      {"no answer", 0, 0, nullptr, true, 800, 464},
      {"zeros", 0, 0, "\x1b[4;0;0t\x1b[6;0;0t", true, 800, 464},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    size.ws_xpixel = c.x_pixels;
    size.ws_ypixel = c.y_pixels;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      execl(kDemo, "frontend-demo", "--sixel", static_cast<char*>(nullptr));
      _exit(127);
    }
    host::testing::AnsiScreen screen(kRows, kColumns);
    std::string shown;
    bool answered = false;
    const auto fits = [&] {
      return !screen.images.empty() && screen.images.back().image.width == c.image_w &&
             screen.images.back().image.height == c.image_h;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fits() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{terminal, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(n));
      screen.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      if (c.answer && !answered && shown.find("\x1b[16t") != std::string::npos) {
        ASSERT_GT(write(terminal, c.answer, std::char_traits<char>::length(c.answer)), 0);
        answered = true;
      }
    }
    EXPECT_EQ(shown.find("\x1b[14t\x1b[16t") != std::string::npos, c.asked);
    ASSERT_FALSE(screen.images.empty()) << "no image came";
    EXPECT_EQ(screen.images.back().image.width, c.image_w);
    EXPECT_EQ(screen.images.back().image.height, c.image_h);

    // F10 quits; what the demo writes on its way out is read to the end.
    ASSERT_GT(write(terminal, "\x1b[21~", 5), 0);
    for (;;) {
      pollfd p{terminal, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      char buffer[4096];
      if (read(terminal, buffer, sizeof buffer) <= 0) break;
    }
    close(terminal);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

}  // namespace
