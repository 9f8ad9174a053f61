// The signals that ask a program to end (SIGTERM, SIGHUP as the terminal
// goes, SIGINT): the first ends the program in order, as closing its
// window does, so that its exit routines run and the machine writes out
// what its files hold (a picture's capture, a download) before the
// process goes; a second ends the process at once, through whatever
// handled the signal before (the terminal's settings given back).  After
// the orderly end the process dies of the signal all the same, as its
// parent expects.
#pragma once

namespace host {

class EndSignals {
 public:
  // Takes the signals the process does not ignore.
  EndSignals();
  ~EndSignals();  // puts back what was there
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // The signal that asked the program to end, 0 for none.
  static int received();
  // Dies of the signal received, if one was; after everything is given back.
  static void DieOfIt();
};

}  // namespace host
