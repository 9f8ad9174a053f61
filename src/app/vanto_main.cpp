// VANTO on this computer.  The utilities are on the machine's built-in
// drive beside it, to be run from its DOS prompt.
#include "core/app.h"
#include "host/runner/host_runner.h"
#include "patch/brasko.h"
#include "patch/tintor.h"

int main(int argc, char** argv) {
  return host::RunOnHost("vanto", argc, argv, vanto::VantoMain,
                         {{"VANTO.EXE", vanto::VantoMain},
                          {"TINTOR.EXE", vanto::tintor::TintorMain},
                          {"BRASKO.EXE", vanto::brasko::BraskoMain}});
}
