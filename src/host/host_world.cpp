#include "host/host_world.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "host/end_signals.h"
#include "host/frontend/cp437.h"
#include "host/screenshot/frame_image.h"

namespace host {

namespace {
// How often the running program's safe points look at the host, and how
// often the screen is redrawn at most.
constexpr pc::Nanos kPumpInterval = 200 * pc::kMicrosecond;
constexpr pc::Nanos kPresentInterval = 15 * pc::kMillisecond;
// The longest single wait, so that modem lines and the like are looked at
// now and then even when nothing else happens.
constexpr pc::Nanos kMaxWait = 20 * pc::kMillisecond;
// Pasted keys go in no faster than one in this time, as a quick typist's.
constexpr pc::Nanos kPasteInterval = 5 * pc::kMillisecond;
}  // namespace

HostWorld::HostWorld(Frontend& frontend, std::vector<HostLine*> lines, std::string screenshots)
    : frontend_(frontend), lines_(std::move(lines)), screenshots_(std::move(screenshots)) {}

void HostWorld::Pump(pc::Machine& machine) {
  for (HostLine* line : lines_) line->Pump();
  notices_.clear();
  for (HostLine* line : lines_) line->TakeNotices(notices_);
  for (const std::string& notice : notices_) frontend_.Notice(notice);
  if (suspended_) return;  // a child program has the keyboard
  keys_.clear();
  frontend_.PollKeys(keys_);
  if (frontend_.quit_requested() && !machine.powered_off()) {
    // The window was closed: the program ends as when the machine is
    // switched off, through its exit routines.
    quit_ = true;
    machine.PowerOff();
    return;
  }
  if (EndSignals::received() && !machine.powered_off()) {
    // Asked to end by a signal: the same orderly end.
    machine.PowerOff();
    return;
  }
  TakeScreenshotKeys(machine);
  waiting_keys_.insert(waiting_keys_.end(), keys_.begin(), keys_.end());
  std::size_t taken = 0;
  while (taken < waiting_keys_.size() && machine.keyboard().Push(waiting_keys_[taken])) ++taken;
  waiting_keys_.erase(waiting_keys_.begin(), waiting_keys_.begin() + static_cast<std::ptrdiff_t>(taken));
  TypePasted(machine);
}

void HostWorld::TypePasted(pc::Machine& machine) {
  std::vector<std::uint16_t> pasted;
  frontend_.TakePasted(pasted);
  pasted_.insert(pasted_.end(), pasted.begin(), pasted.end());
  // One key at a time, once the program has taken the one before (and the
  // keys typed meanwhile): it reads a paste as typing, however long the
  // paste, and the keyboard buffer never overflows.
  if (pasted_.empty() || !waiting_keys_.empty() || !machine.keyboard().empty()) return;
  const pc::Nanos now = machine.clock().Now();
  if (now < next_paste_) return;
  machine.keyboard().Push(pasted_.front());
  pasted_.pop_front();
  next_paste_ = now + kPasteInterval;
}

void HostWorld::TakeScreenshotKeys(pc::Machine& machine) {
  const auto f12 = std::remove(keys_.begin(), keys_.end(), kScreenshotKey);
  const auto shots = keys_.end() - f12;
  keys_.erase(f12, keys_.end());
  for (auto i = shots; i > 0; --i) {
    std::string error;
    const std::string path = Screenshot(machine, error);
    frontend_.Notice(path.empty() ? "no screenshot: " + error : "screenshot " + path);
  }
}

std::string HostWorld::Screenshot(pc::Machine& machine, std::string& error) {
  return screenshots_.Write(CurrentImage(machine), error);
}

RgbImage HostWorld::CurrentImage(pc::Machine& machine) {
  pc::Frame frame;
  machine.video().Render(frame, pc::RenderDetail::kPixels);
  return ImageOf(frame);
}

std::string HostWorld::ScreenText(pc::Machine& machine) {
  pc::Frame frame;
  machine.video().Render(frame, pc::RenderDetail::kCellsOnly);
  if (!frame.text) return {};
  std::string text, blank_rows;
  for (int row = 0; row < frame.rows; ++row) {
    std::string line;
    std::size_t kept = 0;
    for (int column = 0; column < frame.columns; ++column) {
      const std::uint8_t c = frame.cells[(static_cast<std::size_t>(row) * frame.columns + column) * 2];
      AppendUtf8(line, Cp437Glyph(c));
      if (c != ' ' && c != 0 && c != 0xFF) kept = line.size();
    }
    line.resize(kept);
    blank_rows += line + "\n";
    if (!line.empty()) {
      text += blank_rows;
      blank_rows.clear();
    }
  }
  return text;
}

void HostWorld::Present(pc::Machine& machine) {
  if (suspended_) return;
  next_present_ = machine.clock().Now() + kPresentInterval;
  const std::uint64_t generation = machine.video().generation();
  if (shown_generation_ == generation) return;
  machine.video().Render(frame_, frontend_.wants_pixels() ? pc::RenderDetail::kPixels : pc::RenderDetail::kCellsOnly);
  frontend_.Present(frame_);
  shown_generation_ = generation;
}

void HostWorld::PresentLast(pc::Machine& machine) {
  frontend_.EndNotice();
  shown_generation_.reset();
  Present(machine);
}

void HostWorld::AtSafePoint(pc::Machine& machine) {
  const pc::Nanos now = machine.now();
  if (now < next_pump_) return;
  next_pump_ = now + kPumpInterval;
  Pump(machine);
  if (now >= next_present_) Present(machine);
}

void HostWorld::WaitUntil(pc::Machine& machine, pc::Nanos deadline) {
  pc::Nanos now = machine.clock().Now();
  if (now >= next_present_) Present(machine);
  if (deadline <= now) return;

  std::vector<pollfd> fds;
  for (HostLine* line : lines_)
    if (line->fd() >= 0) fds.push_back({line->fd(), line->poll_events(), 0});

  pc::Nanos wait = std::min(deadline - now, kMaxWait);
  // A change not shown yet is shown when its redraw is due; with none, the
  // screen changes by itself only as the cursor blinks, which the next
  // wake-up sees soon enough.
  if (shown_generation_ != machine.video().generation())
    wait = std::min(wait, next_present_ > now ? next_present_ - now : 0);
  // The next pasted key, once the program has taken the last.
  if (!pasted_.empty() && machine.keyboard().empty())
    wait = std::min(wait, next_paste_ > now ? next_paste_ - now : 0);
  if (const int pending = frontend_.pending_input_ms(); pending > 0)
    wait = std::min<pc::Nanos>(wait, static_cast<pc::Nanos>(pending) * pc::kMillisecond);
  frontend_.Wait(fds, wait);
  Pump(machine);
  next_pump_ = machine.clock().Now() + kPumpInterval;
}

}  // namespace host

namespace host {

namespace {
// A DOS parameter string for the command interpreter, as the host shell's
// arguments: "/C command" runs one command, nothing starts it interactive.
std::vector<std::string> ShellArguments(const std::string& program, const std::string& parameters) {
  std::vector<std::string> argv{program};
  std::size_t start = parameters.find_first_not_of(' ');
  if (start == std::string::npos) return argv;
  const std::string p = parameters.substr(start);
  if (p.size() >= 2 && p[0] == '/' && (p[1] == 'C' || p[1] == 'c')) {
    const std::size_t command = p.find_first_not_of(' ', 2);
    argv.push_back("-c");
    argv.push_back(command == std::string::npos ? "" : p.substr(command));
    return argv;
  }
  std::size_t i = 0;
  while (i < p.size()) {
    const std::size_t j = p.find(' ', i);
    if (j != i) argv.push_back(p.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return argv;
}
// An interactive shell is told, as the DOS one was, to leave with EXIT; the
// host's shells know only "exit".  A start-up file for the shell teaches it
// the capital form too: bash reads it with --rcfile (after the user's own
// .bashrc), a POSIX sh through $ENV.
class InteractiveShellSetup {
 public:
  explicit InteractiveShellSetup(std::vector<std::string>& args) {
    if (args.size() != 1) return;  // a command, not an interactive shell
    const std::string& shell = args[0];
    const std::string name = shell.substr(shell.find_last_of('/') + 1);
    const bool bash = name == "bash";
    if (!bash && name != "sh" && name != "dash") return;
    char path[] = "/tmp/vanto-shell-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return;
    const std::string text = bash ? "[ -f \"$HOME/.bashrc\" ] && . \"$HOME/.bashrc\"\nalias EXIT=exit\n"
                                  : "alias EXIT=exit\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written) {
      unlink(path);
      return;
    }
    file_ = path;
    if (bash) {
      args.push_back("--rcfile");
      args.push_back(file_);
      args.push_back("-i");
    } else {
      env_ = file_;
    }
  }
  ~InteractiveShellSetup() {
    if (!file_.empty()) unlink(file_.c_str());
  }
  const std::string& env() const { return env_; }

 private:
  std::string file_;
  std::string env_;
};

}  // namespace

int HostWorld::RunProgramFile(pc::Machine& machine, const std::string& program,
                              const std::string& dos_host_path, const std::string& parameters,
                              int& exit_code) {
  exit_code = 0;
  const std::string host_path =
      !dos_host_path.empty() ? dos_host_path : !program.empty() && program[0] == '/' ? program : "";
  if (host_path.empty() || access(host_path.c_str(), X_OK) != 0) return 2;
  std::vector<std::string> args = ShellArguments(host_path, parameters);
  InteractiveShellSetup interactive(args);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  shown_generation_.reset();
  Present(machine);
  frontend_.Suspend();
  suspended_ = true;
  // The terminal's interrupt and quit keys are meant for the child: its
  // process group may include us (a command run without job control), and
  // the line must stay up when the user breaks off a command.
  struct sigaction ignore{}, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  const auto restore_signals = [&] {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
  };
  const pid_t pid = fork();
  if (pid < 0) {
    restore_signals();
    suspended_ = false;
    frontend_.Resume();
    shown_generation_.reset();
    return 8;
  }
  if (pid == 0) {
    // The child starts with the defaults, except where the user's session
    // ignores a signal.
    if (old_int.sa_handler != SIG_IGN) signal(SIGINT, SIG_DFL);
    if (old_quit.sa_handler != SIG_IGN) signal(SIGQUIT, SIG_DFL);
    if (!interactive.env().empty()) setenv("ENV", interactive.env().c_str(), 1);
    execv(host_path.c_str(), argv.data());
    _exit(127);
  }
  // The child has the terminal.  The machine goes on serving its
  // interrupts meanwhile: the lines are pumped, the keyboard is not.
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    for (HostLine* line : lines_) line->Pump();
    machine.CatchUp();
    std::vector<pollfd> fds;
    for (HostLine* line : lines_)
      if (line->fd() >= 0) fds.push_back({line->fd(), line->poll_events(), 0});
    poll(fds.data(), fds.size(), 10);
  }
  restore_signals();
  suspended_ = false;
  frontend_.Resume();
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  next_present_ = 0;
  shown_generation_.reset();
  return 0;
}

}  // namespace host
