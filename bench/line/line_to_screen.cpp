// Runs the vanto program on the real clock against a TCP host played by
// this program and measures how fast coloured text goes from the line to the
// screen: with the terminal display on a pseudo-terminal (whose output is
// read and thrown away, as a fast terminal would) and with no display.
//
// Each run starts a fresh vanto, waits for it to answer an identification
// query (so start-up and its pause are over), then sends the text followed
// by another query; the answer to that one comes after the last byte before
// it has been written to the screen, since the program takes received bytes
// in order.  The figures: line throughput, the program's processor time
// over the same span, how long it waited for a processor while it could
// have run (other work on the machine) and how often it slept by itself,
// and the spread over the runs.
//
//   line-to-screen [--program=PATH] [--mb=N] [--runs=N] [--display=tty|none|both]
//                  [--text=menu|scroll] [--wrap=COMMAND]
//
// --text=menu (the default) sends menu-like text, a colour change every
// dozen bytes; --text=scroll sends lines of about 85 bytes with two colour
// changes each and CR LF, so that every line scrolls the screen.  With
// --display=tty the same bytes are also written by `cat` into a
// pseudo-terminal read the same way, the time the terminal side needs by
// itself, and the program's time is given as a multiple of it.
//
// --wrap runs the program under another one, a profiler for instance:
// --wrap="valgrind --tool=callgrind".
//
// --program runs another build of vanto (the one built beside the benchmark
// unless given), to compare two.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/lines/socket_util.h"

namespace {

// The program measured: the one built with the benchmark unless --program names another.
const char* g_program = VANTO_PROGRAM;

using SteadyClock = std::chrono::steady_clock;

// Lines of menu-like text in changing colours, as a host's pages are.
std::string ColouredText(std::size_t bytes) {
  static const char* const kColours[] = {"31", "32", "33", "34", "35", "36", "37"};
  std::string block;
  for (int i = 0; i < 400; ++i) {
    block += "\x1b[1;" + std::string(kColours[i % 7]) + ";4" + std::to_string(i % 8) + "m";
    block += "menu item " + std::to_string(i);
    block += "\x1b[0m ";
    if (i % 5 == 4) block += "\r\n";
  }
  std::string text;
  text.reserve(bytes + block.size());
  while (text.size() < bytes) text += block;
  text.resize(bytes);
  // End on a whole line, with the attributes back to normal.
  text += "\x1b[0m\r\n";
  return text;
}

// Lines that each scroll the screen: a coloured number, text in another
// colour, CR LF; about 85 bytes a line.
std::string ScrollingText(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 128);
  static const char kFiller[] = "the quick brown fox jumps over the lazy dog, again and again ";
  for (unsigned i = 0; text.size() < bytes; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%07u", i);
    text += "\x1b[1;3" + std::to_string(1 + i % 7) + "m" + number + "\x1b[0;3" +
            std::to_string(1 + (i + 3) % 7) + "m ";
    text.append(kFiller, 60 + i % 5);
    text += "\r\n";
  }
  text += "\x1b[0m\r\n";
  return text;
}

// Processor time of a process so far, in seconds.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Fields after the name: state is the first; utime and stime are the
  // 12th and 13th.
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i == 12) utime = std::stoull(field);
    if (i == 13) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// How long a process has waited for a processor while it could run, in
// seconds (a loaded machine), and how often it went to sleep by itself.
struct Waits {
  double runnable = 0;
  long long sleeps = 0;
};

Waits ProcessWaits(pid_t pid) {
  Waits w;
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long on_cpu = 0, waiting = 0;
  if (sched >> on_cpu >> waiting) w.runnable = static_cast<double>(waiting) / 1e9;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) w.sleeps = std::atoll(line.c_str() + 24);
  return w;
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

// Reads from the line until the answer to an identification query ends
// (with CR); false when nothing comes within the time limit.
bool AwaitAnswer(int fd, int timeout_ms) {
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
    if (std::memchr(buffer, '\r', static_cast<std::size_t>(n))) return true;
  }
}

struct Program {
  pid_t pid = -1;
  int terminal = -1;  // the pseudo-terminal's master side, for tty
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
    if (wrap.empty()) {
      execl(g_program, "vanto", line.c_str(), shown.c_str(), static_cast<char*>(nullptr));
    } else {
      const std::string command = "exec " + wrap + " \"$@\"";
      execl("/bin/sh", "sh", "-c", command.c_str(), "sh", g_program, line.c_str(), shown.c_str(),
            static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  return p;
}

struct Result {
  double seconds = 0;
  double cpu = 0;
  Waits waits;  // over the same span
  std::size_t terminal_bytes = 0;
  bool ok = false;
};

Result RunOnce(const std::string& display, const std::string& text, const std::string& folder,
               const std::string& wrap) {
  Result r;
  std::string error;
  const int listener = host::ListenTcp("127.0.0.1", 0, error);
  if (listener < 0) {
    std::fprintf(stderr, "listen: %s\n", error.c_str());
    return r;
  }
  Program program = Start(display, host::LocalPort(listener), folder, wrap);
  if (program.pid < 0) {
    std::perror("fork");
    close(listener);
    return r;
  }

  // What the program writes to its terminal is read and dropped.
  std::atomic<std::size_t> terminal_bytes{0};
  std::thread drain;
  if (program.terminal >= 0) {
    drain = std::thread([&] {
      char buffer[65536];
      ssize_t n;
      while ((n = read(program.terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) terminal_bytes += static_cast<std::size_t>(n);
    });
  }

  int peer = -1;
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, 10'000) > 0) peer = host::AcceptTcp(listener);
  // The socket is non-blocking; SendAll and AwaitAnswer poll.
  static constexpr char kQuery[] = "\x1bI";
  if (peer >= 0 && SendAll(peer, kQuery, 2) && AwaitAnswer(peer, 60'000)) {
    const double cpu0 = ProcessCpuSeconds(program.pid);
    const Waits waits0 = ProcessWaits(program.pid);
    const auto t0 = SteadyClock::now();
    bool sent = false;
    std::thread sender([&] { sent = SendAll(peer, text.data(), text.size()) && SendAll(peer, kQuery, 2); });
    const bool answered = AwaitAnswer(peer, 600'000);
    const auto t1 = SteadyClock::now();
    r.cpu = ProcessCpuSeconds(program.pid) - cpu0;
    const Waits waits1 = ProcessWaits(program.pid);
    r.waits = {waits1.runnable - waits0.runnable, waits1.sleeps - waits0.sleeps};
    sender.join();
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    r.ok = sent && answered;
  }
  r.terminal_bytes = terminal_bytes;

  // A terminal's user leaves with Alt-X (the program's own orderly end, which
  // also lets a profiler write its figures); without a terminal, a signal.
  int status = 0;
  bool ended = false;
  if (program.terminal >= 0 && write(program.terminal, "\x1bx", 2) == 2) {
    for (int i = 0; i < 1000 && !ended; ++i) {
      ended = waitpid(program.pid, &status, WNOHANG) == program.pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (!ended) {
    kill(program.pid, SIGTERM);
    waitpid(program.pid, &status, 0);
  }
  if (drain.joinable()) drain.join();
  if (program.terminal >= 0) close(program.terminal);
  if (peer >= 0) close(peer);
  close(listener);
  return r;
}

// Seconds that `cat` takes to write `file` into a pseudo-terminal whose
// output is read and dropped as the program's is; negative on failure.
double CatSeconds(const std::string& file) {
  int terminal = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const auto t0 = SteadyClock::now();
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid < 0) return -1;
  if (pid == 0) {
    execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  char buffer[65536];
  ssize_t n;
  while ((n = read(terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto t1 = SteadyClock::now();
  close(terminal);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  double mb = 20;
  int runs = 3;
  std::string which = "both";
  std::string kind = "menu";
  std::string wrap;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--program=", 0) == 0) g_program = argv[i] + 10;
    else if (a.rfind("--mb=", 0) == 0) mb = std::atof(a.c_str() + 5);
    else if (a.rfind("--runs=", 0) == 0) runs = std::atoi(a.c_str() + 7);
    else if (a.rfind("--display=", 0) == 0) which = a.substr(10);
    else if (a.rfind("--text=", 0) == 0) kind = a.substr(7);
    else if (a.rfind("--wrap=", 0) == 0) wrap = a.substr(7);
    else {
      std::fprintf(stderr,
                   "usage: %s [--program=PATH] [--mb=N] [--runs=N] [--display=tty|none|both] [--text=menu|scroll] "
                   "[--wrap=COMMAND]\n",
                   argv[0]);
      return 2;
    }
  }
  if (kind != "menu" && kind != "scroll") {
    std::fprintf(stderr, "%s: --text is menu or scroll\n", argv[0]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const auto bytes = static_cast<std::size_t>(mb * 1e6);
  const std::string text = kind == "scroll" ? ScrollingText(bytes) : ColouredText(bytes);
  char folder[] = "/tmp/vanto-line-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }

  // What the terminal side takes by itself for the same bytes.
  double cat_seconds = -1;
  if (which == "both" || which == "tty") {
    const std::string file = std::string(folder) + "/text";
    std::ofstream(file, std::ios::binary) << text;
    std::vector<double> cats;
    for (int i = 0; i < runs; ++i)
      if (const double s = CatSeconds(file); s > 0) cats.push_back(s);
    std::filesystem::remove(file);
    if (!cats.empty()) {
      std::sort(cats.begin(), cats.end());
      cat_seconds = cats[cats.size() / 2];
      std::printf("cat into a pseudo-terminal: median %.2f s, %.1f MB/s\n", cat_seconds,
                  static_cast<double>(text.size()) / 1e6 / cat_seconds);
    }
  }

  std::vector<std::string> displays;
  if (which == "both" || which == "tty") displays.push_back("tty");
  if (which == "both" || which == "none") displays.push_back("none");
  int failures = 0;
  for (const std::string& display : displays) {
    std::vector<double> rates, cpu_rates;
    for (int i = 0; i < runs; ++i) {
      const Result r = RunOnce(display, text, folder, wrap);
      if (!r.ok) {
        std::printf("--display=%-4s run %d: no answer from the program\n", display.c_str(), i + 1);
        ++failures;
        continue;
      }
      const double rate = static_cast<double>(text.size()) / 1e6 / r.seconds;
      rates.push_back(rate);
      if (r.cpu > 0) cpu_rates.push_back(static_cast<double>(text.size()) / 1e6 / r.cpu);
      std::printf("--display=%-4s run %d: %.1f MB in %.2f s: %.1f MB/s, %.2f s of processor, "
                  "%.2f s waiting for one, %lld sleeps",
                  display.c_str(), i + 1, static_cast<double>(text.size()) / 1e6, r.seconds, rate,
                  r.cpu, r.waits.runnable, r.waits.sleeps);
      if (display == "tty") std::printf(", %.1f MB to the terminal", static_cast<double>(r.terminal_bytes) / 1e6);
      std::printf("\n");
    }
    if (!rates.empty()) {
      std::sort(rates.begin(), rates.end());
      const double median = rates[rates.size() / 2];
      std::printf("--display=%-4s line to screen: median %.1f MB/s, slowest %.1f, fastest %.1f", display.c_str(),
                  median, rates.front(), rates.back());
      if (cat_seconds > 0)
        std::printf(", %.1f times cat's time", static_cast<double>(text.size()) / 1e6 / median / cat_seconds);
      std::printf("\n");
      if (!cpu_rates.empty()) {
        // What a processor of its own would give: bytes over processor time.
        std::sort(cpu_rates.begin(), cpu_rates.end());
        std::printf("--display=%-4s per processor second: median %.1f MB, least %.1f\n", display.c_str(),
                    cpu_rates[cpu_rates.size() / 2], cpu_rates.front());
      }
    }
  }
  std::filesystem::remove_all(folder);
  return failures ? 1 : 0;
}
