// Replays the fuzzer's seeds and every saved fuzz input through the same
// checks the fuzz target makes; a fault traps or trips a sanitizer.
#include <gtest/gtest.h>

#include "bplus_fuzz_body.h"
#include "fuzz_replay.h"

namespace {

using vanto::test::ReplayFuzzInputs;

TEST(BPlusFuzzRegressions, SeedsRunClean) {
  EXPECT_GT(ReplayFuzzInputs(BPLUS_SEED_DIR, bplus_fuzz::RunInput), 0);
}

TEST(BPlusFuzzRegressions, SavedInputsRunClean) {
  ReplayFuzzInputs(BPLUS_REGRESSION_DIR, bplus_fuzz::RunInput);
}

}  // namespace
