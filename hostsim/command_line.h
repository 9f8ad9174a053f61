// The command line of vanto-hostsim.
#pragma once

#include <string>
#include <vector>

#include "hostsim/session.h"

namespace hostsim {

struct ListenOptions {
  int port = 2323;  // 0: any free port (the one taken is reported)
  // A second port, whose callers speak telnet; -1 for none, 0 for any free.
  int telnet_port = -1;
  std::string bind_address = "127.0.0.1";
  bool once = false;
  // Calls served at once; the next caller is told the lines are busy.
  int max_callers = 200;
  bool help = false;
  bool pictures_given = false;  // --pictures named the folder
  bool library_given = false;   // --library named the folder
  // The service's folder (its store and libraries); empty: the default.
  std::string data_dir;
  SessionOptions session;
};

// Reads the options after the program name; false with `error` set when one
// is unknown or bad.
bool ParseCommandLine(const std::vector<std::string>& args, ListenOptions& options,
                      std::string& error);

std::string UsageText();

}  // namespace hostsim
