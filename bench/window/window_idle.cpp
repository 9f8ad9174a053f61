// Runs the vanto program in its window (--display=sdl) on an X server of its
// own (Xvfb), its COM1 a modem at the command prompt, and measures the
// processor time it takes while nobody types and nothing arrives: a share of
// one core over a span after it has settled, for each scaling.
//
//   window-idle [--program=PATH] [--seconds=N] [--runs=N] [--scale=integer|smooth|both]
//               [--window=WxH]
//
// --window is the X server's screen (1280x1000 unless given); the window
// opens at the size that suits the text screen within nine tenths of it.
// --program runs another build of vanto (the one built beside the
// benchmark unless given), to compare two.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

// The program measured: the one built with the benchmark unless --program names another.
const char* g_program = VANTO_PROGRAM;

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i == 12) utime = std::stoull(field);
    if (i == 13) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Starts Xvfb on a display number of its choosing; "" when it cannot.
std::string StartX(const std::string& screen, pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    const std::string geometry = screen + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

// A share of one core, or a negative value when the program did not run.
double IdleShare(const std::string& display, const std::string& scale, int seconds, const std::string& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(folder.c_str()) != 0) _exit(126);
    const std::string scaling = "--scale=" + scale;
    execl(g_program, "vanto", "--display=sdl", scaling.c_str(), "--com1=modem", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  // Start-up (its two-second pause included) is over well within this.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  const double cpu0 = ProcessCpuSeconds(pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu1 = ProcessCpuSeconds(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (cpu0 < 0 || cpu1 < 0) return -1;
  return (cpu1 - cpu0) / wall;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10, runs = 3;
  std::string which = "both", screen = "1280x1000";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--program=", 0) == 0) g_program = argv[i] + 10;
    else if (a.rfind("--seconds=", 0) == 0) seconds = std::max(1, std::atoi(a.c_str() + 10));
    else if (a.rfind("--runs=", 0) == 0) runs = std::max(1, std::atoi(a.c_str() + 7));
    else if (a.rfind("--scale=", 0) == 0) which = a.substr(8);
    else if (a.rfind("--window=", 0) == 0) screen = a.substr(9);
    else {
      std::fprintf(stderr, "usage: %s [--program=PATH] [--seconds=N] [--runs=N] [--scale=integer|smooth|both] [--window=WxH]\n",
                   argv[0]);
      return 2;
    }
  }
  pid_t x = -1;
  const std::string display = StartX(screen, x);
  if (display.empty()) {
    std::fprintf(stderr, "window-idle: no X server (Xvfb)\n");
    return 1;
  }
  char folder[] = "/tmp/vanto-window-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::vector<std::string> scales;
  if (which == "both" || which == "integer") scales.push_back("integer");
  if (which == "both" || which == "smooth") scales.push_back("smooth");
  int failures = 0;
  for (const std::string& scale : scales) {
    std::vector<double> shares;
    for (int i = 0; i < runs; ++i) {
      const double share = IdleShare(display, scale, seconds, folder);
      if (share < 0) {
        ++failures;
        continue;
      }
      shares.push_back(share * 100);
      std::printf("--scale=%-7s run %d: %.2f%% of a core over %d s\n", scale.c_str(), i + 1, shares.back(),
                  seconds);
    }
    if (!shares.empty()) {
      std::sort(shares.begin(), shares.end());
      std::printf("--scale=%-7s idle: median %.2f%% of a core, least %.2f%%, most %.2f%%\n", scale.c_str(),
                  shares[shares.size() / 2], shares.front(), shares.back());
    }
  }
  kill(x, SIGTERM);
  waitpid(x, nullptr, 0);
  std::filesystem::remove_all(folder);
  return failures ? 1 : 0;
}
