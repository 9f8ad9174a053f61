// Replays the RLE fuzz target's seeds and every saved input through the
// target's checks; a fault traps or trips a sanitizer.
#include <gtest/gtest.h>

#include "rle_fuzz_body.h"
#include "fuzz_replay.h"

namespace {

using vanto::test::ReplayFuzzInputs;

TEST(RleFuzzReplay, SeedsAndSavedInputsRunClean) {
  EXPECT_GT(ReplayFuzzInputs(RLE_FUZZ_SEED_DIR, rle_fuzz::RunInput), 0);
  ReplayFuzzInputs(RLE_FUZZ_REGRESSION_DIR, rle_fuzz::RunInput);
}

}  // namespace
