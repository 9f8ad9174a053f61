// Replays the fuzzer's seeds and every saved fuzz input through the checks
// the fuzz target makes; a broken rule traps or trips a sanitizer.
#include <gtest/gtest.h>

#include "core_fuzz_body.h"
#include "fuzz_replay.h"

namespace {

using vanto::test::ReplayFuzzInputs;

TEST(CoreFuzzInputs, SeedsRunClean) {
  EXPECT_GT(ReplayFuzzInputs(CORE_FUZZ_SEED_DIR, core_fuzz::RunInput), 0);
}

TEST(CoreFuzzInputs, SavedInputsRunClean) {
  ReplayFuzzInputs(CORE_FUZZ_REGRESSION_DIR, core_fuzz::RunInput);
}

}  // namespace
