// Replays every saved fuzz input (and the fuzzer's seeds) through the same
// checks the fuzz target makes; a fault traps or trips a sanitizer.
#include <gtest/gtest.h>

#include "term_fuzz_body.h"
#include "fuzz_replay.h"

namespace {

using vanto::test::ReplayFuzzInputs;

// The body on a rig of its own (the fuzz body also has a form on a given rig).
void RunInput(const std::uint8_t* data, std::size_t size) { term_fuzz::RunInput(data, size); }

TEST(TermFuzzRegressions, SavedInputsRunClean) {
  ReplayFuzzInputs(TERM_REGRESSION_DIR, RunInput);
}

TEST(TermFuzzRegressions, SeedsRunClean) { EXPECT_GT(ReplayFuzzInputs(TERM_SEED_DIR, RunInput), 0); }

}  // namespace
