// TINTOR on this computer; on the machine's built-in drive it is TINTOR.EXE.
#include "host/runner/host_runner.h"
#include "patch/tintor.h"

int main(int argc, char** argv) {
  // It edits a file on the keyboard and uses no serial line.
  host::ProgramNeeds needs;
  needs.lines = [](const std::vector<std::string>&) { return false; };
  needs.keyboard = true;
  return host::RunOnHost("tintor", argc, argv, vanto::tintor::TintorMain,
                         {{"TINTOR.EXE", vanto::tintor::TintorMain}}, needs);
}
