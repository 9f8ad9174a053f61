// Replays every saved fuzz input (and the fuzzer's seeds) through the same
// checks the fuzz target makes; a fault traps or trips a sanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "term_fuzz_body.h"

namespace {

void ReplayFolder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)), {});
    term_fuzz::RunInput(input.data(), input.size());
  }
}

TEST(TermFuzzRegressions, SavedInputsRunClean) { ReplayFolder(TERM_REGRESSION_DIR); }

TEST(TermFuzzRegressions, SeedsRunClean) { ReplayFolder(TERM_SEED_DIR); }

}  // namespace
