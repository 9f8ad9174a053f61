// Replays the patch-file fuzzer's seeds and every saved fuzz input through
// the checks the fuzz target makes.
#include <gtest/gtest.h>

#include "patch_fuzz_body.h"
#include "fuzz_replay.h"

namespace {

using vanto::test::ReplayFuzzInputs;

TEST(PatchFuzzInputs, SeedsRunClean) {
  EXPECT_GT(ReplayFuzzInputs(PATCH_FUZZ_SEED_DIR, patch_fuzz::RunInput), 0);
}

TEST(PatchFuzzInputs, SavedInputsRunClean) {
  ReplayFuzzInputs(PATCH_FUZZ_REGRESSION_DIR, patch_fuzz::RunInput);
}

}  // namespace
