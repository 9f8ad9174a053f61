// BRASKO on this computer; on the machine's built-in drive it is BRASKO.EXE.
#include "host/runner/host_runner.h"
#include "patch/brasko.h"

int main(int argc, char** argv) {
  // It asks its questions on the keyboard and uses no serial line.
  host::ProgramNeeds needs;
  needs.lines = [](const std::vector<std::string>&) { return false; };
  needs.keyboard = true;
  return host::RunOnHost("brasko", argc, argv, vanto::brasko::BraskoMain,
                         {{"BRASKO.EXE", vanto::brasko::BraskoMain}}, needs);
}
