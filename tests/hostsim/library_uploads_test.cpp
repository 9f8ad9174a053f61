// Uploads to the file and picture libraries with a store: there for the
// next caller at once, with who sent them, when and what they are; and a
// picture upload must be a whole picture.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostsim/file_library.h"
#include "store_session.h"

namespace hostsim::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Stands in for the transfer protocol: an upload arrives with `contents`.
struct ArrivingFile : FileTransfers {
  bool Download(HostIo&, const std::string&, std::string_view) override { return true; }
  bool Upload(HostIo&, const std::string& path, std::string_view) override {
    std::ofstream(path, std::ios::binary) << contents;
    return true;
  }
  std::size_t MaxUpload() const override { return max_upload; }
  std::string contents;
  std::size_t max_upload = 0;
};

class UploadsTest : public StoreSessionTest {
 protected:
  UploadsTest() {
    fs::create_directories(dir_.path() / "library");
    fs::create_directories(dir_.path() / "pictures");
  }
  void Prepare(SessionOptions& o) override {
    o.library_dir = dir_ / "library";
    o.picture_dir = dir_ / "pictures";
    o.transfers = &transfers_;
  }
  ArrivingFile transfers_;
};

TEST_F(UploadsTest, AFileIsThereForTheNextCallerWithWhoSentItWhenAndWhatItIs) {
  const std::string ada = SignUp("Ada", "password1");
  auto a = LoggedOn(ada, "password1");
  a->Choose("7");
  ASSERT_TRUE(a->Expect("The library is empty."));
  transfers_.contents = "hello";
  a->Choose("U");
  ASSERT_TRUE(a->Expect("Name of the file to upload: "));
  a->Send("greet.txt\r");
  ASSERT_TRUE(a->Expect("Upload complete.\r\nDescribe it in one line (Enter for none): "));
  a->Send("A greeting; 'quoted' -- and \"more\"\r");
  ASSERT_TRUE(a->Expect("GREET.TXT is in the library for everyone."));

  // Ada is still on the line: the next caller sees it at once.
  auto g = LoggedOn("GUEST", "demo");
  g->Choose("7");
  ASSERT_TRUE(
      g->Expect("  GREET.TXT              5\r\n"
                "      14-Nov-2023, Ada (70001,10): A greeting; 'quoted' -- and \"more\"\r\n"));
  // A guest's upload, left without a line about it, says who and when.
  transfers_.contents = "from the guest";
  g->Choose("U");
  g->Send("guest.txt\r");
  ASSERT_TRUE(g->Expect("Describe it in one line"));
  g->Send("\r\r");
  ASSERT_TRUE(g->Expect("  GUEST.TXT             14\r\n      14-Nov-2023, GUEST\r\n"));
  EXPECT_EQ(ReadFile(dir_.path() / "library" / "GUEST.TXT"), "from the guest");
}

// A caller learns how large a file may be before he sends it, not after
// the line has carried it in vain: the transfer's limit, or the picture
// library's own when that is smaller.
TEST_F(UploadsTest, TheUploadSaysHowLargeAFileMayBeBeforeItStarts) {
  struct Case {
    const char* menu;
    std::size_t transfer_limit;
    const char* said;
  };
  const Case cases[] = {
      {"7", 16u << 20, "The library takes files of up to 16 MB.\r\nName of the file"},
      {"8", 16u << 20, "The library takes pictures of up to 4 MB.\r\nName of the picture"},
      {"8", 1u << 20, "The library takes pictures of up to 1 MB.\r\nName of the picture"},
      {"7", 1536u << 10, "The library takes files of up to 1536 kB.\r\nName of the file"},
  };
  auto g = LoggedOn("GUEST", "demo");
  for (const Case& c : cases) {
    transfers_.max_upload = c.transfer_limit;
    g->Choose(c.menu);
    ASSERT_TRUE(g->Expect("Enter choice !")) << c.said;
    g->Choose("U");
    EXPECT_TRUE(g->Expect(c.said));
    g->Send("\r\r");  // no name: back to the page, and to the menu
    g->Choose("M");
    ASSERT_TRUE(g->Expect("Main menu")) << c.said;
  }
}

TEST_F(UploadsTest, ANameDosKeepsForADeviceIsRefusedWithTheReason) {
  auto g = LoggedOn("GUEST", "demo");
  g->Choose("7");
  g->Choose("U");
  ASSERT_TRUE(g->Expect("Name of the file to upload: "));
  g->Send("aux.txt\r");
  EXPECT_TRUE(g->Expect("AUX.TXT is a name DOS keeps for a device; please choose another."));
  EXPECT_FALSE(fs::exists(dir_.path() / "library" / "AUX.TXT"));
}

TEST_F(UploadsTest, APictureMustBeAWholeGifOrRlePicture) {
  const std::string rose = ReadFile(fs::path(HOSTSIM_PICTURE_DIR) / "ROSE.GIF");
  const std::string rle = ReadFile(fs::path(HOSTSIM_PICTURE_DIR) / "WIZARD.RLE");
  ASSERT_GT(rose.size(), 1000u);
  ASSERT_GT(rle.size(), 100u);
  struct Case {
    const char* name;
    std::string contents;
    const char* said;
  };
  const Case cases[] = {
      {"HALF.GIF", rose.substr(0, rose.size() / 2), "Upload refused: the GIF picture is cut short, or has a block no GIF has.\r\n"},
      {"NOTE.GIF", "just some text\r\n", "Upload refused: it is neither a GIF nor an RLE picture.\r\n"},
      {"BAD.RLE", "\x1bGH\x01\x02\x03", "Upload refused: the RLE picture has no runs, or a control byte among them.\r\n"},
      {"ROSE.GIF", rose, "Upload complete."},
      {"MINE.RLE", rle, "Upload complete."},
  };
  auto g = LoggedOn("GUEST", "demo");
  g->Choose("8");
  ASSERT_TRUE(g->Expect("There are no pictures here yet."));
  ASSERT_TRUE(g->Expect("U uploads a picture; M is the main menu."));
  for (const Case& c : cases) {
    transfers_.contents = c.contents;
    g->Choose("U");
    ASSERT_TRUE(g->Expect("Name of the picture to upload: "));
    g->Send(std::string(c.name) + "\r");
    ASSERT_TRUE(g->Expect(c.said)) << c.name;
    if (std::string(c.said) == "Upload complete.") {
      ASSERT_TRUE(g->Expect("Describe it in one line"));
      g->Send(std::string("My ") + c.name + "\r");
    } else {
      ASSERT_TRUE(g->Expect("The file was not kept.")) << c.name;
      EXPECT_FALSE(fs::exists(dir_.path() / "pictures" / c.name)) << c.name;
      EXPECT_NE(g->log().find(std::string("call 1: picture ") + c.name + " refused: "), std::string::npos)
          << g->log();
    }
    g->Send("\r");
    ASSERT_TRUE(g->Expect("Enter choice !")) << c.name;
  }
  EXPECT_NE(g->last().find("  1  MINE.RLE      RLE, high resolution (256x192)\r\n"
                           "       14-Nov-2023, GUEST: My MINE.RLE\r\n"
                           "  2  ROSE.GIF      304x200"),
            std::string::npos)
      << g->last();
  EXPECT_EQ(store_->Uploads(store::Shelf::kPictures).size(), 2u)
      << "the refused ones left no record";
  EXPECT_EQ(ReadFile(dir_.path() / "pictures" / "ROSE.GIF"), rose);
}

}  // namespace
}  // namespace hostsim::test
