#include "host/lines/exec_line.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "host/lines/line_terminal.h"
#include "host/lines/socket_util.h"

extern char** environ;

namespace host {
namespace {

// The settings of a login terminal, as getty leaves them: canonical input
// with echo, erase with BS (what a PC's Backspace sends), CR taken as the
// end of a line, output LF as CR LF, tabs as blanks (VANTO's terminal has
// no tab stops and draws a tab as its glyph), the usual signal characters.
termios LoginTerminal() {
  termios t{};
  t.c_iflag = ICRNL | IXON | BRKINT | IMAXBEL;
  t.c_oflag = OPOST | ONLCR | TAB3;
  t.c_cflag = CS8 | CREAD | HUPCL | CLOCAL;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1C;
  t.c_cc[VERASE] = 0x08;
  t.c_cc[VKILL] = 0x15;
  t.c_cc[VEOF] = 0x04;
  t.c_cc[VSTART] = 0x11;
  t.c_cc[VSTOP] = 0x13;
  t.c_cc[VSUSP] = 0x1A;
  t.c_cc[VREPRINT] = 0x12;
  t.c_cc[VWERASE] = 0x17;
  t.c_cc[VLNEXT] = 0x16;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

// The environment of the program: ours, with the terminal type of the
// line.  Our own terminal's colour claims do not hold for it, nor its
// character set: the line's terminal shows seven bits (or code page 437),
// never UTF-8, so the program is told of ASCII (LC_CTYPE=C) and writes
// what ASCII lacks its own way, instead of bytes that would come out as
// other letters or as the line's control codes.  The rest of the locale
// stays ours; a locale given with LC_ALL is moved into LANG, which LC_CTYPE
// can then override.  `inputrc`, when given, replaces the line editor's
// start-up file.
std::vector<std::string> ChildEnvironment(const std::string& inputrc, const LineTerminal& terminal) {
  const char* all = std::getenv("LC_ALL");
  const bool all_given = all && *all;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("TERM=", 0) == 0 || entry.rfind("COLORTERM=", 0) == 0 ||
        entry.rfind("COLUMNS=", 0) == 0 || entry.rfind("LINES=", 0) == 0 ||
        entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LC_CTYPE=", 0) == 0 ||
        (all_given && (entry.rfind("LANG=", 0) == 0 || entry.rfind("LC_", 0) == 0)) ||
        (!terminal.terminfo_dirs.empty() && entry.rfind("TERMINFO_DIRS=", 0) == 0) ||
        (!inputrc.empty() && entry.rfind("INPUTRC=", 0) == 0))
      continue;
    env.push_back(entry);
  }
  env.push_back("TERM=" + terminal.term);
  if (!terminal.terminfo_dirs.empty()) env.push_back("TERMINFO_DIRS=" + terminal.terminfo_dirs);
  if (all_given) env.push_back(std::string("LANG=") + all);
  env.push_back("LC_CTYPE=C");
  if (!inputrc.empty()) env.push_back("INPUTRC=" + inputrc);
  return env;
}

// A start-up file for the line editor of a shell on the line: the user's
// own (as the editor would find it), with bracketed paste turned off and
// eight-bit characters taken as they are.  The editor turns bracketed paste
// on for any terminal but a dumb one, and VANTO's emulation would show its
// sequences as text.  Returns the file's name, or "" when it cannot be
// made (the shell then does as it likes).
std::string MakeInputrc() {
  char path[] = "/tmp/vanto-inputrc-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  std::string text;
  const char* own = std::getenv("INPUTRC");
  const char* home = std::getenv("HOME");
  std::string home_rc = home && *home ? std::string(home) + "/.inputrc" : "";
  if (own && *own)
    text += "$include " + std::string(own) + "\n";
  else if (!home_rc.empty() && access(home_rc.c_str(), R_OK) == 0)
    text += "$include " + home_rc + "\n";
  else if (access("/etc/inputrc", R_OK) == 0)
    text += "$include /etc/inputrc\n";
  text += "set enable-bracketed-paste off\n";
  // The code page's letters that VANTO sends are typed and shown as they
  // are in the ASCII locale the shell is given, not taken for Meta keys.
  text += "set input-meta on\nset output-meta on\nset convert-meta off\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!written) {
    unlink(path);
    return "";
  }
  return path;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunChild(int slave, const char* command, char* const* envp) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  // A session of its own with the terminal as stdin, stdout and stderr.
  if (login_tty(slave) < 0) _exit(127);
  close_range(3, ~0U, 0);
  char sh[] = "sh", dash_c[] = "-c";
  char* const argv[] = {sh, dash_c, const_cast<char*>(command), nullptr};
  if (envp)
    execve("/bin/sh", argv, envp);
  else
    execv("/bin/sh", argv);
  _exit(127);
}

}  // namespace

ExecLine::ExecLine(std::string command, Terminal terminal)
    : StreamLine(Kind::kTerminal, Telnet::kOff), command_(std::move(command)), terminal_(terminal) {
  // The end is reported once the program has been reaped, with its status.
  set_report_loss(false);
}

ExecLine::~ExecLine() {
  Stop();
  if (!inputrc_.empty()) unlink(inputrc_.c_str());
}

bool ExecLine::Open(std::string& error) {
  termios settings{};
  winsize size{};
  winsize* size_given = nullptr;
  std::vector<std::string> env;
  std::vector<char*> envp;
  if (terminal_ == Terminal::kLogin) {
    settings = LoginTerminal();
    size.ws_row = kRows;
    size.ws_col = kColumns;
    size_given = &size;
    if (inputrc_.empty()) inputrc_ = MakeInputrc();
    env = ChildEnvironment(inputrc_, FindLineTerminal(OwnTerminfoFolders(), SystemTerminfoFolders(),
                                                      std::getenv("TERMINFO_DIRS")));
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  } else {
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
  }
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, &settings, size_given) < 0) {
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
  if (pid == 0) RunChild(slave, command_.c_str(), envp.empty() ? nullptr : envp.data());
  // Only the child keeps the terminal side, so its end is seen as EIO.
  close(slave);
  child_ = pid;
  end_told_ = false;
  Attach(master);
  return true;
}

void ExecLine::Reap() {
  if (child_ <= 0) return;
  int status = 0;
  const pid_t rc = waitpid(child_, &status, WNOHANG);
  // ECHILD: someone else reaped it (SIGCHLD ignored); it is gone either way.
  if (rc == child_) exit_status_ = status;
  if (rc == child_ || (rc < 0 && errno == ECHILD)) child_ = -1;
}

void ExecLine::Pump() {
  Transfer();
  Reap();
  if (child_ <= 0 && !end_told_) {
    end_told_ = true;
    // The program has ended: take what it wrote last, then hang up on
    // anything it left behind holding the terminal.
    Transfer();
    Close();
    std::string how = "the program ended";
    if (WIFEXITED(exit_status_) && WEXITSTATUS(exit_status_) != 0)
      how += " with exit status " + std::to_string(WEXITSTATUS(exit_status_));
    else if (WIFSIGNALED(exit_status_))
      how += " by signal " + std::to_string(WTERMSIG(exit_status_));
    Notice(Describe() + ": " + how);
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
