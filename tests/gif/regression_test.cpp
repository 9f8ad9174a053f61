// Replays every saved fuzz input (and the fuzzer's seeds) through the same
// checks the fuzz target makes; a fault traps or trips a sanitizer.
#include <gtest/gtest.h>

#include <filesystem>

#include "gif_fuzz_body.h"
#include "gif_test_support.h"

namespace {

void ReplayFolder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const giftest::Bytes input = giftest::ReadFile(entry.path());
    gif_fuzz::RunInput(input.data(), input.size());
  }
}

TEST(GifFuzzRegressions, SavedInputsRunClean) { ReplayFolder(GIF_REGRESSION_DIR); }

TEST(GifFuzzRegressions, SeedsRunClean) { ReplayFolder(GIF_SEED_DIR); }

}  // namespace
