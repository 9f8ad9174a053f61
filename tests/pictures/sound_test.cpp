// What a picture sounds like: a short 440 Hz beep when it is complete (only
// with the alarm on), and a low 100 Hz tone when the capture file cannot be
// made again for a picture in packets; either way without a capture the
// picture goes on and nothing is offered for saving.  (The first, byte-wise
// capture file failing to open is silent.)
#include <gtest/gtest.h>

#include <filesystem>

#include "picture_fixture.h"
#include "pc/keyboard.h"

namespace vanto::test {
namespace {

constexpr std::string_view kCapture = "GIFCAP.$$$";

// The tones played, as (pitch, length in ms).
std::vector<std::pair<int, pc::Nanos>> Tones(const pc::Machine& machine) {
  std::vector<std::pair<int, pc::Nanos>> tones;
  for (const pc::Tone& t : const_cast<pc::Machine&>(machine).speaker().tones())
    tones.emplace_back(t.hz, (t.end - t.start + pc::kMillisecond / 2) / pc::kMillisecond);
  return tones;
}

TEST(PictureSound, BeepAtTheEndAndALowToneWhenThereIsNoCapture) {
  struct Case {
    const char* what;
    bool alarm;
    bool captureBlocked;
    bool packets;
    std::vector<std::pair<int, pc::Nanos>> tones;
  } cases[] = {
      {"alarm on", true, false, false, {{440, 100}}},
      {"alarm off", false, false, true, {}},
      {"no capture file, plain", true, true, false, {{440, 100}}},
      {"no capture file, in packets", true, true, true, {{100, 500}, {440, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureRun run;
    run.Start();
    VantoHarness& h = run.h_;
    h.app->settings.noise = c.alarm;
    // A folder of that name: the capture cannot be created.
    if (c.captureBlocked) std::filesystem::create_directory(h.drive_c() / std::string(kCapture));
    h.machine->speaker().ClearRecord();
    const std::string stream = PictureRun::Encode(Gradient(40, 30));
    if (c.packets)
      run.HostSendsPackets(stream);
    else
      run.HostSendsPlain(stream);
    ASSERT_TRUE(run.RunUntilHostDone());
    h.RunUntilIdle();
    ASSERT_TRUE(run.gif().awaitingEnter()) << "the picture went on to its end";
    EXPECT_EQ(Tones(*h.machine), c.tones);
    EXPECT_EQ(run.gif().gifCaptureReady, !c.captureBlocked);
    h.Key(pc::key::kEnter);
    ASSERT_TRUE(h.RunUntil([&] { return !run.PictureShowing(); }));
    h.RunUntilIdle();
    EXPECT_EQ(h.ScreenContains("GIF capture file name"), !c.captureBlocked) << "nothing to save without a capture";
  }
}

}  // namespace
}  // namespace vanto::test
