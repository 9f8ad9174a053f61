// The controlling terminal in raw mode, put back as it was when the
// frontend closes, suspends, or the process is killed by SIGINT, SIGTERM
// or SIGHUP.  Also notes window size changes (SIGWINCH).
#pragma once

#include <string>
#include <string_view>

namespace host {

class RawTerminal {
 public:
  RawTerminal() = default;
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  ~RawTerminal() { Close(); }

  // Saves the settings of `in_fd`, switches to raw mode and installs the
  // signal handlers; `reset` is written to `out_fd` by the handlers before
  // they restore the settings (attributes and cursor back to normal).  Only
  // one terminal can be open in a process.
  bool Open(int in_fd, int out_fd, std::string_view reset, std::string& error);
  // Restores the saved settings and the previous signal handlers.
  void Close();

  // Cooked mode for someone else, and raw mode again.
  void Cook();
  void Raw();

  // The window changed size since the last call.
  static bool TakeResized();
  // The terminal's size; false when it cannot be told.
  bool Size(int& rows, int& columns) const;

  bool open() const { return open_; }

 private:
  bool open_ = false;
  int in_fd_ = -1;
  int out_fd_ = -1;
};

}  // namespace host
