// The service under load, in real time: the real vanto-hostsim on this
// machine, and hundreds of callers at once over TCP from this program.
// Every caller logs on and joins the conference; a few of them say lines
// there, which every other caller must get.  First all of them are on the
// channel; then some of them leave it to download a file in B Plus while
// the rest go on talking; at the end everyone reads a forum's first thread.
// Prints the log-on time, the time a conference line takes to reach each
// other caller (median, 99th percentile, worst), each download's rate, the
// forum's answer time, and the service's CPU time and memory.
//
// While they talk, a few listener threads (--listeners, each with an epoll
// set) read every caller's line, as callers on machines of their own would
// take what comes at once; --listeners=0 has each caller's own thread read
// his line instead, so that a line also waits for this program's threads
// to get a core.
//
//   service_load [--callers=N] [--downloaders=N] [--file-kb=N]
//                [--speakers=N] [--lines=N] [--listeners=N] [--program=PATH]
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "picture_terminal.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

struct Settings {
  int callers = 200;
  int downloaders = 10;
  int file_kb = 1024;
  int speakers = 20;  // callers who talk, each phase
  int lines = 5;      // lines each of them says, each phase
  int gap_ms = 100;   // between one speaker's lines
  int listeners = 2;  // threads that read the talk; 0: each caller's own
  std::string program = VANTO_HOSTSIM_PROGRAM;
};

// One caller's connection: text waits and the byte reads of the B Plus
// terminal share one buffer.
class Line {
 public:
  explicit Line(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    const int yes = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  }
  ~Line() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void Write(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Takes what has come within `wait_ms` into the buffer; false at the end.
  bool Fill(int wait_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return true;
    char buf[16384];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    got_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  // Reads until `text` came; what came up to its end is taken.
  bool Expect(std::string_view text, int patience_ms = 20000) {
    Compact();
    const auto deadline = Clock::now() + std::chrono::milliseconds(patience_ms);
    for (;;) {
      const auto at = got_.find(text);
      if (at != std::string::npos) {
        got_.erase(0, at + text.size());
        return true;
      }
      if (Clock::now() >= deadline || !Fill(50)) {
        std::fprintf(stderr, "service_load: \"%.*s\" never came; the last that came: \"%s\"\n",
                     static_cast<int>(text.size()), text.data(),
                     got_.substr(got_.size() > 200 ? got_.size() - 200 : 0).c_str());
        return false;
      }
    }
  }
  std::string& buffer() {
    Compact();
    return got_;
  }

  // --- What the scripted B Plus terminal needs of its end of the line ---
  // (Byte by byte through a read mark: erasing each byte from the front
  // would cost the benchmark more than the transfer.)
  int Read(pc::Nanos timeout) {
    if (read_ == got_.size()) {
      got_.clear();
      read_ = 0;
      const auto wait = static_cast<int>(timeout / pc::kMillisecond);
      if (!Fill(std::max(wait, 1)) || got_.empty()) return -1;
    }
    const int b = static_cast<unsigned char>(got_[read_++]);
    if (read_ == got_.size()) {
      got_.clear();
      read_ = 0;
    }
    return b;
  }
  std::size_t Waiting() const {
    int n = 0;
    ioctl(fd_, FIONREAD, &n);
    return got_.size() - read_ + static_cast<std::size_t>(n);
  }
  void Sleep(pc::Nanos d) { std::this_thread::sleep_for(std::chrono::nanoseconds(d)); }

 private:
  void Compact() {
    got_.erase(0, read_);
    read_ = 0;
  }

  int fd_ = -1;
  std::string got_;
  std::size_t read_ = 0;  // Read() has taken got_ up to here
};

struct Program {
  pid_t pid = -1;
  int err = -1;
  int port = 0;
};

// The service, ended with this program however it ends.
std::atomic<pid_t> service_pid{-1};

void EndService(int sig) {
  const pid_t pid = service_pid.load();
  if (pid > 0) kill(pid, SIGKILL);
  signal(sig, SIG_DFL);
  raise(sig);
}

Program Start(const Settings& s, const std::string& data, const std::string& library) {
  Program p;
  int fds[2];
  if (pipe(fds) != 0) return p;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {s.program, "--port=0", "--data=" + data,
                                   "--library=" + library,
                                   "--max-callers=" + std::to_string(s.callers + 10)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  p.err = fds[0];
  service_pid = p.pid;
  std::string log;
  char buf[512];
  while (log.find("listening on") == std::string::npos ||
         log.find('\n', log.find("listening on")) == std::string::npos) {
    const ssize_t n = read(p.err, buf, sizeof buf);
    if (n <= 0) return p;
    log.append(buf, static_cast<std::size_t>(n));
  }
  const auto at = log.find("listening on 127.0.0.1:");
  if (at != std::string::npos) p.port = std::atoi(log.c_str() + at + 23);
  return p;
}

// The service's CPU time so far, in seconds, and its memory in kB.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) stime = std::stoull(f);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long MemoryKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return 0;
}

struct Figures {
  std::mutex mu;
  std::vector<double> log_on_ms;
  std::vector<double> delivery_ms[2];  // all on the channel; while some download
  std::vector<int> missing;           // lines a caller never got, each phase
  std::vector<double> download_kb_s;
  std::vector<double> forum_ms;
  int failures = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

// Takes the whole lines in `got` that came `now`: each other speaker's line
// of this phase adds its delivery time to `delays`.  Returns how many.
int TakeHeard(std::string& got, int phase, std::int64_t now, std::vector<double>& delays) {
  const std::string mark = "> m " + std::to_string(phase) + " ";
  int heard = 0;
  std::size_t from = 0, at;
  for (; (at = got.find("\r\n", from)) != std::string::npos; from = at + 2) {
    const std::string_view text(got.data() + from, at - from);
    const auto m = text.find(mark);
    if (m == std::string::npos || text.rfind("<you>", 0) == 0) continue;
    std::istringstream f(std::string(text.substr(m + 4)));
    int ph = 0, who = 0;
    std::int64_t sent = 0;
    f >> ph >> who >> sent;
    delays.push_back(static_cast<double>(now - sent) / 1e6);
    ++heard;
  }
  got.erase(0, from);
  return heard;
}

// What a caller hears in one phase of talk, while the listeners read his
// line for him.
struct Hearing {
  std::mutex mu;
  std::condition_variable done;
  int fd = -1;
  bool open = false;  // his line is in a listener's set
  bool ended = false;  // his line closed
  int phase = 0, expected = 0, heard = 0;
  std::string got;  // taken from his line, not yet a whole line
  std::vector<double> delays;
};

// The threads that read every caller's line while they talk, each with an
// epoll set of its share of the callers.
class Listeners {
 public:
  Listeners(int threads, int callers) : hearings_(static_cast<std::size_t>(callers)) {
    for (int i = 0; i < threads; ++i) {
      sets_.push_back(epoll_create1(EPOLL_CLOEXEC));
      threads_.emplace_back([this, set = sets_.back()] { Listen(set); });
    }
  }
  ~Listeners() {
    stop_ = true;
    for (auto& t : threads_) t.join();
    for (int set : sets_) close(set);
  }

  // Caller `me`'s line is read for him from now on, with what his own
  // reads took already.
  void Begin(int me, Line& line, int phase, int expected) {
    Hearing& h = hearings_[static_cast<std::size_t>(me)];
    {
      std::lock_guard lock(h.mu);
      h.fd = line.fd();
      h.open = true;
      h.ended = false;
      h.phase = phase;
      h.expected = expected;
      h.got = std::move(line.buffer());
      h.delays.clear();
      h.heard = TakeHeard(h.got, phase, NowNs(), h.delays);
    }
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u32 = static_cast<std::uint32_t>(me);
    epoll_ctl(Set(me), EPOLL_CTL_ADD, line.fd(), &e);
  }
  // Waits until he has heard all he expects, or `deadline`; his line is
  // his own again, with what came after.  Returns how many he heard.
  int End(int me, Line& line, Clock::time_point deadline, std::vector<double>& delays) {
    Hearing& h = hearings_[static_cast<std::size_t>(me)];
    std::unique_lock lock(h.mu);
    h.done.wait_until(lock, deadline, [&] { return h.heard >= h.expected || h.ended; });
    if (!h.ended) epoll_ctl(Set(me), EPOLL_CTL_DEL, h.fd, nullptr);
    h.open = false;
    line.buffer() = std::move(h.got);
    delays = std::move(h.delays);
    return h.heard;
  }

 private:
  int Set(int me) const { return sets_[static_cast<std::size_t>(me) % sets_.size()]; }

  void Listen(int set) {
    epoll_event events[64];
    char buf[16384];
    while (!stop_) {
      const int n = epoll_wait(set, events, 64, 100);
      for (int i = 0; i < n; ++i) {
        Hearing& h = hearings_[events[i].data.u32];
        std::lock_guard lock(h.mu);
        if (!h.open || h.ended) continue;
        const ssize_t got = read(h.fd, buf, sizeof buf);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got <= 0) {
          epoll_ctl(set, EPOLL_CTL_DEL, h.fd, nullptr);
          h.ended = true;
          h.done.notify_all();
          continue;
        }
        const std::int64_t now = NowNs();
        h.got.append(buf, static_cast<std::size_t>(got));
        h.heard += TakeHeard(h.got, h.phase, now, h.delays);
        if (h.heard >= h.expected) h.done.notify_all();
      }
    }
  }

  std::vector<Hearing> hearings_;
  std::vector<int> sets_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
};

// One phase of talk: the speakers say their lines, everyone on the channel
// reads until he has every other speaker's lines (or a patience passes):
// the listeners read for him, or with none his own thread does.
void Talk(Line& line, int me, bool speaker, int expected, const Settings& s, Figures& fig,
          int phase, Listeners* listeners) {
  std::vector<double> delays;
  int said = 0, heard = 0;
  // The speakers' lines are spread evenly over each gap, as in a busy
  // channel, rather than all sent at once.
  const int place = me - (s.callers - s.speakers);
  auto next = Clock::now() + std::chrono::microseconds(std::max(place, 0) * s.gap_ms * 1000 /
                                                        std::max(s.speakers, 1));
  const auto deadline = Clock::now() + std::chrono::seconds(30) +
                        std::chrono::milliseconds(s.lines * s.gap_ms);
  auto say = [&] {
    line.Write("m " + std::to_string(phase) + " " + std::to_string(me) + " " +
               std::to_string(NowNs()) + "\r");
    ++said;
    next += std::chrono::milliseconds(s.gap_ms);
  };
  if (listeners) {
    listeners->Begin(me, line, phase, expected);
    while (speaker && said < s.lines) {
      std::this_thread::sleep_until(next);
      say();
    }
    heard = listeners->End(me, line, deadline, delays);
  } else {
    while ((heard < expected || (speaker && said < s.lines)) && Clock::now() < deadline) {
      if (speaker && said < s.lines && Clock::now() >= next) say();
      const auto until = speaker && said < s.lines ? next : deadline;
      const int wait = static_cast<int>(std::max<std::int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
      if (!line.Fill(std::min(wait, 20))) break;
      heard += TakeHeard(line.buffer(), phase, NowNs(), delays);
    }
  }
  std::lock_guard lock(fig.mu);
  fig.delivery_ms[phase].insert(fig.delivery_ms[phase].end(), delays.begin(), delays.end());
  fig.missing.push_back(expected - heard);
}

bool Download(Line& line, const Settings& s, Figures& fig) {
  line.Write("/exit\r");
  if (!line.Expect("You have left the conference.") || !line.Expect("Enter choice !")) return false;
  line.Write("7\r");
  if (!line.Expect("Enter choice !")) return false;
  line.Write("D\r");
  if (!line.Expect("File to download: ")) return false;
  line.Write("BIG.BIN\r");
  if (!line.Expect("bytes).\r\n")) return false;
  const auto start = Clock::now();
  hostsim::test::BasicPacketTerminal<Line> terminal(line);
  const hostsim::test::PacketRun run = terminal.ReceiveFile();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!run.closed || run.data.size() != static_cast<std::size_t>(s.file_kb) * 1024) return false;
  std::lock_guard lock(fig.mu);
  fig.download_kb_s.push_back(static_cast<double>(run.data.size()) / 1024.0 / seconds);
  if (!line.Expect("Download complete.") || !line.Expect("Press Enter for the menu !"))
    return false;
  line.Write("\r");
  if (!line.Expect("Enter choice !")) return false;
  line.Write("M\r");
  return line.Expect("Main menu") && line.Expect("Enter choice !");
}

// From the main menu into the first forum, its first thread's first
// message read, and back to the main menu.
bool ReadForum(Line& line, Figures& fig) {
  const auto start = Clock::now();
  line.Write("9\r");
  if (!line.Expect("A number opens that forum.") || !line.Expect("Enter choice !")) return false;
  line.Write("1\r");
  if (!line.Expect(" T  The threads") || !line.Expect("Enter choice !")) return false;
  line.Write("T\r");
  if (!line.Expect("A number reads that thread") || !line.Expect("Enter choice !")) return false;
  line.Write("1\r");
  if (!line.Expect("R replies, Enter reads on, S stops !")) return false;
  {
    std::lock_guard lock(fig.mu);
    fig.forum_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  line.Write("S\r");
  if (!line.Expect("Press Enter for the menu !")) return false;
  line.Write("\r");
  if (!line.Expect("Enter choice !")) return false;
  line.Write("F\r");
  if (!line.Expect("Enter choice !")) return false;
  line.Write("M\r");
  return line.Expect("Main menu") && line.Expect("Enter choice !");
}

void Caller(int me, int port, const Settings& s, Figures& fig, std::barrier<>& sync,
            Listeners* listeners) {
  Line line(port);
  const auto start = Clock::now();
  bool ok = line.ok() && line.Expect("Press Enter to log on.");
  if (ok) line.Write("\r");
  ok = ok && line.Expect("User ID: ");
  if (ok) line.Write("GUEST\r");
  ok = ok && line.Expect("Password: ");
  if (ok) line.Write("demo\r");
  ok = ok && line.Expect("Enter choice !");
  if (ok) {
    std::lock_guard lock(fig.mu);
    fig.log_on_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  if (ok) line.Write("6\r");
  ok = ok && line.Expect("/exit leaves.");
  sync.arrive_and_wait();  // everyone is on the channel
  const bool downloader = me < s.downloaders;
  // Phase 0: everyone; the speakers are the last callers.
  const bool speaker = me >= s.callers - s.speakers;
  Talk(line, me, speaker, s.speakers * s.lines - (speaker ? s.lines : 0), s, fig, 0, listeners);
  sync.arrive_and_wait();
  // Phase 1: the downloaders leave to download while the others talk on.
  if (downloader) {
    ok = ok && Download(line, s, fig);
  } else {
    Talk(line, me, speaker, s.speakers * s.lines - (speaker ? s.lines : 0), s, fig, 1, listeners);
    line.Write("/exit\r");
    ok = ok && line.Expect("You have left the conference.") && line.Expect("Enter choice !");
  }
  sync.arrive_and_wait();
  ok = ok && ReadForum(line, fig);
  line.Write("B\r");
  ok = ok && line.Expect("Thank you for calling");
  if (!ok) {
    std::lock_guard lock(fig.mu);
    ++fig.failures;
  }
}

bool TakeInt(const char* arg, const char* name, int& out) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  out = std::atoi(arg + n + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    if (TakeInt(argv[i], "--callers", s.callers) || TakeInt(argv[i], "--downloaders", s.downloaders) ||
        TakeInt(argv[i], "--file-kb", s.file_kb) || TakeInt(argv[i], "--speakers", s.speakers) ||
        TakeInt(argv[i], "--lines", s.lines) || TakeInt(argv[i], "--listeners", s.listeners))
      continue;
    if (std::strncmp(argv[i], "--program=", 10) == 0) {
      s.program = argv[i] + 10;
      continue;
    }
    std::fprintf(stderr, "usage: service_load [--callers=N] [--downloaders=N] [--file-kb=N] "
                         "[--speakers=N] [--lines=N] [--listeners=N] [--program=PATH]\n");
    return 2;
  }
  s.downloaders = std::min(s.downloaders, s.callers);
  s.speakers = std::min(s.speakers, s.callers - s.downloaders);
  signal(SIGPIPE, SIG_IGN);

  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("service_load." + std::to_string(getpid()));
  const fs::path library = work / "files";
  fs::create_directories(library);
  signal(SIGTERM, EndService);
  signal(SIGINT, EndService);
  {
    std::string data(static_cast<std::size_t>(s.file_kb) * 1024, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& c : data) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      c = static_cast<char>(x);
    }
    std::ofstream(library / "BIG.BIN", std::ios::binary) << data;
  }
  Program host = Start(s, (work / "data").string(), library.string());
  if (host.port == 0) {
    std::fprintf(stderr, "service_load: the service did not start\n");
    return 1;
  }
  // The call log is read and dropped, so that the service never waits on it.
  std::thread log_reader([fd = host.err] {
    char buf[4096];
    while (read(fd, buf, sizeof buf) > 0) {
    }
  });

  Figures fig;
  std::unique_ptr<Listeners> listeners;
  if (s.listeners > 0) listeners = std::make_unique<Listeners>(s.listeners, s.callers);
  std::barrier sync(s.callers);
  const double cpu_before = CpuSeconds(host.pid);
  const auto wall_start = Clock::now();
  long peak_threads_rss = 0;
  std::vector<std::thread> callers;
  callers.reserve(static_cast<std::size_t>(s.callers));
  for (int i = 0; i < s.callers; ++i)
    callers.emplace_back(Caller, i, host.port, std::cref(s), std::ref(fig), std::ref(sync),
                         listeners.get());
  for (auto& t : callers) t.join();
  const double wall = std::chrono::duration<double>(Clock::now() - wall_start).count();
  const double cpu = CpuSeconds(host.pid) - cpu_before;
  peak_threads_rss = MemoryKb(host.pid, "VmHWM:");
  const long rss_now = MemoryKb(host.pid, "VmRSS:");

  kill(host.pid, SIGTERM);
  waitpid(host.pid, nullptr, 0);
  log_reader.join();
  close(host.err);
  fs::remove_all(work);

  int missing = 0;
  for (int m : fig.missing) missing += m;
  std::printf("callers %d (%d of them downloading %d kB in B Plus), %d speakers x %d lines a phase\n",
              s.callers, s.downloaders, s.file_kb, s.speakers, s.lines);
  if (s.listeners > 0)
    std::printf("the talk read by %d listener thread%s\n", s.listeners,
                s.listeners == 1 ? "" : "s");
  else
    std::printf("the talk read by each caller's own thread\n");
  std::printf("log-on (connect to menu): median %.1f ms, 99th percentile %.1f ms, worst %.1f ms\n",
              Percentile(fig.log_on_ms, 0.5), Percentile(fig.log_on_ms, 0.99),
              Percentile(fig.log_on_ms, 1.0));
  const char* phases[2] = {"all on the channel", "while downloads run"};
  for (int p = 0; p < 2; ++p)
    std::printf("conference line to each other caller, %s: %zu deliveries, median %.2f ms, "
                "99th percentile %.2f ms, worst %.2f ms\n",
                phases[p], fig.delivery_ms[p].size(), Percentile(fig.delivery_ms[p], 0.5),
                Percentile(fig.delivery_ms[p], 0.99), Percentile(fig.delivery_ms[p], 1.0));
  std::printf("lines never delivered: %d\n", missing);
  std::printf("forum (menu to a thread's first message, all callers at once): median %.1f ms, "
              "99th percentile %.1f ms, worst %.1f ms\n",
              Percentile(fig.forum_ms, 0.5), Percentile(fig.forum_ms, 0.99),
              Percentile(fig.forum_ms, 1.0));
  if (!fig.download_kb_s.empty())
    std::printf("downloads: %zu complete, per caller %.0f kB/s slowest, %.0f median, %.0f fastest\n",
                fig.download_kb_s.size(), Percentile(fig.download_kb_s, 0), Percentile(fig.download_kb_s, 0.5),
                Percentile(fig.download_kb_s, 1.0));
  std::printf("service: %.2f s CPU in %.2f s (%.0f%% of one core), peak memory %ld kB (%ld kB at the end)\n",
              cpu, wall, 100.0 * cpu / wall, peak_threads_rss, rss_now);
  std::printf("callers whose script failed: %d\n", fig.failures);
  return fig.failures == 0 && missing == 0 ? 0 : 1;
}
