/*
 * Drives the library page through a simulated session over a real temporary folder, and tests the
 * DOS name rules by themselves. The fixture fills the folder and points options_ at it and at a
 * fake transfer object, so a test that wants other settings changes options_ before it logs on.
 * Tests then type menu choices, wait for the text that answers them, and compare the calls the
 * fake noted.
 */
#include <filesystem>
#include <fstream>
#include <vector>

#include "hostsim/file_library.h"
#include "session_fixture.h"

namespace hostsim::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the transfer protocol: notes what it was asked to do.
struct FakeTransfers : FileTransfers {
  bool Download(HostIo& io, const std::string& path, std::string_view) override {
    calls.push_back("download " + path);
    // The marker travels on the session's own output, so a test can see that the transfer began
    // right after the line announcing it. No file is read or made.
    io.Write("<download>");
    return result;
  }
  bool Upload(HostIo& io, const std::string& path, std::string_view) override {
    calls.push_back("upload " + path);
    io.Write("<upload>");
    return result;
  }
  std::vector<std::string> calls;
  // What both calls report back; a test clears it to bring about a failed transfer.
  bool result = true;
};

class LibraryTest : public SessionTest {
 protected:
  LibraryTest() {
    // The test's name keeps the folders of different tests apart, and remove_all clears what an
    // interrupted run may have left under the same name.
    dir_ = fs::temp_directory_path() /
           ("hostsim_library_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "SUBDIR");
    Write("README.TXT", "hello");
    Write("sample.bin", std::string(1234, 'x'));
    Write(".hidden", "x");
    options_.library_dir = dir_.string();
    options_.transfers = &transfers_;
  }
  ~LibraryTest() override {
    // This comes first because options_ handed out a pointer to transfers_, and the members of
    // this class are destroyed before those of its base.
    world_.Shutdown();
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& contents) {
    // The temporary stream closes at the end of the statement, so the file is complete when Write
    // returns.
    std::ofstream(dir_ / name, std::ios::binary) << contents;
  }
  void Open() {
    LogOn();
    Choose("7");
    ASSERT_TRUE(Expect("Enter choice !"));
  }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }

  fs::path dir_;
  FakeTransfers transfers_;
};

TEST_F(LibraryTest, ListsThePlainFilesWithTheirSizes) {
  Open();
  // Sizes are right-aligned: both expected lines are 26 characters long, whether the size takes
  // one digit or four.
  EXPECT_NE(last().find("  README.TXT             5\r\n"), std::string::npos) << last();
  EXPECT_NE(last().find("  sample.bin          1234\r\n"), std::string::npos) << last();
  EXPECT_EQ(last().find(".hidden"), std::string::npos);
  EXPECT_EQ(last().find("SUBDIR"), std::string::npos);
}

TEST_F(LibraryTest, DownloadsAFileNamedInAnyCase) {
  Open();
  Choose("d");
  ASSERT_TRUE(Expect("File to download: "));
  // The case differs from the name on disk; the announcement and the path handed to the transfer
  // must both use the disk's spelling.
  Send("Sample.BIN\r");
  ASSERT_TRUE(Expect("Sending sample.bin (1234 bytes).\r\n<download>"));
  ASSERT_TRUE(Expect("Download complete."));
  EXPECT_EQ(transfers_.calls, std::vector<std::string>{"download " + Path("sample.bin")});
  Send("\r");
  ASSERT_TRUE(Expect("Enter choice !"));
  transfers_.result = false;
  Choose("D");
  Send("readme.txt\r");
  ASSERT_TRUE(Expect("Download failed."));
  Send("\r");
  ASSERT_TRUE(Expect("Enter choice !"));
  Choose("D");
  Send("NOSUCH.TXT\r");
  ASSERT_TRUE(Expect("There is no file NOSUCH.TXT in the library."));
  // Only sample.bin and README.TXT got as far as the transfer; the unknown name was turned away
  // before it.
  EXPECT_EQ(transfers_.calls.size(), 2u);
}

TEST_F(LibraryTest, WhatTheTransferLeftOnTheLineAnswersNoPrompt) {
  Open();
  // The stray line stands for protocol bytes still arriving as it ends.
  Send("d\rsample.bin\rleft over\r");
  ASSERT_TRUE(Expect("Download complete."));
  ASSERT_TRUE(Expect("Press Enter for the menu !"));
  // Had "left over" answered the pause, the menu would have been written by now and Rest() would
  // not be empty.
  RunFor(10 * pc::kSecond);
  EXPECT_EQ(Rest(), "");
  Send("\r");
  ASSERT_TRUE(Expect("Enter choice !"));
}

TEST_F(LibraryTest, UploadsOnlyANewPlainDosName) {
  Open();
  struct Case {
    const char* typed;
    const char* said;
  };
  // TOOLONGNAME has 11 characters where 8 are allowed, and A.B.C has a second dot. The last two
  // clash with existing entries whatever their case, and SUBDIR counts although the listing leaves
  // folders out.
  const Case refused[] = {
      {"../EVIL.TXT", "That is not a file name"},
      {"A/B", "That is not a file name"},
      {"TOOLONGNAME.TXT", "That is not a file name"},
      {"A.B.C", "That is not a file name"},
      {"readme.txt", "A file named README.TXT is already in the library."},
      {"subdir", "A file named SUBDIR is already in the library."},
  };
  for (const Case& c : refused) {
    Choose("U");
    ASSERT_TRUE(Expect("Name of the file to upload: "));
    Send(std::string(c.typed) + "\r");
    ASSERT_TRUE(Expect(c.said)) << c.typed;
    Send("\r");
    ASSERT_TRUE(Expect("Enter choice !"));
  }
  EXPECT_TRUE(transfers_.calls.empty());
  Choose("U");
  Send("new.txt\r");
  ASSERT_TRUE(Expect("Receiving NEW.TXT.\r\n<upload>"));
  ASSERT_TRUE(Expect("Upload complete."));
  // The name typed in small letters is stored in capitals.
  EXPECT_EQ(transfers_.calls, std::vector<std::string>{"upload " + Path("NEW.TXT")});
  Send("\r");
  ASSERT_TRUE(Expect("Enter choice !"));
  Choose("M");
  ASSERT_TRUE(Expect("Main menu"));
}

TEST_F(LibraryTest, WithoutTransfersTheLibraryOnlyLists) {
  options_.transfers = nullptr;
  LogOn();
  Choose("7");
  ASSERT_TRUE(Expect("README.TXT"));
  ASSERT_TRUE(Expect("File transfers are not available on this host."));
  // With nothing to choose on the page, Enter goes straight back to the main menu.
  Send("\r");
  ASSERT_TRUE(Expect("Main menu"));
}

TEST_F(LibraryTest, AMissingFolderIsSaidSo) {
  options_.library_dir = (dir_ / "gone").string();
  LogOn();
  Choose("7");
  ASSERT_TRUE(Expect("The file library is not available just now."));
}

TEST(DosFileNameTest, AcceptsEightDotThreeAndNothingElse) {
  for (const char* good : {"A", "README.TXT", "12345678.ABC", "X_Y-Z.$$$", "NOEXT"})
    EXPECT_TRUE(IsDosFileName(good)) << good;
  // Just over the limits are 123456789 with nine characters and A.ABCD with a four-letter
  // extension. Device names are refused in any case, with or without an extension.
  for (const char* bad : {"", ".", "..", ".TXT", "A.", "123456789", "A.ABCD", "A.B.C", "A B", "A/B",
                          "A\\B", "C:A", "A*", "A?", "CON", "nul.txt", "COM1.BIN", "LPT3",
                          "CLOCK$"})
    EXPECT_FALSE(IsDosFileName(bad)) << bad;
  for (const char* device : {"CON", "nul.txt", "Com1.BIN", "CLOCK$"})
    EXPECT_TRUE(IsDosDeviceName(device)) << device;
  // The whole part before the dot has to match, so CONFIG.SYS is a file although it begins with
  // CON, and LPT without a digit is one too.
  for (const char* file : {"CONFIG.SYS", "COM5", "NULL", "LPT"})
    EXPECT_FALSE(IsDosDeviceName(file)) << file;
}

}  // namespace
}  // namespace hostsim::test
