// Replays the fuzzer's seeds and every saved fuzz input through the same
// checks the fuzz target makes; a fault traps or trips a sanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "bplus_fuzz_body.h"

namespace {

int ReplayFolder(const std::filesystem::path& folder) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    bplus_fuzz::RunInput(input.data(), input.size());
    ++replayed;
  }
  return replayed;
}

TEST(BPlusFuzzRegressions, SeedsRunClean) { EXPECT_GT(ReplayFolder(BPLUS_SEED_DIR), 0); }

TEST(BPlusFuzzRegressions, SavedInputsRunClean) { ReplayFolder(BPLUS_REGRESSION_DIR); }

}  // namespace
