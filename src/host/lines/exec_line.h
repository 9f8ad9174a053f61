// A line to a program: COMMAND runs with /bin/sh -c on a new pseudo-terminal,
// and the line is the terminal's master side.  `exec:` gives it a terminal
// as a login on a serial line would (a host behind the line, with the
// terminal VANTO emulates): TERM=vanto (see line_terminal.h), 80 columns
// by 24 rows, echo, line editing with BS, CR read as the end of a line, LF
// sent as CR LF, tabs as blanks, ^C and the other signal characters.  `exec-raw:` gives it a raw terminal, for a
// program that speaks a protocol of its own.
//
// Carrier is up while the program runs and the terminal is open.  The
// program is reaped when it ends, and hung up on (then killed, if it does
// not go) when the line is destroyed.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/lines/stream_line.h"

namespace host {

class ExecLine final : public StreamLine {
 public:
  enum class Terminal { kLogin, kRaw };

  // The rows and columns the program's terminal has.
  static constexpr int kRows = 24, kColumns = 80;
  explicit ExecLine(std::string command, Terminal terminal = Terminal::kRaw);
  ~ExecLine() override;

  bool Open(std::string& error) override;
  void Pump() override;
  pc::ModemInputs Inputs() override;
  std::string Describe() const override {
    return (terminal_ == Terminal::kRaw ? "exec-raw:" : "exec:") + command_;
  }

  bool running() const { return child_ > 0; }
  pid_t pid() const { return child_; }

 private:
  // How long the program has to end after the hang-up before it is killed.
  static constexpr int kGraceMs = 1000;

  void Reap();
  void Stop();

  const std::string command_;
  const Terminal terminal_;
  pid_t child_ = -1;
  int exit_status_ = 0;  // as waitpid() left it
  bool end_told_ = true;  // the user has heard that the program ended
  std::string inputrc_;   // the line editor's start-up file we made
};

}  // namespace host
