// Runs the vanto program on the real clock against a TCP host played by this
// program, which sends an on-line GIF picture as plain bytes (ESC [ 1 g and
// the stream) as fast as the line takes them, stopping on XOFF and going on
// at XON as a host does.  The figure: the picture's bytes from the line to
// the screen and the capture file, from the program's XON (its display is
// ready) until the capture holds the whole picture (the trailer has been
// read, every row drawn).
//
//   picture-line [--program=PATH] [--runs=N] [--display=tty|none|both] [--size=WxH]...
//                [--wrap=COMMAND]
//
// Without --size: a 1024x768 and a 4000x3000 picture, both photograph-like
// (smooth colour changes and grain, as a scanned picture has), 256 colours.
// The card is a VGA with a 1024x768 256-colour mode (Video 7).  With
// --display=tty the program draws into a pseudo-terminal whose output is
// read and dropped.
//
// --program runs another build of vanto (the one built beside the benchmark
// unless given), to compare two.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/picture_maker/gif_encoder.h"
#include "host/lines/socket_util.h"

namespace {

// The program measured: the one built with the benchmark unless --program names another.
const char* g_program = VANTO_PROGRAM;

using SteadyClock = std::chrono::steady_clock;
namespace pictures = hostsim::pictures;

// A photograph-like picture: overlapping soft waves of colour with grain.
std::string PhotoLikeGif(int width, int height) {
  pictures::GifLayout layout;
  layout.width = width;
  layout.height = height;
  std::vector<pictures::Rgb> colours(256);
  for (int i = 0; i < 256; ++i)
    colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                            static_cast<std::uint8_t>((i * 7) & 255)};
  layout.global_table = colours;
  pictures::ImageBlock block;
  block.image.width = width;
  block.image.height = height;
  block.image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::mt19937 grain(1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double v = 128 + 60 * std::sin(x / 53.0 + y / 97.0) + 40 * std::cos(y / 41.0 - x / 131.0);
      const int noisy = static_cast<int>(v) + static_cast<int>(grain() % 9) - 4;
      block.image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(std::clamp(noisy, 0, 255));
    }
  layout.images.push_back(std::move(block));
  std::string error;
  std::string gif = pictures::EncodeGif(layout, error);
  if (gif.empty()) std::fprintf(stderr, "picture-line: %s\n", error.c_str());
  return gif;
}

bool SendAll(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 10'000) <= 0) return false;
    const ssize_t sent = send(fd, bytes, n, MSG_NOSIGNAL);
    if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (sent <= 0) return false;
    bytes += sent;
    n -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Reads from the line until `byte` comes; false after `timeout_ms`.
bool AwaitByte(int fd, char byte, int timeout_ms) {
  const auto limit = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - SteadyClock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[256];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    if (std::memchr(buffer, byte, static_cast<std::size_t>(n))) return true;
  }
}

struct Program {
  pid_t pid = -1;
  int terminal = -1;
};

Program Start(const std::string& display, std::uint16_t port, const std::string& folder,
              const std::string& wrap) {
  const std::string line = "--com1=tcp:127.0.0.1:" + std::to_string(port);
  const std::string shown = "--display=" + display;
  Program p;
  if (display == "tty") {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    p.pid = forkpty(&p.terminal, nullptr, nullptr, &size);
  } else {
    p.pid = fork();
  }
  if (p.pid == 0) {
    if (display != "tty") {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
    }
    setenv("TERM", "xterm-256color", 1);
    if (chdir(folder.c_str()) != 0) _exit(126);
    const char* args[] = {"--svga=video7", line.c_str(), shown.c_str()};
    if (wrap.empty()) {
      execl(g_program, "vanto", args[0], args[1], args[2], static_cast<char*>(nullptr));
    } else {
      const std::string command = "exec " + wrap + " \"$@\"";
      execl("/bin/sh", "sh", "-c", command.c_str(), "sh", g_program, args[0], args[1], args[2],
            static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  return p;
}

struct Result {
  double seconds = 0;
  bool ok = false;
};

std::size_t FileSize(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

Result RunOnce(const std::string& display, const std::string& gif, const std::string& folder,
               const std::string& wrap) {
  Result r;
  std::string error;
  const int listener = host::ListenTcp("127.0.0.1", 0, error);
  if (listener < 0) {
    std::fprintf(stderr, "listen: %s\n", error.c_str());
    return r;
  }
  const std::string capture = folder + "/GIFCAP.$$$";
  std::filesystem::remove(capture);
  Program program = Start(display, host::LocalPort(listener), folder, wrap);
  if (program.pid < 0) {
    close(listener);
    return r;
  }
  std::thread drain;
  if (program.terminal >= 0) {
    drain = std::thread([&] {
      char buffer[65536];
      ssize_t n;
      while ((n = read(program.terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
      }
    });
  }
  int peer = -1;
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, 10'000) > 0) peer = host::AcceptTcp(listener);
  static constexpr char kQuery[] = "\x1bI";
  if (peer >= 0 && SendAll(peer, kQuery, 2) && AwaitByte(peer, '\r', 60'000)) {
    // The host goes on sending until an XOFF and resumes at the XON; the
    // clock starts at the last XON.
    std::atomic<bool> paused{false}, done{false};
    std::atomic<long long> xon_at{0};
    std::thread listener_thread([&] {
      while (!done) {
        pollfd q{peer, POLLIN, 0};
        if (poll(&q, 1, 20) <= 0) continue;
        char buffer[256];
        const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
        if (n == 0) break;
        for (ssize_t i = 0; i < n; ++i) {
          if (buffer[i] == 0x13) paused = true;
          if (buffer[i] == 0x11) {
            xon_at = SteadyClock::now().time_since_epoch().count();
            paused = false;
          }
        }
      }
    });
    const std::string stream = "\x1b[1g" + gif;
    std::size_t sent = 0;
    bool ok = true;
    while (ok && sent < stream.size()) {
      if (paused) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      const std::size_t n = std::min<std::size_t>(4096, stream.size() - sent);
      ok = SendAll(peer, stream.data() + sent, n);
      sent += n;
    }
    const auto limit = SteadyClock::now() + std::chrono::seconds(120);
    while (ok && FileSize(capture) < gif.size() && SteadyClock::now() < limit)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto t1 = SteadyClock::now();
    r.ok = ok && FileSize(capture) == gif.size() && xon_at != 0;
    if (r.ok) {
      const auto t0 = SteadyClock::time_point(SteadyClock::duration(xon_at.load()));
      r.seconds = std::chrono::duration<double>(t1 - t0).count();
    }
    done = true;
    listener_thread.join();
  }
  kill(program.pid, SIGTERM);
  int status = 0;
  waitpid(program.pid, &status, 0);
  if (drain.joinable()) drain.join();
  if (program.terminal >= 0) close(program.terminal);
  if (peer >= 0) close(peer);
  close(listener);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string which = "both";
  std::string wrap;
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    int w = 0, h = 0;
    if (a.rfind("--program=", 0) == 0) g_program = argv[i] + 10;
    else if (a.rfind("--runs=", 0) == 0) runs = std::max(1, std::atoi(a.c_str() + 7));
    else if (a.rfind("--display=", 0) == 0) which = a.substr(10);
    else if (a.rfind("--wrap=", 0) == 0) wrap = a.substr(7);
    else if (std::sscanf(a.c_str(), "--size=%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 65535 && h <= 65535)
      sizes.emplace_back(w, h);
    else {
      std::fprintf(stderr, "usage: %s [--program=PATH] [--runs=N] [--display=tty|none|both] [--size=WxH]... [--wrap=COMMAND]\n",
                   argv[0]);
      return 2;
    }
  }
  if (sizes.empty()) sizes = {{1024, 768}, {4000, 3000}};
  signal(SIGPIPE, SIG_IGN);
  char folder[] = "/tmp/vanto-picture-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  std::vector<std::string> displays;
  if (which == "both" || which == "tty") displays.push_back("tty");
  if (which == "both" || which == "none") displays.push_back("none");
  int failures = 0;
  for (const auto& [w, h] : sizes) {
    const std::string gif = PhotoLikeGif(w, h);
    if (gif.empty()) return 1;
    for (const std::string& display : displays) {
      std::vector<double> rates;
      for (int i = 0; i < runs; ++i) {
        const Result r = RunOnce(display, gif, folder, wrap);
        if (!r.ok) {
          std::printf("%dx%d --display=%-4s run %d: the picture did not complete\n", w, h, display.c_str(), i + 1);
          ++failures;
          continue;
        }
        rates.push_back(static_cast<double>(gif.size()) / 1e6 / r.seconds);
        std::printf("%dx%d --display=%-4s run %d: %.2f MB in %.3f s after the XON: %.1f MB/s\n", w, h,
                    display.c_str(), i + 1, static_cast<double>(gif.size()) / 1e6, r.seconds, rates.back());
      }
      if (!rates.empty()) {
        std::sort(rates.begin(), rates.end());
        std::printf("%dx%d --display=%-4s line to screen and capture: median %.1f MB/s, slowest %.1f, fastest %.1f\n",
                    w, h, display.c_str(), rates[rates.size() / 2], rates.front(), rates.back());
      }
    }
  }
  std::filesystem::remove_all(folder);
  return failures ? 1 : 0;
}
