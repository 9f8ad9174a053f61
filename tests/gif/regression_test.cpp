// Replays every saved fuzz input (and the fuzzer's seeds) through the same
// checks the fuzz target makes; a fault traps or trips a sanitizer.
#include <gtest/gtest.h>

#include "gif_fuzz_body.h"
#include "fuzz_replay.h"

namespace {

using vanto::test::ReplayFuzzInputs;

TEST(GifFuzzRegressions, SavedInputsRunClean) {
  ReplayFuzzInputs(GIF_REGRESSION_DIR, gif_fuzz::RunInput);
}

TEST(GifFuzzRegressions, SeedsRunClean) { EXPECT_GT(ReplayFuzzInputs(GIF_SEED_DIR, gif_fuzz::RunInput), 0); }

}  // namespace
