// Replays the video fuzzer's seeds and every saved fuzz input through the
// checks the fuzz target makes; a broken rule traps or trips a sanitizer.
#include <gtest/gtest.h>

#include "video_fuzz_body.h"
#include "fuzz_replay.h"

namespace {

using vanto::test::ReplayFuzzInputs;

TEST(VideoFuzzInputs, SeedsRunClean) {
  EXPECT_GT(ReplayFuzzInputs(VIDEO_FUZZ_SEED_DIR, video_fuzz::RunInput), 0);
}

TEST(VideoFuzzInputs, SavedInputsRunClean) {
  ReplayFuzzInputs(VIDEO_FUZZ_REGRESSION_DIR, video_fuzz::RunInput);
}

}  // namespace
