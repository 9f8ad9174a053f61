// The file library of the host's text session with B Plus behind it: a user
// downloads and uploads by hand, as over TCP.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fake_io.h"
#include "hostsim/bplus/library_transfers.h"
#include "hostsim/session.h"
#include "hostsim/sim_host_io.h"
#include "hostsim/store/store.h"
#include "transfer_fixture.h"

namespace vanto::test {
namespace {

namespace fs = std::filesystem;
using hostsim::bplus::BPlusTransfers;
using hostsim::bplus::TransferSettings;

// Reads in binary so that no line ending is changed. A file that cannot be opened gives an empty
// string, which differs from the non-empty contents expected here.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class LibraryTest : public TransferTest {
 protected:
  // The base goes first because the library's folder takes its name from the C: folder: for a
  // drive folder "x" it is "x-lib" beside it, outside what VANTO sees as its disk.
  void SetUp() override {
    TransferTest::SetUp();
    library_ = fs::path(h.drive_c()).parent_path() / (h.drive_c().filename().string() + "-lib");
    fs::create_directory(library_);
  }
  void TearDown() override {
    // The world stops before the folder goes, as the host's session may still be using the library
    // in it.
    h.world.Shutdown();
    fs::remove_all(library_);
  }
  void Put(const std::string& name, const std::string& contents) {
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the host can read it.
    std::ofstream(library_ / name, std::ios::binary) << contents;
  }
  void Type(const std::string& text) { h.TypeText(text); }

  fs::path library_;
};

// One session does both transfers in turn. Each prompt is waited for before the next keys are
// typed, so a failure points at the step that went wrong.
TEST_F(LibraryTest, ADownloadAndAnUploadByHand) {
  const std::string sample = TestData(30000, 9);
  Put("SAMPLE.BIN", sample);
  BPlusTransfers transfers{TransferSettings{}};
  hostsim::SessionOptions options;
  options.library_dir = library_.string();
  // The options hold only a pointer, so `transfers` must last as long as the session that uses it.
  options.transfers = &transfers;
  RunHost([&](hostsim::HostIo& io) { hostsim::RunSession(io, options); });

  ASSERT_TRUE(Shows("Press Enter to log on."));
  Type("\r");
  ASSERT_TRUE(Shows("User ID:"));
  Type("guest\r");
  ASSERT_TRUE(Shows("Password:"));
  Type("demo\r");
  ASSERT_TRUE(Shows("Enter choice !"));
  Type("7\r");
  ASSERT_TRUE(Shows("Download a file"));
  Type("D\r");
  ASSERT_TRUE(Shows("File to download:"));
  // Typed in lower case while the library holds SAMPLE.BIN: the name is matched without regard to
  // case.
  Type("sample.bin\r");
  ASSERT_TRUE(Shows("Press any key:"));
  // The message has to be read now, since the key that follows closes the window.
  EXPECT_EQ(Message(), "*** Transfer Complete ***");
  h.Key(pc::key::kEnter);
  ASSERT_TRUE(Shows("Download complete."));
  EXPECT_TRUE(h.ReadFile("SAMPLE.BIN") == sample);

  // 4321 is 8 × 512 + 225, and also 4 × 1024 + 225, so the last block is a short one with either
  // block size.
  const std::string mine = TestData(4321, 10);
  h.WriteFile("MINE.TXT", mine);
  Type("\r");
  ASSERT_TRUE(Shows("Upload a file"));
  Type("U\r");
  ASSERT_TRUE(Shows("Name of the file to upload:"));
  Type("mine.txt\r");
  ASSERT_TRUE(Shows("Press any key:"));
  EXPECT_EQ(Message(), "*** Transfer Complete ***");
  h.Key(pc::key::kEnter);
  ASSERT_TRUE(Shows("Upload complete."));
  // The upload lands under the upper-case name, though it was typed in lower case.
  EXPECT_TRUE(Slurp(library_ / "MINE.TXT") == mine);
}

// Two callers of one service with a store: what the first uploads, the
// second finds listed with who sent it and what it is, and downloads as it
// was sent, while the first is still on the line.
TEST_F(LibraryTest, AnUploadOneCallerMakesAnotherDownloadsByteForByte) {
  std::string error;
  // A store that cannot be opened comes back null, with the reason in `error`.
  auto store = hostsim::store::Store::Open((library_ / "host.db").string(), error);
  ASSERT_TRUE(store) << error;
  // The files get a folder of their own, so that the store's database does not lie among the
  // library's files.
  const fs::path files = library_ / "files";
  fs::create_directory(files);
  BPlusTransfers transfers{TransferSettings{}};
  hostsim::SessionOptions options;
  options.library_dir = files.string();
  options.transfers = &transfers;
  options.store = store.get();
  RunHost([&](hostsim::HostIo& io) { hostsim::RunSession(io, options); });
  ASSERT_TRUE(Shows("Press Enter to log on."));
  // Enter, user ID and password are typed ahead in one go; the session must take them in order
  // from its input.
  Type("\rguest\rdemo\r");
  ASSERT_TRUE(Shows("Enter choice !"));
  Type("7\r");
  ASSERT_TRUE(Shows("Upload a file"));
  const std::string mine = TestData(54321, 11);
  h.WriteFile("MINE.TXT", mine);
  Type("U\r");
  ASSERT_TRUE(Shows("Name of the file to upload:"));
  Type("mine.txt\r");
  ASSERT_TRUE(Shows("Press any key:"));
  h.Key(pc::key::kEnter);
  ASSERT_TRUE(Shows("Describe it in one line"));
  Type("Noise, for you\r");
  ASSERT_TRUE(Shows("is in the library for everyone."));

  // A second VANTO with its own line and its own drive, so MINE.TXT can reach it only through the
  // library.
  VantoHarness other;
  other.Start();
  // This session runs with the same options as the first and so shares its store and its files.
  other.world.AddPeer("host", [&](pc::SimPeer& peer) {
    hostsim::SimHostIo io(peer, other.line);
    hostsim::RunSession(io, options);
  });
  // Does for the second VANTO what Shows does for the fixture's own, with up to 600 seconds on
  // that machine's clock.
  auto other_shows = [&](std::string_view text) {
    return other.RunUntil([&] { return vanto::test::ScreenHas(other, text); }, 600 * pc::kSecond);
  };
  ASSERT_TRUE(other_shows("Press Enter to log on."));
  other.TypeText("\rguest\rdemo\r");
  ASSERT_TRUE(other_shows("Enter choice !"));
  other.TypeText("7\r");
  ASSERT_TRUE(other_shows("Download a file"));
  // The listed size must be the 54321 bytes sent, which shows that the entry describes the whole
  // upload.
  EXPECT_TRUE(vanto::test::ScreenHas(other, "MINE.TXT           54321")) << other.ScreenDump();
  EXPECT_TRUE(vanto::test::ScreenHas(other, ", GUEST: Noise, for you")) << other.ScreenDump();
  other.TypeText("D\rmine.txt\r");
  ASSERT_TRUE(other_shows("Press any key:"));
  other.Key(pc::key::kEnter);
  ASSERT_TRUE(other_shows("Download complete."));
  EXPECT_TRUE(other.ReadFile("MINE.TXT") == mine) << "the download differs from the upload";
  // The second session refers to `options` and the store, so it is ended while both still exist.
  other.world.Shutdown();
}

// Calls Upload directly on a FakeIo, without a VANTO, to see what it writes to the line and what
// it leaves on disk.
TEST(LibraryTransfersTest, AnUploadKeepsOnlyACompleteFileUnderItsOwnName) {
  const fs::path dir = fs::temp_directory_path() / "vanto-library-test";
  // Clears what an interrupted earlier run may have left, as the folder's name is fixed.
  fs::remove_all(dir);
  fs::create_directory(dir);
  hostsim::bplus::TransferSettings settings;
  settings.host.linger_ms = 0;
  BPlusTransfers transfers(settings);
  // Names that name no file: nothing goes on the line.
  for (const std::string name : {"", ".", "..", "sub/", "a\\.."}) {
    // A fresh line for each name, so `written` holds only what this one call sent. Both slashes
    // separate folders: "sub/" leaves an empty name and "a\.." leaves "..".
    FakeIo io;
    EXPECT_FALSE(transfers.Upload(io, (dir / name).string(), "call 1")) << name;
    EXPECT_EQ(io.written, "") << name;
  }
  EXPECT_EQ(hostsim::bplus::LibraryName("lib/SUB\\X.TXT"), "X.TXT");
  // A terminal that never answers: no file is left behind.
  FakeIo silent;
  // With no bytes queued and no scripted terminal, each read times out at once by moving the fake
  // clock on, so the protocol's waits take no real time.
  EXPECT_FALSE(transfers.Upload(silent, (dir / "GONE.TXT").string(), "call 1"));
  EXPECT_FALSE(fs::exists(dir / "GONE.TXT"));
  fs::remove_all(dir);
}

// `taken` and `bad` are separate answers: "--block=100" is a transfer option with a wrong value,
// so it is taken and gives an error, while "--port=23" is not one and is left alone without an
// error.
TEST(LibraryTransfersTest, CommandLineOptions) {
  struct Case {
    const char* arg;
    bool taken;
    bool bad;
  };
  const Case cases[] = {
      {"--block=512", true, false},      {"--block=100", true, true},   {"--block=2048", true, true},
      {"--check=checksum", true, false}, {"--check=md5", true, true},   {"--window=1", true, false},
      {"--window=3", true, true},        {"--quote=full", true, false}, {"--quote=14", true, true},
      {"--quote=1400D40000005000", true, false},  {"--noise=3:1/2000", true, false},
      {"--noise=3", true, true},         {"--drop-after=5000", true, false},
      {"--silent-after=0", true, true},  {"--plain-b", true, false},    {"--port=23", false, false},
  };
  for (const Case& c : cases) {
    // Fresh settings and an empty error for each case, so that one bad value cannot colour the
    // next.
    TransferSettings s;
    std::string error;
    EXPECT_EQ(hostsim::bplus::TakeTransferOption(c.arg, s, error), c.taken) << c.arg;
    EXPECT_EQ(!error.empty(), c.bad) << c.arg << ": " << error;
  }
  // These settings gather all the options below, each of which must leave the others' values
  // standing.
  TransferSettings s;
  std::string error;
  for (const char* arg : {"--block=512", "--check=checksum", "--window=1",
                          "--quote=1400D40000005000", "--noise=3:0.001"})
    hostsim::bplus::TakeTransferOption(arg, s, error);
  // The size is kept in units of 128 bytes: 512 / 128 = 4.
  EXPECT_EQ(s.host.params.block_size, 4);
  EXPECT_EQ(s.host.params.check_method, 0);
  // A window of one packet is stored as 0.
  EXPECT_EQ(s.host.params.window_send, 0);
  // The digits are read in pairs, 14 00 D4 00 00 00 50 00, so index 6 holds 0x50.
  EXPECT_EQ(s.host.params.quote_set[6], 0x50);
  // The number before the colon is the seed; the part after it is the rate, which may be a decimal
  // as here or a fraction such as 1/2000.
  EXPECT_EQ(s.faults.noise_seed, 3u);
  EXPECT_EQ(s.host.linger_ms, 35000) << "a faulty line needs the long linger";
}

}  // namespace
}  // namespace vanto::test
