// libFuzzer target over the terminal emulator (see term_fuzz_body.h for the
// input layout).
#include "term_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One machine for every input (building one takes longer than most
  // inputs); each input starts from a reset terminal.
  static term_rig::TermRig rig;
  term_fuzz::RunInput(rig, data, size);
  return 0;
}
