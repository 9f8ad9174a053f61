// VANTO on this computer.
#include "core/app.h"
#include "host/runner/host_runner.h"

int main(int argc, char** argv) {
  return host::RunOnHost("vanto", argc, argv, vanto::VantoMain, {{"VANTO.EXE", vanto::VantoMain}});
}
