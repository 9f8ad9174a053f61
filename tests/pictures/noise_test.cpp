// GIF pictures in B Plus packets over a noisy line (seeded bit flips, lost
// and doubled bytes both ways): a picture that is reported complete must be
// exactly the stream, on the screen and in the capture; any other run must
// end with a message and leave nothing to save.
#include <gtest/gtest.h>

#include <cstdio>

#include "hostsim/bplus/fault_io.h"
#include "picture_fixture.h"
#include "pc/keyboard.h"
#include "screen_oracle.h"
#include "video/video_output.h"

namespace vanto::test {
namespace {

struct Tally {
  int completed = 0;
  int failed = 0;
};

void NoisyPicture(std::uint32_t seed, double rate, const std::string& stream, const giftest::Decoded& decoded,
                  Tally& tally) {
  SCOPED_TRACE("seed " + std::to_string(seed) + " rate " + std::to_string(rate));
  PictureRun run;
  run.Start();
  hostsim::bplus::TransferSettings settings;
  settings.faults.noise_seed = seed * 7919ull + 3;
  settings.faults.noise_rate = rate;
  settings.host.params.window_send = settings.host.params.window_receive = seed % 2;
  run.HostSendsPackets(stream, settings);
  ASSERT_TRUE(run.RunUntilHostDone(60 * 60 * pc::kSecond));
  GifReception& gif = *run.h_.app->gif;
  // The picture is complete and waits for Enter, or the run ends.
  ASSERT_TRUE(run.h_.RunUntil([&] { return gif.awaitingEnter() || !gif.onlineMode; }, 60 * 60 * pc::kSecond));
  const VideoState& state = run.h_.app->video->state;
  if (gif.awaitingEnter() && state.graphicsActive) {
    ++tally.completed;
    const PlacedScreen placed = PlaceImages(decoded, state.screenWidth, state.screenHeight);
    EXPECT_EQ(CompareScreen(*run.h_.machine, state, placed, [](int, std::uint8_t i) { return i; }), "");
    EXPECT_TRUE(gif.gifCaptureReady);
    EXPECT_EQ(run.h_.ReadFile("GIFCAP.$$$"), stream);
    run.h_.Key(pc::key::kEnter);
    ASSERT_TRUE(run.h_.RunUntil([&] { return !gif.onlineMode; }));
  } else {
    ++tally.failed;
    EXPECT_FALSE(gif.gifPictureDone && gif.gifCaptureReady) << "a failed picture offered for saving";
  }
}

TEST(NoisyLine, NoPictureFromDamagedDataIsReportedComplete) {
  const std::string stream = PictureRun::Encode(Gradient(160, 100, 256));
  const giftest::Decoded decoded = GiflibDecode(stream);
  Tally tally;
  const double rates[] = {1.0 / 3000, 1.0 / 1000, 1.0 / 400};
  for (std::uint32_t seed = 1; seed <= 18; ++seed) NoisyPicture(seed, rates[seed % 3], stream, decoded, tally);
  std::printf("noisy pictures: %d complete, %d failed cleanly\n", tally.completed, tally.failed);
  EXPECT_GT(tally.completed, 0) << "noise this light lets some through";
}

}  // namespace
}  // namespace vanto::test
