/*
 * Puts a terminal into raw mode and undoes that on close or on a fatal signal. Open() copies the
 * settings, descriptors and reset text into one process-wide record, because a signal handler has
 * no object to work from. Cook() and Raw() both start from those saved settings, so they can
 * alternate without drift. A size change only sets a flag, which TakeResized() collects.
 */
#include "host/frontend/raw_terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace host {

namespace {

// What the signal handlers need, kept where they can reach it without
// allocating or locking.
struct Saved {
  termios settings{};
  int in_fd = -1;
  int out_fd = -1;
  char reset[64] = {};
  std::size_t reset_length = 0;
};
Saved g_saved;
std::atomic<bool> g_active{false};
volatile std::sig_atomic_t g_resized = 0;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];
bool g_installed[3] = {};
struct sigaction g_previous_winch;

// Runs inside a signal handler, so it keeps to write() and tcsetattr(), which POSIX allows there.
void RestoreNow() {
  if (!g_active.load()) return;
  if (g_saved.reset_length) {
    // Best effort: the process is going away.
    [[maybe_unused]] const ssize_t n = write(g_saved.out_fd, g_saved.reset, g_saved.reset_length);
  }
  tcsetattr(g_saved.in_fd, TCSANOW, &g_saved.settings);
}

void OnFatalSignal(int sig) {
  const int saved_errno = errno;
  RestoreNow();
  g_active.store(false);
  // Die of the same signal, through whatever handled it before us.
  for (int i = 0; i < 3; ++i) {
    if (kFatalSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  }
  // The signal is blocked while its handler runs, so this one stays pending until the return and
  // then meets the handler just put back.
  raise(sig);
  errno = saved_errno;
}

void OnWinch(int) { g_resized = 1; }

}  // namespace

bool RawTerminal::Open(int in_fd, int out_fd, std::string_view reset, std::string& error) {
  if (open_) return true;
  if (g_active.load()) {
    error = "the terminal is already in use by another display";
    return false;
  }
  termios settings{};
  if (tcgetattr(in_fd, &settings) != 0) {
    error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  g_saved.settings = settings;
  g_saved.in_fd = in_fd;
  g_saved.out_fd = out_fd;
  // A reset text longer than the 64 bytes of the buffer is cut.
  g_saved.reset_length = std::min(reset.size(), sizeof g_saved.reset);
  std::memcpy(g_saved.reset, reset.data(), g_saved.reset_length);
  in_fd_ = in_fd;
  out_fd_ = out_fd;
  // Raised only when the record is complete, and before the handlers go in: RestoreNow() relies on
  // the record as soon as this is set.
  g_active.store(true);
  open_ = true;

  for (int i = 0; i < 3; ++i) {
    struct sigaction previous{};
    sigaction(kFatalSignals[i], nullptr, &previous);
    // A signal the parent chose to ignore (nohup) stays ignored.
    g_installed[i] = previous.sa_handler != SIG_IGN;
    if (!g_installed[i]) continue;
    struct sigaction action{};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kFatalSignals[i], &action, &g_previous[i]);
  }
  struct sigaction winch{};
  winch.sa_handler = OnWinch;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &g_previous_winch);
  g_resized = 0;

  Raw();
  return true;
}

void RawTerminal::Close() {
  if (!open_) return;
  // Comes before open_ is cleared, since Cook() does nothing on a closed terminal.
  Cook();
  g_active.store(false);
  for (int i = 0; i < 3; ++i) {
    if (g_installed[i]) sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
  sigaction(SIGWINCH, &g_previous_winch, nullptr);
  open_ = false;
}

void RawTerminal::Cook() {
  if (open_) tcsetattr(in_fd_, TCSANOW, &g_saved.settings);
}

void RawTerminal::Raw() {
  if (!open_) return;
  termios raw = g_saved.settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Without ISIG, Ctrl-C arrives as byte 3 instead of raising SIGINT; without ICANON, keys arrive
  // before Enter is pressed.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads return at once with whatever is there, so the descriptor (shared
  // with the shell) never needs O_NONBLOCK.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSANOW, &raw);
}

bool RawTerminal::TakeResized() {
  if (!g_resized) return false;
  // Cleared before the caller acts on it, so a change that comes meanwhile is reported by the next
  // call.
  g_resized = 0;
  return true;
}

bool RawTerminal::Size(int& rows, int& columns) const {
  winsize ws{};
  // A size of zero means the terminal does not know it; the caller's variables are then left
  // alone.
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  columns = ws.ws_col;
  return true;
}

}  // namespace host
