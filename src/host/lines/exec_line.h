// A line to a program: `exec:COMMAND` runs COMMAND with /bin/sh -c on a new
// pseudo-terminal in raw mode, and the line is the terminal's master side.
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
  explicit ExecLine(std::string command);
  ~ExecLine() override;

  bool Open(std::string& error) override;
  void Pump() override;
  pc::ModemInputs Inputs() override;
  std::string Describe() const override { return "exec:" + command_; }

  bool running() const { return child_ > 0; }
  pid_t pid() const { return child_; }

 private:
  // How long the program has to end after the hang-up before it is killed.
  static constexpr int kGraceMs = 1000;

  void Reap();
  void Stop();

  const std::string command_;
  pid_t child_ = -1;
};

}  // namespace host
