#include "host/end_signals.h"

#include <cerrno>
#include <csignal>

namespace host {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCount = 3;
struct sigaction g_previous[kCount];
bool g_installed[kCount] = {};
volatile std::sig_atomic_t g_received = 0;

void OnEndSignal(int sig) {
  if (g_received == 0) {
    // The program sees it at its next look at the host.
    g_received = sig;
    return;
  }
  // Asked again while it ends: at once, as if we had never been here.
  const int saved_errno = errno;
  for (int i = 0; i < kCount; ++i)
    if (kEndSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  raise(sig);
  errno = saved_errno;
}

}  // namespace

EndSignals::EndSignals() {
  g_received = 0;
  for (int i = 0; i < kCount; ++i) {
    struct sigaction previous{};
    sigaction(kEndSignals[i], nullptr, &previous);
    // A signal the parent chose to ignore (nohup) stays ignored.
    g_installed[i] = previous.sa_handler != SIG_IGN;
    if (!g_installed[i]) continue;
    struct sigaction action{};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes go on; a wait (poll) returns, and the program looks.
    action.sa_flags = SA_RESTART;
    sigaction(kEndSignals[i], &action, &g_previous[i]);
  }
}

EndSignals::~EndSignals() {
  for (int i = 0; i < kCount; ++i) {
    if (g_installed[i]) sigaction(kEndSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

int EndSignals::received() { return g_received; }

void EndSignals::DieOfIt() {
  const int sig = g_received;
  if (sig == 0) return;
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace host
