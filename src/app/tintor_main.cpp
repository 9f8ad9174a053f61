// TINTOR on this computer.
#include "host/runner/host_runner.h"
#include "patch/tintor.h"

int main(int argc, char** argv) {
  return host::RunOnHost("tintor", argc, argv, vanto::tintor::TintorMain,
                         {{"TINTOR.EXE", vanto::tintor::TintorMain}});
}
