// A user of the host simulator's picture page: log on, pick a picture, see
// it drawn, Enter back to the terminal, save it under the picture folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostsim/bplus/library_transfers.h"
#include "hostsim/session.h"
#include "picture_fixture.h"
#include "pc/keyboard.h"
#include "video/video_output.h"

namespace vanto::test {
namespace {

// Plays a whole picture session against the simulated host, with both ends in one simulated world.
// SetUp starts the program, attaches the host as a peer that runs its session over the same line,
// then logs on and opens the picture page. Each step waits for the host's text before typing on.
// PictureAndSave picks ROSE.GIF, waits for the finished drawing, returns to the terminal and names
// the capture. The saved file must equal the library's picture byte for byte.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : h_(Options()) {}
  static HarnessOptions Options() {
    HarnessOptions o;
    o.args = {"/GC:\\PICS"};
    return o;
  }
  void SetUp() override {
    std::filesystem::create_directory(h_.drive_c() / "PICS");
    h_.Start();
    options_.picture_dir = HOSTSIM_PICTURE_DIR;
    options_.picture_transfers = &transfers_;
    // The session reads options_ through this, so its fields are filled in before the peer is
    // added.
    h_.world.AddPeer("host", [this](pc::SimPeer& peer) {
      hostsim::SimHostIo io(peer, h_.line);
      hostsim::RunSession(io, options_);
    });
    ASSERT_TRUE(Shows("Press Enter to log on."));
    h_.TypeText("\rguest\r");
    ASSERT_TRUE(Shows("Password:"));
    h_.TypeText("demo\r");
    ASSERT_TRUE(Shows("Enter choice !"));
    h_.TypeText("8\r");
    ASSERT_TRUE(Shows("ROSE.GIF"));
  }
  ::testing::AssertionResult Shows(std::string_view text) {
    if (h_.RunUntilScreenShows(text, 5 * 60 * pc::kSecond)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" on\n" << h_.ScreenDump();
  }
  // The picture's number on the page.
  std::string NumberOf(std::string_view name) {
    for (int row = 1; row <= 24; ++row) {
      const std::string text = h_.RowText(row);
      // The search for the closing blank starts at index 2, so a number padded to two places keeps
      // its pad: " 3 ROSE.GIF" gives " 3".
      if (text.find(name) != std::string::npos) return text.substr(0, text.find_first_of(' ', 2));
    }
    return "?";
  }
  static std::string Library(const std::string& name) {
    std::ifstream in(std::filesystem::path(HOSTSIM_PICTURE_DIR) / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void PictureAndSave(std::string_view how, const char* saveAs, const char* file) {
    std::string number = NumberOf("ROSE.GIF");
    // Drops the pad that NumberOf leaves, so that only the digits and the transfer suffix are
    // typed.
    number.erase(0, number.find_first_not_of(' '));
    h_.TypeText(number + std::string(how) + "\r");
    GifReception& gif = *h_.app->gif;
    ASSERT_TRUE(h_.RunUntil([&] { return gif.awaitingEnter(); }, 10 * 60 * pc::kSecond)) << h_.ScreenDump();
    EXPECT_TRUE(h_.app->video->state.graphicsActive);
    h_.Key(pc::key::kEnter);
    ASSERT_TRUE(Shows("GIF capture file name (blank if no-save): "));
    h_.TypeText(std::string(saveAs) + "\r");
    ASSERT_TRUE(h_.RunUntil([&] { return !h_.ScreenContains("capture file name"); }));
    // The host has had its CR and shows the page again.
    ASSERT_TRUE(h_.RunUntil([&] { return !h_.ScreenContains("Sending ROSE.GIF"); }, 60 * pc::kSecond));
    EXPECT_TRUE(h_.ScreenContains("Enter choice !"));
    const std::string saved = h_.ReadFile(file);
    // Compared inside EXPECT_TRUE so that a mismatch reports the size instead of printing binary
    // data.
    EXPECT_TRUE(saved == Library("ROSE.GIF")) << file << ": " << saved.size() << " bytes";
  }

  hostsim::SessionOptions options_;
  hostsim::bplus::BPlusTransfers transfers_{{}};
  // Declared last and so destroyed first, while the options and transfers that the host peer uses
  // still exist.
  VantoHarness h_;
};

TEST_F(SessionTest, PlainPictureIsDrawnAndSaved) { PictureAndSave("", "flower", "PICS/flower.GIF"); }

// The typed extension gives way to .GIF: rose.pic is saved as rose.GIF.
TEST_F(SessionTest, PictureInPacketsIsDrawnAndSaved) {
  PictureAndSave("B", "rose.pic", "PICS/rose.GIF");
  EXPECT_FALSE(h_.ScreenContains("Transfer Specs")) << "closed with the prompt";
}

}  // namespace
}  // namespace vanto::test
