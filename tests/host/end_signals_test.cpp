// A signal that asks the program to end (SIGTERM, SIGHUP as its terminal
// goes, SIGINT) ends it in order: what its files hold back reaches the disk,
// a picture's capture cut short holds every byte received, and the process
// still dies of the signal; a second signal ends it at once.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/end_signals.h"
#include "host/lines/socket_util.h"
#include "hostsim/picture_maker/gif_encoder.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

TEST(EndSignals, TheFirstAsksToEndTheSecondEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    // Asked once, the process lives on until it has ended in order, then
    // dies of the signal.
    EXPECT_EXIT(
        {
          host::EndSignals end;
          raise(sig);
          if (host::EndSignals::received() != sig) _exit(3);
          host::EndSignals::DieOfIt();
          _exit(4);
        },
        ::testing::KilledBySignal(sig), "");
    // Asked twice, at once.
    EXPECT_EXIT(
        {
          host::EndSignals end;
          raise(sig);
          raise(sig);
          _exit(5);
        },
        ::testing::KilledBySignal(sig), "");
  }
}

// A picture of noise, which packs badly: the stream is about as large as
// the picture.
std::string NoisyGif(int width, int height) {
  namespace pictures = hostsim::pictures;
  pictures::GifLayout layout;
  layout.width = width;
  layout.height = height;
  std::vector<pictures::Rgb> colours(256);
  for (int i = 0; i < 256; ++i)
    colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                                            static_cast<std::uint8_t>(255 - i)};
  layout.global_table = colours;
  pictures::ImageBlock block;
  block.image.width = width;
  block.image.height = height;
  std::mt19937 noise(7);
  for (int i = 0; i < width * height; ++i) block.image.pixels.push_back(static_cast<std::uint8_t>(noise()));
  layout.images.push_back(std::move(block));
  std::string error;
  return pictures::EncodeGif(layout, error);
}

// Whether a process sleeps by itself (not running, nor waiting for a
// processor), and its processor time so far in clock ticks.
struct Activity {
  bool sleeping = false;
  unsigned long long ticks = 0;
  bool operator==(const Activity&) const = default;
};

Activity ActivityOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  Activity a;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i == 1) a.sleeping = field == "S";
    if (i == 12 || i == 13) a.ticks += std::stoull(field);
  }
  return a;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 10'000) <= 0) return false;
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TEST(EndSignals, APictureCutShortBySignalLeavesEveryByteReceivedInItsCapture) {
  const std::string gif = NoisyGif(320, 200);
  ASSERT_GT(gif.size(), 60'000u);
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::string pattern = (fs::temp_directory_path() / "vanto-end-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    std::string error;
    const int listener = host::ListenTcp("127.0.0.1", 0, error);
    ASSERT_GE(listener, 0) << error;

    int terminal = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      if (chdir(folder.c_str()) != 0) _exit(126);
      const std::string line = "--com1=tcp:127.0.0.1:" + std::to_string(host::LocalPort(listener));
      execl(VANTO_EXE, "vanto", line.c_str(), "--display=tty", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::atomic<bool> stop{false};
    std::thread drain([&] {
      char buffer[65536];
      while (!stop) {
        pollfd p{terminal, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        if (read(terminal, buffer, sizeof buffer) <= 0) break;
      }
    });
    pollfd p{listener, POLLIN, 0};
    const int peer = poll(&p, 1, 20'000) > 0 ? host::AcceptTcp(listener) : -1;
    ASSERT_GE(peer, 0);
    // Started: it answers an identification query once its start-up is over.
    ASSERT_TRUE(SendAll(peer, "\x1bI"));
    std::string answer;
    const auto limit = SteadyClock::now() + std::chrono::seconds(60);
    while (answer.find('\r') == std::string::npos && SteadyClock::now() < limit) {
      pollfd q{peer, POLLIN, 0};
      if (poll(&q, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(n));
    }
    ASSERT_NE(answer.find('\r'), std::string::npos) << "no answer to the identification query";
    // Two thirds of the picture as plain bytes, the host held by XOFF
    // while the program reads the header and let go by XON.
    const std::string part = gif.substr(0, gif.size() * 2 / 3);
    std::atomic<bool> paused{false}, let_go{false};
    std::thread from_program([&] {
      char buffer[256];
      while (!stop) {
        pollfd q{peer, POLLIN, 0};
        if (poll(&q, 1, 20) <= 0) continue;
        const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
          if (buffer[i] == 0x13) paused = true;
          if (buffer[i] == 0x11) {
            paused = false;
            let_go = true;
          }
        }
      }
    });
    ASSERT_TRUE(SendAll(peer, "\x1b[1g"));
    for (std::size_t sent = 0; sent < part.size();) {
      if (paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const std::size_t n = std::min<std::size_t>(1024, part.size() - sent);
      ASSERT_TRUE(SendAll(peer, std::string_view(part).substr(sent, n)));
      sent += n;
    }
    // Every byte taken: the program has let the host go on after the
    // header and waits for the next byte, using no processor.
    for (int i = 0; i < 3000 && !let_go; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(let_go) << "no XON after the header";
    // Asleep with the same processor time over a few looks: the line is
    // empty (a program with bytes waiting does not sleep).
    Activity last = ActivityOf(pid);
    for (int same = 0, i = 0; same < 3 && i < 500; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const Activity now = ActivityOf(pid);
      same = now.sleeping && now == last ? same + 1 : 0;
      last = now;
    }
    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    stop = true;
    drain.join();
    from_program.join();
    close(peer);
    close(listener);
    close(terminal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "the process dies of the signal";
    const std::string capture = Slurp(folder / "GIFCAP.$$$");
    EXPECT_EQ(capture.size(), part.size());
    EXPECT_TRUE(capture == part) << "the capture is every byte received";
    fs::remove_all(folder);
  }
}

}  // namespace
