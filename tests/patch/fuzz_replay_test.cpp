// Replays the patch-file fuzzer's seeds and every saved fuzz input through
// the checks the fuzz target makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "patch_fuzz_body.h"

namespace {

int ReplayFolder(const std::filesystem::path& folder) {
  int replayed = 0;
  if (!std::filesystem::exists(folder)) return 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    patch_fuzz::RunInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++replayed;
  }
  return replayed;
}

TEST(PatchFuzzInputs, SeedsRunClean) { EXPECT_GT(ReplayFolder(PATCH_FUZZ_SEED_DIR), 0); }

TEST(PatchFuzzInputs, SavedInputsRunClean) { ReplayFolder(PATCH_FUZZ_REGRESSION_DIR); }

}  // namespace
