// Replays the video fuzzer's seeds and every saved fuzz input through the
// checks the fuzz target makes; a broken rule traps or trips a sanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "video_fuzz_body.h"

namespace {

int ReplayFolder(const std::filesystem::path& folder) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    video_fuzz::RunInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++replayed;
  }
  return replayed;
}

TEST(VideoFuzzInputs, SeedsRunClean) { EXPECT_GT(ReplayFolder(VIDEO_FUZZ_SEED_DIR), 0); }

TEST(VideoFuzzInputs, SavedInputsRunClean) { ReplayFolder(VIDEO_FUZZ_REGRESSION_DIR); }

}  // namespace
