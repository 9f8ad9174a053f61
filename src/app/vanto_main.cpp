// VANTO on this computer.  Its machine's drive M: holds TINTOR and BRASKO
// as well, so that its DOS prompt runs them in the same window or terminal.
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
