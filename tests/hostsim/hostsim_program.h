// The real vanto-hostsim program and callers that reach it over TCP.  Every
// wait is on bytes or on the program's end, with a patience for failures,
// never a fixed time.
#pragma once

#include <arpa/inet.h>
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
#include <string_view>
#include <vector>

#include "temp_folder.h"

extern char** environ;

namespace hostsim::test {

inline constexpr auto kTcpPatience = std::chrono::seconds(20);

// Reads `fd` until `text` has arrived after `from` in `got` (true), or the
// end or the patience comes first.
inline bool ReadUntil(int fd, std::string& got, std::string_view text, std::size_t from = 0) {
  const auto deadline = std::chrono::steady_clock::now() + kTcpPatience;
  while (got.find(text, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until the other side closes; false when it stays open too long.
inline bool ReadToEnd(int fd, std::string& got) {
  const auto deadline = std::chrono::steady_clock::now() + kTcpPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return true;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return false;
}

class Program {
 public:
  // Starts the program with its standard output or error on a pipe.  The
  // service keeps its store and libraries in a folder of the test's own
  // (data_dir()) unless the arguments name one.
  Program(std::vector<std::string> args, int which_fd) {
    bool data_given = false;
    for (const std::string& a : args) data_given = data_given || a.rfind("--data=", 0) == 0;
    if (!data_given) args.push_back("--data=" + data_dir());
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
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  int out() const { return out_; }
  std::string data_dir() const { return data_.path().string(); }
  bool started() const { return pid_ > 0; }
  void Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }
  // The exit code, once it has ended by itself; -1 otherwise.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kTcpPatience;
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
  // What it wrote so far (its standard error, say), read until `text`
  // shows; false when it never does.
  bool Logs(std::string_view text) { return ReadUntil(out_, log_, text, log_mark_); }
  // Moves the point after which Logs looks to the end of what was read.
  void MarkLog() { log_mark_ = log_.size(); }
  const std::string& log() const { return log_; }

  // Starts the service on a free port and returns the port, 0 when it did
  // not say where it listens.
  int Listening() { return Port("listening on 127.0.0.1:"); }
  // The same for the telnet port, which it opens after the other.
  int ListeningForTelnet() { return Port("listening for telnet on 127.0.0.1:"); }


 private:
  int Port(std::string_view before) {
    if (!Logs(before)) return 0;
    const auto at = log_.find(before, log_mark_);
    if (!ReadUntil(out_, log_, "\n", at)) return 0;
    return std::stoi(log_.substr(at + before.size()));
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string log_;
  std::size_t log_mark_ = 0;
  TempFolder data_;
};

// One caller on a TCP connection to the service.
class TcpCaller {
 public:
  // `receive_buffer` > 0 shrinks what the caller's side keeps unread, so
  // that a caller who never reads fills his line soon.
  explicit TcpCaller(int port, int receive_buffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (receive_buffer > 0)
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~TcpCaller() { HangUp(); }
  TcpCaller(const TcpCaller&) = delete;
  TcpCaller& operator=(const TcpCaller&) = delete;

  bool connected() const { return fd_ >= 0; }
  void Say(std::string_view text) {
    while (fd_ >= 0 && !text.empty()) {
      const ssize_t n = send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Waits for `text` after what the last Expect matched.
  ::testing::AssertionResult Expect(std::string_view text) {
    if (!ReadUntil(fd_, got_, text, mark_))
      return ::testing::AssertionFailure()
             << "never came: \"" << text << "\"; after the mark came: \"" << got_.substr(mark_)
             << "\"";
    mark_ = got_.find(text, mark_) + text.size();
    return ::testing::AssertionSuccess();
  }
  // Reads until the service hangs up; false when it does not.
  bool ExpectEnd() { return ReadToEnd(fd_, got_); }
  // From "Press Enter" (unless it came already) to the main menu's prompt.
  ::testing::AssertionResult LogOn(std::string_view user = "GUEST", std::string_view pass = "demo") {
    if (got_.find("Press Enter to log on.") == std::string::npos)
      if (auto r = Expect("Press Enter to log on."); !r) return r;
    Say("\r");
    if (auto r = Expect("User ID: "); !r) return r;
    Say(std::string(user) + "\r");
    if (auto r = Expect("Password: "); !r) return r;
    Say(std::string(pass) + "\r");
    return Expect("Enter choice !");
  }
  const std::string& got() const { return got_; }
  std::string Rest() const { return got_.substr(mark_); }
  void HangUp() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  std::string got_;
  std::size_t mark_ = 0;
};

}  // namespace hostsim::test
