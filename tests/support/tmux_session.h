// A real terminal for end-to-end tests: a detached tmux session on a tmux
// server of its own (its own socket), so no user session is touched.  The
// tests poll what the terminal shows with a deadline; nothing waits a fixed
// time.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace vanto::test {

// What `command` printed on standard output (run by /bin/sh).
inline std::string RunShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

inline bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Polls `ready` until it holds, for at most `seconds`.
inline bool Eventually(const std::function<bool()>& ready, int seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

// `text` as one single-quoted shell word.
inline std::string ShellQuote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class TmuxSession {
 public:
  explicit TmuxSession(const std::string& tag)
      : tmux_("LC_ALL=C.UTF-8 tmux -u -f /dev/null -L vanto-" + tag + "-" +
              std::to_string(getpid())) {}
  ~TmuxSession() {
    RunShell(tmux_ + " kill-server");
    if (!socket_.empty()) unlink(socket_.c_str());  // tmux leaves the socket file
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs the shell command `command` in a terminal of the given size.
  void Start(const std::string& command, int columns = 100, int rows = 30) {
    RunShell(tmux_ + " new-session -d -s main -x " + std::to_string(columns) + " -y " +
             std::to_string(rows) + " " + ShellQuote(command));
    socket_ = Query("#{socket_path}");
  }

  std::string Screen() { return RunShell(tmux_ + " capture-pane -p -t main"); }
  // The screen with its colours and attributes as escape sequences.
  std::string ScreenWithAttributes() { return RunShell(tmux_ + " capture-pane -p -e -t main"); }
  std::string Query(const std::string& format) {
    std::string s = RunShell(tmux_ + " display-message -p -t main " + ShellQuote(format));
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Any tmux command on this session's server ("paste-buffer -t main").
  std::string Run(const std::string& command) { return RunShell(tmux_ + " " + command); }
  // Keys in send-keys' notation ("F10", "M-a", "Enter", 'text').
  void Keys(const std::string& keys) { RunShell(tmux_ + " send-keys -t main " + keys); }
  bool WaitFor(const std::string& text, int seconds = 10) {
    return Eventually([&] { return Screen().find(text) != std::string::npos; }, seconds);
  }
  // The process the pane's shell started.
  int ChildOfPane() {
    const std::string shell = Query("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
  }

 private:
  const std::string tmux_;
  std::string socket_;
};

}  // namespace vanto::test
