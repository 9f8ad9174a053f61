// BRASKO on this computer; on the machine's built-in drive it is BRASKO.EXE.
#include "host/runner/host_runner.h"
#include "patch/brasko.h"

int main(int argc, char** argv) {
  return host::RunOnHost("brasko", argc, argv, vanto::brasko::BraskoMain,
                         {{"BRASKO.EXE", vanto::brasko::BraskoMain}});
}
