// Replays the RLE fuzz target's seeds and every saved input through the
// target's checks; a fault traps or trips a sanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "rle_fuzz_body.h"

namespace {

void ReplayFolder(const std::filesystem::path& folder) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rle_fuzz::RunInput(input.data(), input.size());
    ++replayed;
  }
  SUCCEED() << replayed << " inputs";
}

TEST(RleFuzzReplay, SeedsAndSavedInputsRunClean) {
  ReplayFolder(RLE_FUZZ_SEED_DIR);
  ReplayFolder(RLE_FUZZ_REGRESSION_DIR);
}

}  // namespace
