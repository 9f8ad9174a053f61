#include "host/lines/exec_line.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "host/lines/socket_util.h"

namespace host {
namespace {

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunChild(int slave, const char* command) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  // A session of its own with the terminal as stdin, stdout and stderr.
  if (login_tty(slave) < 0) _exit(127);
  close_range(3, ~0U, 0);
  execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

ExecLine::ExecLine(std::string command)
    : StreamLine(Kind::kTerminal, Telnet::kOff), command_(std::move(command)) {}

ExecLine::~ExecLine() { Stop(); }

bool ExecLine::Open(std::string& error) {
  termios raw{};
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, &raw, nullptr) < 0) {
    error = ErrnoText(errno);
    return false;
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const pid_t pid = fork();
  if (pid < 0) {
    error = ErrnoText(errno);
    close(master);
    close(slave);
    return false;
  }
  if (pid == 0) RunChild(slave, command_.c_str());
  // Only the child keeps the terminal side, so its end is seen as EIO.
  close(slave);
  child_ = pid;
  Attach(master);
  return true;
}

void ExecLine::Reap() {
  if (child_ <= 0) return;
  int status = 0;
  const pid_t rc = waitpid(child_, &status, WNOHANG);
  // ECHILD: someone else reaped it (SIGCHLD ignored); it is gone either way.
  if (rc == child_ || (rc < 0 && errno == ECHILD)) child_ = -1;
}

void ExecLine::Pump() {
  Transfer();
  Reap();
  if (child_ <= 0 && connected()) {
    // The program has ended: take what it wrote last, then hang up on
    // anything it left behind holding the terminal.
    Transfer();
    Close();
  }
}

pc::ModemInputs ExecLine::Inputs() {
  pc::ModemInputs in;
  in.dcd = in.cts = in.dsr = connected() && child_ > 0;
  return in;
}

void ExecLine::Stop() {
  Close();  // the terminal's hang-up reaches the program's session
  if (child_ <= 0) return;
  // The child leads its own process group; signal the group and the child
  // itself, in case it has not set its group up yet.
  kill(-child_, SIGHUP);
  kill(child_, SIGHUP);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGraceMs);
  while (std::chrono::steady_clock::now() < deadline) {
    Reap();
    if (child_ <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-child_, SIGKILL);
  kill(child_, SIGKILL);
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
}

}  // namespace host
