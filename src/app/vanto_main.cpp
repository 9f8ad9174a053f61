// VANTO on this computer.
#include "core/app.h"
#include "core/config_options.h"
#include "host/runner/host_runner.h"

int main(int argc, char** argv) {
  host::ProgramNeeds needs;
  // The usage text and the off-line viewer call nobody.
  needs.lines = [](const std::vector<std::string>& args) { return !vanto::options::OpensNoLine(args); };
  return host::RunOnHost("vanto", argc, argv, vanto::VantoMain, {{"VANTO.EXE", vanto::VantoMain}}, needs);
}
