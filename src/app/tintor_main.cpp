// TINTOR on this computer; on the machine's built-in drive it is TINTOR.EXE.
#include "host/runner/host_runner.h"
#include "patch/tintor.h"

int main(int argc, char** argv) {
  return host::RunOnHost("tintor", argc, argv, vanto::tintor::TintorMain,
                         {{"TINTOR.EXE", vanto::tintor::TintorMain}});
}
