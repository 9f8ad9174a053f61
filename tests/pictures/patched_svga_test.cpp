// BRASKO's two bytes decide the mode a picture gets: BRASKO patches a copy
// of the built vanto, the copy's SVGA block becomes the block VANTO reads at
// start-up (as the loader would map it), and the host's 800x600 picture
// lands in the mode that chipset and largest size allow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "patch/brasko.h"
#include "patch/patch_blocks.h"
#include "patch/patch_marks.h"
#include "picture_fixture.h"
#include "program_harness.h"
#include "video/video_output.h"

extern "C" volatile vanto::SvgaPatchBlock vanto_svga_patch_block;

namespace vanto::test {
namespace {

std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The chipset and largest-mode bytes of a program file's SVGA block.
std::pair<std::uint8_t, std::uint8_t> SvgaBytes(const std::string& file) {
  const std::string mark(patch::kSvgaPattern.begin(), patch::kSvgaPattern.end());
  const std::size_t at = file.find(mark);
  EXPECT_NE(at, std::string::npos) << "no SVGA block";
  if (at == std::string::npos) return {0xFF, 0xFF};
  return {static_cast<std::uint8_t>(file[at + patch::kChipsetOffset]),
          static_cast<std::uint8_t>(file[at + patch::kMaxModeOffset])};
}

// BRASKO run on a copy of the built vanto with these answers; the copy's
// bytes afterwards.
std::pair<std::uint8_t, std::uint8_t> PatchedCopy(const std::string& program, const std::string& answers) {
  ProgramHarness h;
  h.WriteFile("vanto", program, true);
  h.Launch(brasko::BraskoMain, {"vanto"});
  EXPECT_TRUE(h.RunUntilIdle());
  h.TypeText(answers);
  EXPECT_TRUE(h.RunUntilExit()) << h.ScreenDump();
  EXPECT_EQ(h.exit_code(), 0);
  return SvgaBytes(h.ReadFile("vanto"));
}

// The block VANTO reads, for the length of one test.
class StoredSvgaBlock {
 public:
  StoredSvgaBlock(std::uint8_t chipset, std::uint8_t maxMode)
      : chipset_(vanto_svga_patch_block.svgaChipset), maxMode_(vanto_svga_patch_block.maxSvgaMode) {
    vanto_svga_patch_block.svgaChipset = chipset;
    vanto_svga_patch_block.maxSvgaMode = maxMode;
  }
  ~StoredSvgaBlock() {
    vanto_svga_patch_block.svgaChipset = chipset_;
    vanto_svga_patch_block.maxSvgaMode = maxMode_;
  }
  StoredSvgaBlock(const StoredSvgaBlock&) = delete;
  StoredSvgaBlock& operator=(const StoredSvgaBlock&) = delete;

 private:
  std::uint8_t chipset_, maxMode_;
};

TEST(PatchedSvgaBlock, BraskosAnswersChangeTheModeOfAPicture) {
  const std::string program = ReadHostFile(VANTO_EXE);
  ASSERT_FALSE(program.empty());
  const std::string picture = ReadHostFile(std::filesystem::path(HOSTSIM_PICTURE_DIR) / "800X600.GIF");
  ASSERT_FALSE(picture.empty());
  struct Case {
    const char* what;
    std::string answers;
    std::uint8_t chipset, maxMode;
    std::uint16_t mode;
    int width, height;
  } cases[] = {
      {"standard VGA: the 16-colour 640x480 mode", "0", 0, 5, bios_mode::kVga640x480, 640, 480},
      {"Tseng up to 800x600", "11", 1, 2, 0x30, 800, 600},
      {"Tseng up to 640x480", "12", 1, 3, 0x2E, 640, 480},
      {"Tseng up to 640x400: the 16-colour 640x480 mode", "13", 1, 4, bios_mode::kVga640x480, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [chipset, maxMode] = PatchedCopy(program, c.answers);
    EXPECT_EQ(chipset, c.chipset);
    EXPECT_EQ(maxMode, c.maxMode);

    StoredSvgaBlock stored(chipset, maxMode);
    PictureRun run(WithVideo(pc::VideoCard::kVga, pc::SvgaChipset::kTseng));
    run.Start();
    run.HostSendsPlain(picture);
    ASSERT_TRUE(run.RunUntilHostDone());
    run.h_.RunUntilIdle();
    ASSERT_TRUE(run.gif().awaitingEnter()) << run.h_.ScreenDump();
    const VideoState& state = run.h_.app->video->state;
    EXPECT_EQ(state.biosMode, c.mode);
    EXPECT_EQ(state.screenWidth, c.width);
    EXPECT_EQ(state.screenHeight, c.height);
    // The card itself was put in that mode.
    EXPECT_EQ(run.h_.machine->video().Render().width, c.width);
    EXPECT_EQ(run.h_.machine->video().Render().height, c.height);
  }
}

}  // namespace
}  // namespace vanto::test
