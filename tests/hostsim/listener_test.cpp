// The real vanto-hostsim program, talked to over TCP.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "temp_folder.h"

extern char** environ;

namespace hostsim {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// Reads `fd` until `text` has arrived (true) or the end, or the patience,
// comes first.  Waits in poll, never a fixed time.
bool ReadUntil(int fd, std::string& got, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (got.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until the other side closes; false when it stays open too long.
bool ReadToEnd(int fd, std::string& got) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return true;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return false;
}

class Program {
 public:
  // Starts the program with its standard output or error on a pipe.
  Program(std::vector<std::string> args, int which_fd) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], which_fd);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), VANTO_HOSTSIM_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  int out() const { return out_; }
  bool started() const { return pid_ > 0; }
  // The exit code, once it has ended by itself; -1 otherwise.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pollfd none{-1, 0, 0};
      poll(&none, 0, 20);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

TEST(ListenerTest, ServesACallerOverTcpFromLogOnToBye) {
  test::TempFolder data;
  Program host({"--port=0", "--once", "--user=tester", "--password=s3cret",
                "--data=" + data.path().string()},
               STDERR_FILENO);
  ASSERT_TRUE(host.started());
  std::string log;
  ASSERT_TRUE(ReadUntil(host.out(), log, "listening on")) << log;
  ASSERT_TRUE(ReadUntil(host.out(), log, "\n")) << log;
  EXPECT_NE(log.find("the service's folder is " + data.path().string() + "\n"), std::string::npos)
      << log;
  const auto at = log.find("listening on 127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << log;
  const int port = std::stoi(log.substr(at + 23));

  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::string got;
  auto say = [&](const std::string& s) {
    ASSERT_EQ(write(fd, s.data(), s.size()), ssize_t(s.size()));
  };
  ASSERT_TRUE(ReadUntil(fd, got, "Press Enter to log on.")) << got;
  say("\r\n");
  ASSERT_TRUE(ReadUntil(fd, got, "User ID: ")) << got;
  say("tester\r\n");
  ASSERT_TRUE(ReadUntil(fd, got, "Password: ")) << got;
  say("s3cret\r\n");
  ASSERT_TRUE(ReadUntil(fd, got, "Welcome to the VANTO test service")) << got;
  ASSERT_TRUE(ReadUntil(fd, got, "Enter choice !")) << got;
  say("B\r\n");
  ASSERT_TRUE(ReadToEnd(fd, got)) << "the host kept the line open";
  EXPECT_NE(got.find("Thank you for calling"), std::string::npos) << got;
  close(fd);
  EXPECT_EQ(host.Wait(), 0) << "--once should end after the call";
}

TEST(ListenerTest, HelpListsTheOptions) {
  Program help({"--help"}, STDOUT_FILENO);
  ASSERT_TRUE(help.started());
  std::string text;
  ReadToEnd(help.out(), text);
  EXPECT_NE(text.find("--password="), std::string::npos) << text;
  EXPECT_EQ(help.Wait(), 0);
}

}  // namespace
}  // namespace hostsim
