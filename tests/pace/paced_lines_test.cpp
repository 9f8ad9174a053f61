// The vanto program with --pace, as a user runs it: on the real clock, over
// every kind of line, the bytes it sends back to back (an identification
// reply, typed keys, a macro, a B Plus upload) reach the far end whole at
// every speed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/lines/socket_util.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr char kReply[] = "#CM1,VANTO8.9,CC,CA,AC,GH,GM,GF,PB,DT,+2390\r";
// Every speed the program sets: /B300 to /B57600 (a higher one programs
// 57600 too).
constexpr int kSpeeds[] = {300, 1200, 2400, 9600, 19200, 38400, 57600};

// A scratch folder, removed at the end.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "vanto-pace-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The far end of a line: a descriptor read by a thread of its own, so that
// the program never waits for the test.
class FarEnd {
 public:
  FarEnd() = default;
  ~FarEnd() { Close(); }
  void Attach(int fd) {
    fd_ = fd;
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  bool attached() const { return fd_ >= 0; }
  void Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::string received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // Waits until `ready(received)` holds, for at most `seconds`.
  bool Await(const std::function<bool(const std::string&)>& ready, int seconds = 30) {
    const auto limit = SteadyClock::now() + std::chrono::seconds(seconds);
    while (SteadyClock::now() < limit) {
      if (ready(received())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready(received());
  }
  void Close() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string received_;
};

// vanto on a pseudo-terminal of 80x25 (its display), with --pace; what it
// draws is read and dropped, keys are written to it.
class PacedVanto {
 public:
  PacedVanto(const fs::path& folder, const std::string& line, int speed) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    {
      // One at a time, so that no other program started meanwhile keeps
      // this one's terminal open.
      static std::mutex starting;
      std::lock_guard<std::mutex> lock(starting);
      pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
      if (pid_ > 0) fcntl(terminal_, F_SETFD, FD_CLOEXEC);
    }
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      if (chdir(folder.c_str()) != 0) _exit(126);
      const std::string com = "--com1=" + line, baud = "/B" + std::to_string(speed);
      execl(VANTO_EXE, "vanto", "--pace", "--display=tty", com.c_str(), baud.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    drain_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd p{terminal_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(terminal_, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
      }
    });
  }
  ~PacedVanto() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    stop_ = true;
    if (drain_.joinable()) drain_.join();
    if (terminal_ >= 0) close(terminal_);
  }
  // Keys as a terminal sends them.
  void Type(const std::string& keys) {
    if (write(terminal_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) ADD_FAILURE() << "typing";
  }

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
  std::atomic<bool> stop_{false};
  std::thread drain_;
};

// A listening socket of the test's, for the program to call.
struct Listener {
  Listener() {
    std::string error;
    fd = host::ListenTcp("127.0.0.1", 0, error);
    port = fd >= 0 ? host::LocalPort(fd) : 0;
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  int Accept(int seconds = 20) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, seconds * 1000) > 0 ? host::AcceptTcp(fd) : -1;
  }
  int fd = -1;
  std::uint16_t port = 0;
};

// A port nobody listens on just now, for a line that listens itself.
std::uint16_t FreePort() {
  Listener probe;
  return probe.port;
}

int ConnectWithin(std::uint16_t port, int seconds) {
  const auto limit = SteadyClock::now() + std::chrono::seconds(seconds);
  while (SteadyClock::now() < limit) {
    std::string error;
    const int fd = host::ConnectTcp("127.0.0.1", port, 1000, error);
    if (fd >= 0) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

// One program on one kind of line at one speed, the test at the far end.
struct Call {
  Folder folder;
  Listener listener;
  std::unique_ptr<PacedVanto> vanto;
  FarEnd far;
  std::string exec_reply;  // where an exec line's program keeps what it got
  int pty_master = -1, pty_slave = -1;
  ~Call() {
    far.Close();
    vanto.reset();
    if (pty_master >= 0) close(pty_master);
    if (pty_slave >= 0) close(pty_slave);
  }
};

enum class Kind { kTcp, kTelnet, kListen, kExecRaw, kDevice, kModem };

// Starts the program on `kind` at `speed` and asks it to identify itself.
void Dial(Call& c, Kind kind, int speed) {
  switch (kind) {
    case Kind::kTcp:
    case Kind::kTelnet: {
      const std::string type = kind == Kind::kTcp ? "tcp:" : "telnet:";
      c.vanto = std::make_unique<PacedVanto>(c.folder.path(), type + "127.0.0.1:" + std::to_string(c.listener.port), speed);
      const int fd = c.listener.Accept();
      if (fd >= 0) c.far.Attach(fd);
      break;
    }
    case Kind::kListen: {
      // One at a time until the program listens: a port given up by the
      // probe must not be given to another probe meanwhile.
      static std::mutex probing;
      std::lock_guard<std::mutex> lock(probing);
      const std::uint16_t port = FreePort();
      c.vanto = std::make_unique<PacedVanto>(c.folder.path(), "listen:" + std::to_string(port), speed);
      const int fd = ConnectWithin(port, 20);
      if (fd >= 0) c.far.Attach(fd);
      break;
    }
    case Kind::kExecRaw: {
      // The program on the line asks and keeps the answer.
      c.exec_reply = (c.folder.path() / "reply").string();
      c.vanto = std::make_unique<PacedVanto>(
          c.folder.path(), "exec-raw:printf '\\033I'; head -c " + std::to_string(std::strlen(kReply)) + " >reply.part && mv reply.part reply",
          speed);
      return;
    }
    case Kind::kDevice: {
      // A terminal device stands in for the serial port.  The test holds
      // it open too: a terminal that nobody holds loses what waits in it.
      char name[256];
      if (openpty(&c.pty_master, &c.pty_slave, name, nullptr, nullptr) != 0) return;
      fcntl(c.pty_master, F_SETFD, FD_CLOEXEC);
      fcntl(c.pty_slave, F_SETFD, FD_CLOEXEC);
      termios t{};
      tcgetattr(c.pty_master, &t);
      cfmakeraw(&t);
      tcsetattr(c.pty_master, TCSANOW, &t);
      c.vanto = std::make_unique<PacedVanto>(c.folder.path(), name, speed);
      c.far.Attach(dup(c.pty_master));
      break;
    }
    case Kind::kModem: {
      c.vanto = std::make_unique<PacedVanto>(c.folder.path(), "modem", speed);
      c.vanto->Type("ATDT127.0.0.1:" + std::to_string(c.listener.port) + "\r");
      const int fd = c.listener.Accept(30);
      if (fd >= 0) c.far.Attach(fd);
      break;
    }
  }
  if (c.far.attached()) c.far.Send("\x1bI");
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What came back: the reply whole, or what arrived in its place.
std::string Answer(Call& c, Kind kind) {
  const auto done = [](const std::string& got) { return got.find('\r') != std::string::npos; };
  if (kind == Kind::kExecRaw) {
    const auto limit = SteadyClock::now() + std::chrono::seconds(30);
    while (!fs::exists(c.exec_reply) && SteadyClock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Slurp(c.exec_reply);
  }
  if (!c.far.attached()) return "(no connection)";
  c.far.Await(done);
  return c.far.received();
}

class PacedLineKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(PacedLineKinds, TheIdentificationReplyArrivesWholeAtEverySpeed) {
  const Kind kind = GetParam();
  // Every speed at once, each its own program and line.
  std::vector<std::unique_ptr<Call>> calls;
  std::vector<std::thread> dialling;
  for (std::size_t i = 0; i < std::size(kSpeeds); ++i) calls.push_back(std::make_unique<Call>());
  for (std::size_t i = 0; i < std::size(kSpeeds); ++i)
    dialling.emplace_back([&, i] { Dial(*calls[i], kind, kSpeeds[i]); });
  for (auto& t : dialling) t.join();
  for (std::size_t i = 0; i < std::size(kSpeeds); ++i) {
    SCOPED_TRACE(kSpeeds[i]);
    const std::string got = Answer(*calls[i], kind);
    // What the line adds around it (telnet's negotiation, the modem's
    // result codes) is not the program's.
    EXPECT_NE(got.find(kReply), std::string::npos) << got;
  }
}

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  static const char* const kNames[] = {"Tcp", "Telnet", "Listen", "ExecRaw", "Device", "Modem"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Lines, PacedLineKinds,
                         ::testing::Values(Kind::kTcp, Kind::kTelnet, Kind::kListen, Kind::kExecRaw,
                                           Kind::kDevice, Kind::kModem),
                         KindName);

// Typed keys and a macro at two speeds: what the user typed arrives as typed.
class PacedTyping : public ::testing::TestWithParam<int> {};

TEST_P(PacedTyping, TwoHundredTypedKeysAndAMacroArriveWhole) {
  Call c;
  // F1 sends the macro: a modem set-up, a pause, a dial with the speed.
  std::ofstream(c.folder.path() / "VANTO.FKS") << "ATE1Q0V1S0=0S7=50|~ATDT555-1234 @MB|\r\n";
  Dial(c, Kind::kTcp, GetParam());
  ASSERT_TRUE(c.far.attached());
  ASSERT_TRUE(c.far.Await([](const std::string& got) { return got.find('\r') != std::string::npos; }));
  EXPECT_EQ(c.far.received(), kReply);

  std::string keys;
  for (int i = 0; i < 200; ++i) keys += static_cast<char>('a' + i % 26);
  const std::size_t before = c.far.received().size();
  c.vanto->Type(keys);
  c.far.Await([&](const std::string& got) { return got.size() >= before + keys.size(); });
  EXPECT_EQ(c.far.received().substr(before), keys);

  const std::string macro = "ATE1Q0V1S0=0S7=50\rATDT555-1234 " + std::to_string(GetParam()) + "\r";
  const std::size_t at = c.far.received().size();
  c.vanto->Type("\x1bOP");  // F1
  c.far.Await([&](const std::string& got) { return got.size() >= at + macro.size(); });
  EXPECT_EQ(c.far.received().substr(at), macro);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PacedTyping, ::testing::Values(2400, 19200));

// A B Plus upload to the real host simulator, by hand in a real terminal.
class PacedUpload : public ::testing::TestWithParam<int> {};

TEST_P(PacedUpload, AnUploadToTheHostArrivesWhole) {
  using vanto::test::ShellQuote;
  if (!vanto::test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Folder folder;
  const fs::path library = folder.path() / "library";
  fs::create_directory(library);
  std::string mine;
  for (int i = 0; i < 3000; ++i) mine += static_cast<char>((i * 7919) % 251);
  std::ofstream(folder.path() / "MINE.TXT", std::ios::binary) << mine;

  Listener probe;
  const std::string port = std::to_string(probe.port);
  close(probe.fd);
  probe.fd = -1;
  const std::string log = (folder.path() / "hostsim.log").string();
  const std::string pid_file = (folder.path() / "hostsim.pid").string();
  ASSERT_EQ(std::system((std::string(VANTO_HOSTSIM_EXE) + " --once --port=" + port + " --library=" +
                         ShellQuote(library.string()) + " 2>" + ShellQuote(log) + " & echo $! >" +
                         ShellQuote(pid_file))
                            .c_str()),
            0);
  struct StopHost {
    std::string pid_file;
    ~StopHost() {
      std::ifstream in(pid_file);
      int pid = 0;
      if (in >> pid && pid > 0) kill(pid, SIGTERM);
    }
  } stop{pid_file};
  ASSERT_TRUE(vanto::test::Eventually([&] { return Slurp(log).find("listening on") != std::string::npos; }))
      << Slurp(log);

  vanto::test::TmuxSession tmux("pace" + std::to_string(GetParam()));
  tmux.Start("cd " + ShellQuote(folder.path().string()) + " && " + VANTO_EXE + " --pace --com1=tcp:127.0.0.1:" +
                 port + " /B" + std::to_string(GetParam()) + "; sleep 60",
             80, 25);
  const auto step = [&](const std::string& shown, const std::string& keys, int seconds = 30) {
    const bool there = tmux.WaitFor(shown, seconds);
    EXPECT_TRUE(there) << "waiting for " << shown << "\n" << tmux.Screen();
    if (there && !keys.empty()) tmux.Keys(keys);
    return there;
  };
  ASSERT_TRUE(step("Press Enter to log on.", "Enter"));
  ASSERT_TRUE(step("User ID:", "guest Enter"));
  ASSERT_TRUE(step("Password:", "demo Enter"));
  ASSERT_TRUE(step("Enter choice !", "7 Enter"));
  ASSERT_TRUE(step("Upload a file", "U Enter"));
  ASSERT_TRUE(step("Name of the file to upload:", "mine.txt Enter"));
  ASSERT_TRUE(step("Press any key:", "", 90));
  EXPECT_NE(tmux.Screen().find("Transfer Complete"), std::string::npos) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(step("Upload complete.", ""));
  EXPECT_TRUE(Slurp((library / "MINE.TXT").string()) == mine);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PacedUpload, ::testing::Values(2400, 19200));

}  // namespace
