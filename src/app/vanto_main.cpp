// VANTO on this computer.  Its machine's drive M: holds TINTOR and BRASKO
// as well, so that its DOS prompt runs them in the same window or terminal.
#include "core/app.h"
#include "core/config_options.h"
#include "host/runner/host_runner.h"
#include "patch/brasko.h"
#include "patch/tintor.h"

int main(int argc, char** argv) {
  host::ProgramNeeds needs;
  // The usage text and the off-line viewer call nobody.
  needs.lines = [](const std::vector<std::string>& args) { return !vanto::options::OpensNoLine(args); };
  return host::RunOnHost("vanto", argc, argv, vanto::VantoMain,
                         {{"VANTO.EXE", vanto::VantoMain},
                          {"TINTOR.EXE", vanto::tintor::TintorMain},
                          {"BRASKO.EXE", vanto::brasko::BraskoMain}},
                         needs);
}
