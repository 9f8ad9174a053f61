// Replays each fuzz target's seeds and every input it once failed on
// through the target's own checks; a fault traps or trips a sanitizer.
#include <gtest/gtest.h>

#include <filesystem>

#include "bplus/transfer_fuzz_body.h"
#include "dos/dos_path_fuzz_body.h"
#include "keys/key_fuzz_body.h"
#include "lines/telnet_fuzz_body.h"
#include "fuzz_replay.h"
#include "hostsim/telnet_service_fuzz_body.h"
#include "pictures/picture_fuzz_body.h"
#include "rle_stream/rle_stream_fuzz_body.h"

namespace {

using Body = vanto::test::FuzzBody;
using vanto::test::ReplayFuzzInputs;

// One row per fuzz target, holding all that the one test body below needs: a new target takes its
// body header and a row in kTargets.
struct Target {
  const char* name;
  const char* seeds;       // under fuzz/
  const char* regressions; // under tests/fuzz/regressions/
  Body body;
};

const Target kTargets[] = {
    {"transfer", "bplus/transfer_seeds", "transfer", transfer_fuzz::RunInput},
    {"telnet", "lines/seeds", "telnet", telnet_fuzz::RunInput},
    {"telnet_service", "hostsim/telnet_seeds", "telnet_service", telnet_service_fuzz::RunInput},
    {"keys", "keys/seeds", "keys", key_fuzz::RunInput},
    {"dos", "dos/seeds", "dos", dos_fuzz::RunInput},
    {"pictures", "pictures/seeds", "pictures", picture_fuzz::RunInput},
    {"rle_stream", "rle_stream/seeds", "rle_stream", rle_stream_fuzz::RunInput},
};

class FuzzRegressions : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegressions, SeedsAndSavedInputsRunClean) {
  const Target& t = GetParam();
  // The result must be above zero, so a seeds path that yields nothing fails instead of passing
  // with nothing run. EXPECT rather than ASSERT lets the saved inputs below replay even then.
  EXPECT_GT(ReplayFuzzInputs(std::filesystem::path(FUZZ_DIR) / t.seeds, t.body), 0);
  // No count is demanded here, unlike for the seeds.
  ReplayFuzzInputs(std::filesystem::path(REGRESSION_DIR) / t.regressions, t.body);
}

// The row's name ends the test's name, as in
// Targets/FuzzRegressions.SeedsAndSavedInputsRunClean/dos, so GoogleTest needs it unique and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
